#pragma once
// The program's version and build date, one text for every program:
// "kvdazoviz-cli 0.1 (built 2026-12-14)".
#include <string>

const char* ProgramVersion();  // "0.1"
const char* BuildDate();       // "2026-12-14", the day this file was compiled
std::string VersionLine(const std::string& programName);
// The licences of the libraries the programs use, for --version and About.
std::string LibraryNotices();
// Help > About: the program, its version and build date, then the licences.
std::string AboutText();
