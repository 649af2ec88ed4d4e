#pragma once
// Notices of a command's outcome. A success ("Upload Succeed!") needs no
// click: the desktop program shows it in its status bar. Everything else, and
// every notice while no status sink is installed, gets its message box.
#include <functional>
#include <string>

// The status bar of the main window; an empty function removes it.
void SetStatusNoticeSink(std::function<void(const std::string&)> sink);
bool IsSuccessNotice(const std::string& text);
void Notice(const std::string& text);
