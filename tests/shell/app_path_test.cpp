/*
 * Checks that ComputeAppPaths derives every application folder from the program file's path, and
 * that the running program can be located. The base folder is the parent of the program's folder
 * when that folder is named "bin" in any letter case. Otherwise the base is the program's own
 * folder, so "cabin", "bins" and "bin.old" do not count. The settings file takes the program path
 * with its extension replaced by ".ini". The language prefix is that path cut after the dot. Dot
 * segments are resolved before any of this.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/AppPath.h"

TEST(AppPath, FoldersFromTheProgramFile) {
  // Each row pairs a program path with the base folder, settings file and language prefix expected
  // from it; the library folder, project folder and log file are derived from the base or program
  // folder in the loop.
  struct {
    const char* program;
    const char* base;
    const char* ini;
    const char* lang;
  } cases[] = {
      {"/opt/kv/bin/kvdazoviz", "/opt/kv/", "/opt/kv/bin/kvdazoviz.ini", "/opt/kv/bin/kvdazoviz."},
      {"/opt/kv/BIN/kvdazoviz", "/opt/kv/", "/opt/kv/BIN/kvdazoviz.ini", "/opt/kv/BIN/kvdazoviz."},
      {"/opt/kv/Bin/kvdazoviz", "/opt/kv/", "/opt/kv/Bin/kvdazoviz.ini", "/opt/kv/Bin/kvdazoviz."},
      {"/opt/cabin/kvdazoviz", "/opt/cabin/", "/opt/cabin/kvdazoviz.ini", "/opt/cabin/kvdazoviz."},
      {"/opt/bins/kvdazoviz", "/opt/bins/", "/opt/bins/kvdazoviz.ini", "/opt/bins/kvdazoviz."},
      {"/opt/bin.old/tool.exe", "/opt/bin.old/", "/opt/bin.old/tool.ini", "/opt/bin.old/tool."},
      {"/bin/kvdazoviz", "/", "/bin/kvdazoviz.ini", "/bin/kvdazoviz."},
      {"/kvdazoviz", "/", "/kvdazoviz.ini", "/kvdazoviz."},
      {"/opt/./kv/bin/../bin/kvdazoviz", "/opt/kv/", "/opt/kv/bin/kvdazoviz.ini", "/opt/kv/bin/kvdazoviz."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    TAppPaths p = ComputeAppPaths(c.program);
    EXPECT_EQ(p.BasePath, c.base);
    EXPECT_EQ(p.LibPath, std::string(c.base) + "Lib/");
    EXPECT_EQ(p.IniSettingFileName, c.ini);
    EXPECT_EQ(p.LangFileName, c.lang);
    EXPECT_EQ(p.ProjectDir(), std::string(c.base) + "Project");
    EXPECT_EQ(p.LogFileName(), p.ProgramDir + "translog.txt");
  }
}

TEST(AppPath, RelativeProgramPathBecomesAbsolute) {
  TAppPaths p = ComputeAppPaths("build/bin/kvdazoviz");
  // generic_string gives forward slashes, so the expected paths compare the same way on every
  // platform.
  std::string cwd = std::filesystem::current_path().generic_string();
  EXPECT_EQ(p.BasePath, cwd + "/build/");
  EXPECT_EQ(p.LibPath, cwd + "/build/Lib/");
}

TEST(AppPath, TheRunningProgramIsFound) {
  std::string exe = CurrentProgramFile();
  EXPECT_TRUE(std::filesystem::exists(exe)) << exe;
  // InitAppPaths fills the process-wide paths read by BasePath and LibPath, so those accessors are
  // only meaningful after this call.
  InitAppPaths(exe);
  EXPECT_FALSE(BasePath().empty());
  EXPECT_EQ(BasePath().back(), '/');
  EXPECT_EQ(LibPath(), BasePath() + "Lib/");
}
