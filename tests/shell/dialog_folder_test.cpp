// Where the project dialogs start: an installed program's read-only Project
// folder is never offered for saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "model/TempDir.h"
#include "shell/DialogFolder.h"
#include "shell/Settings.h"

namespace fs = std::filesystem;

namespace {
// Builds a probe whose environment lookup and writability test come only from the given map and
// set, so no real variable or permission is consulted.
TUserFolderProbe Probe(std::map<std::string, std::string> env, std::set<std::string> writable) {
  TUserFolderProbe p;
  p.Env = [env](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  // Only folders listed in the set count as writable; every other folder is treated as read-only.
  p.IsWritable = [writable](const std::string& dir) { return writable.count(dir) > 0; };
  return p;
}
}  // namespace

TEST(DialogFolder, StartFolderByPurposeAndWhatCanBeWritten) {
  TTempDir t;
  for (const char* d : {"opt/Project", "home/ann/Documents", "home/ann/Papers", "last", "home/bob"})
    fs::create_directories(t.Path() / d);
  // noLast names a settings file that is never written, so it yields no last folder.
  const std::string project = t.File("opt/Project"), last = t.File("last"), ann = t.File("home/ann"),
                    bob = t.File("home/bob"), ini = t.File("kvdazoviz.ini"), noLast = t.File("none.ini");
  WriteSettingValue(ini, "LastFolder", last);
  fs::create_directories(t.Path() / "cfg");
  // The user-dirs file names the documents folder through $HOME, which must expand to the HOME
  // given in the case's environment.
  std::ofstream(t.File("cfg/user-dirs.dirs")) << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  const std::map<std::string, std::string> annEnv{{"HOME", ann}}, bobEnv{{"HOME", bob}};
  struct {
    const char* what;
    // Held by reference; it binds to strings declared above, which outlive the case table.
    const std::string& ini;
    TDialogPurpose purpose;
    std::map<std::string, std::string> env;
    std::set<std::string> writable;
    std::string expected;
  } cases[] = {
      {"writable install: as before", noLast, TDialogPurpose::Save, annEnv, {project}, project},
      {"last folder first", ini, TDialogPurpose::Save, annEnv, {project, last}, last},
      {"a read-only last folder still opens", ini, TDialogPurpose::Open, annEnv, {}, last},
      {"read-only install opens in its project folder", noLast, TDialogPurpose::Open, annEnv, {}, project},
      {"read-only install and last folder: documents", ini, TDialogPurpose::Save, annEnv, {}, ann + "/Documents"},
      {"XDG_DOCUMENTS_DIR from the environment", noLast, TDialogPurpose::Save,
       {{"HOME", ann}, {"XDG_DOCUMENTS_DIR", ann + "/Papers"}}, {}, ann + "/Papers"},
      {"XDG_DOCUMENTS_DIR from user-dirs.dirs", noLast, TDialogPurpose::Save,
       {{"HOME", ann}, {"XDG_CONFIG_HOME", t.File("cfg")}}, {}, ann + "/Papers"},
      {"no documents folder: home", noLast, TDialogPurpose::Save, bobEnv, {}, bob},
      {"no home known: the project folder", noLast, TDialogPurpose::Save, {}, {}, project},
  };
  // The cases show the order of choice: the last folder, then a writable project folder, then the
  // documents folder, then home, then the project folder as the last resort. Open accepts a folder
  // that cannot be written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DialogStartFolder(c.ini, project, c.purpose, Probe(c.env, c.writable)), c.expected);
  }
}
