#pragma once
// A window's line about its long run in the main window's status bar (see
// shell/RunProgress.h): empty text clears it, and so does the window's end.
#include <string>

class QObject;

void ShowRunProgress(QObject* window, const std::string& text);
