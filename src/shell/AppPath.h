#pragma once
// Where the program finds its folders and files, all derived from the
// program file's own location. Paths use "/" and folders end in "/".
#include <string>

struct TAppPaths {
  std::string ProgramFile;         // full path of the program file
  std::string ProgramDir;          // its folder: settings, language files, log
  std::string BasePath;            // ProgramDir, or its parent when that folder is named bin
  std::string LibPath;             // BasePath + "Lib/": the device library
  std::string IniSettingFileName;  // ProgramDir + program name + ".ini"
  std::string LangFileName;        // ProgramDir + program name + ".": add a language code
  std::string ProjectDir() const { return BasePath + "Project"; }
  std::string LogFileName() const { return ProgramDir + "translog.txt"; }
};

// The folders of a program file given by its path ("/opt/kv/bin/kvdazoviz").
// The program name is the file name without its extension, if it has one.
TAppPaths ComputeAppPaths(const std::string& programFile);
// The running program's file (/proc/self/exe).
std::string CurrentProgramFile();

// Process-wide values, set once at start-up (module initialisation).
void InitAppPaths(const std::string& programFile);
const TAppPaths& AppPaths();
const std::string& BasePath();
const std::string& LibPath();
const std::string& IniSettingFileName();
const std::string& LangFileName();
