#pragma once
// Where the program finds its folders and files, all derived from the
// program file's own location; when that folder cannot be written, the
// user's own files move to the user's folders (shell/UserFolders.h).
// Paths use "/" and folders end in "/".
#include <string>

struct TAppPaths {
  std::string ProgramFile;         // full path of the program file
  std::string ProgramDir;          // its folder: settings, language files, log
  std::string BasePath;            // ProgramDir, or its parent when that folder is named bin
  std::string LibPath;             // BasePath + "Lib/": the device library
  std::string IniSettingFileName;  // ProgramDir + program name + ".ini"
  std::string LangFileName;        // ProgramDir + program name + ".": add a language code
  std::string LogDir;              // ProgramDir, or the user's state folder
  std::string UserLibPath;         // empty, or the user's own views, listed with LibPath's
  std::string ProjectDir() const { return BasePath + "Project"; }
  std::string LogFileName() const { return LogDir + "translog.txt"; }
};

// The folders of a program file given by its path ("/opt/kv/bin/kvdazoviz").
// The program name is the file name without its extension, if it has one.
TAppPaths ComputeAppPaths(const std::string& programFile);
// The running program's file (/proc/self/exe).
std::string CurrentProgramFile();
// ComputeAppPaths, then the user's folders when the program's folder cannot
// be written (the process environment decides).
TAppPaths ProgramAppPaths(const std::string& programFile);

// Process-wide values, set once at start-up (module initialisation) by
// ProgramAppPaths.
void InitAppPaths(const std::string& programFile);
const TAppPaths& AppPaths();
const std::string& BasePath();
const std::string& LibPath();
const std::string& IniSettingFileName();
const std::string& LangFileName();
