#pragma once
// The program's version and build date, as --version prints them.
#include <string>

// "PROGRAM VERSION (built YYYY-MM-DD)".
std::string VersionText(const std::string& program);
