// Per-user files: where settings, log and the user's views go when the
// program's folder cannot be written, and that a writable one changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

#include "i18n/Language.h"
#include "model/TempDir.h"
#include "shell/AppPath.h"
#include "shell/Settings.h"
#include "shell/UserFolders.h"

namespace fs = std::filesystem;

namespace {
// An environment and a writable flag the test sets: as root, permission bits
// cannot make a folder unwritable, so the decision is driven from here.
TUserFolderProbe Probe(std::map<std::string, std::string> env, bool writable) {
  TUserFolderProbe p;
  p.Env = [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  p.IsWritable = [writable](const std::string&) { return writable; };
  return p;
}
}  // namespace

TEST(UserFolders, WhereTheFilesGo) {
  const std::string program = "/opt/kvdazoviz/bin/kvdazoviz";
  struct {
    const char* what;
    bool writable;
    std::map<std::string, std::string> env;
    const char* ini;  // nullptr: today's paths beside the program
    const char* logDir;
    const char* userLib;
  } cases[] = {
      {"writable program folder", true, {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/x/c"}}, nullptr, nullptr, nullptr},
      {"defaults under home", false, {{"HOME", "/home/ann/"}},
       "/home/ann/.config/kvdazoviz/kvdazoviz.ini", "/home/ann/.local/state/kvdazoviz/",
       "/home/ann/.local/share/kvdazoviz/Lib/"},
      {"XDG variables", false,
       {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/x/c"}, {"XDG_STATE_HOME", "/x/s/"}, {"XDG_DATA_HOME", "/x/d"}},
       "/x/c/kvdazoviz/kvdazoviz.ini", "/x/s/kvdazoviz/", "/x/d/kvdazoviz/Lib/"},
      {"relative or empty XDG values are ignored", false,
       {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "rel/c"}, {"XDG_STATE_HOME", ""}},
       "/home/ann/.config/kvdazoviz/kvdazoviz.ini", "/home/ann/.local/state/kvdazoviz/",
       "/home/ann/.local/share/kvdazoviz/Lib/"},
      {"no home at all: beside the program", false, {{"XDG_CONFIG_HOME", "/x/c"}}, nullptr, nullptr, nullptr},
  };
  const TAppPaths today = ComputeAppPaths(program);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TAppPaths p = ComputeAppPaths(program);
    UseUserFolders(p, Probe(c.env, c.writable));
    // Whatever happens, the program's own files stay where they are.
    EXPECT_EQ(p.LibPath, "/opt/kvdazoviz/Lib/");
    EXPECT_EQ(p.LangFileName, "/opt/kvdazoviz/bin/kvdazoviz.");
    EXPECT_EQ(p.ProjectDir(), today.ProjectDir());
    EXPECT_EQ(p.IniSettingFileName, c.ini ? c.ini : today.IniSettingFileName);
    EXPECT_EQ(p.LogFileName(), c.logDir ? std::string(c.logDir) + "translog.txt" : "/opt/kvdazoviz/bin/translog.txt");
    EXPECT_EQ(p.UserLibPath, c.userLib ? c.userLib : "");
  }
}

// The real check: a folder the process can write is writable; one on a
// read-only mount (the installed case for root) or missing is not.
TEST(UserFolders, SystemProbeAsksTheFileSystem) {
  TTempDir dir;
  TUserFolderProbe p = SystemFolderProbe();
  EXPECT_TRUE(p.IsWritable(dir.Path().string() + "/"));
  EXPECT_FALSE(p.IsWritable(dir.File("missing") + "/"));
  if (::access("/proc/self", W_OK) != 0) {
    EXPECT_FALSE(p.IsWritable("/proc/self/"));
  }
  setenv("KV_USER_FOLDERS_TEST", "/v", 1);
  EXPECT_EQ(p.Env("KV_USER_FOLDERS_TEST"), std::optional<std::string>("/v"));
  unsetenv("KV_USER_FOLDERS_TEST");
  EXPECT_EQ(p.Env("KV_USER_FOLDERS_TEST"), std::nullopt);
}

// Settings written by a user of an installed program make their folder and
// leave the program's folder alone; the next start reads them back.
TEST(UserFolders, SettingsRoundTripInTheUsersFolder) {
  setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
  TTempDir install, home;
  fs::create_directories(install.Path() / "bin");
  TAppPaths p = ComputeAppPaths((install.Path() / "bin" / "kvdazoviz").string());
  UseUserFolders(p, Probe({{"HOME", home.Path().string()}}, false));
  ASSERT_EQ(p.IniSettingFileName, home.File(".config/kvdazoviz/kvdazoviz.ini"));
  InitLanguages("C");
  SaveLanguageSetting(p.IniSettingFileName, "DEU");
  EXPECT_FALSE(fs::exists(install.File("bin/kvdazoviz.ini")));
  EXPECT_EQ(ReadSettingValue(p.IniSettingFileName, "Language"), std::optional<std::string>("DEU"));
  EXPECT_TRUE(LoadLanguageSetting(p.IniSettingFileName));
  EXPECT_EQ(CurrLanguage(), "DEU");
  InitLanguages("C");
}
