/*
 * Chooses the start folder for project dialogs. DialogStartFolder tries the last folder used, then
 * the program's project folder, then UserDocumentsFolder, which checks the environment,
 * user-dirs.dirs and ~/Documents through the TUserFolderProbe.
 */
#include "shell/DialogFolder.h"

#include <filesystem>
#include <fstream>

#include "shell/RecentFiles.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& dir) {
  std::error_code ec;
  // The error_code overload gives false for an unreadable path instead of throwing.
  return !dir.empty() && fs::is_directory(dir, ec);
}

// XDG_DOCUMENTS_DIR="$HOME/Docs" from the user's user-dirs.dirs; empty when absent.
std::string DocumentsFromUserDirs(const TUserFolderProbe& probe, const std::string& home) {
  const std::string config = XdgFolder(probe, "XDG_CONFIG_HOME", "/.config");
  if (config.empty()) return {};
  std::ifstream in(config + "user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=";
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 tests for a prefix. The first matching line decides, even when its
    // value is then rejected.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home "/home/u", the value "$HOME/Docs" becomes "/home/u/Docs"; a value that is not
    // absolute gives empty.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    return !v.empty() && v[0] == '/' ? v : std::string();
  }
  return {};
}

}  // namespace

std::string UserDocumentsFolder(const TUserFolderProbe& probe) {
  const auto home = probe.Env("HOME");
  // A relative or empty HOME counts as no home, so no folder is offered.
  if (!home || home->empty() || (*home)[0] != '/') return {};
  if (auto v = probe.Env("XDG_DOCUMENTS_DIR"); v && !v->empty() && (*v)[0] == '/' && IsFolder(*v)) return *v;
  if (std::string v = DocumentsFromUserDirs(probe, *home); IsFolder(v)) return v;
  if (std::string v = *home + "/Documents"; IsFolder(v)) return v;
  return *home;
}

std::string DialogStartFolder(const std::string& iniFileName, const std::string& projectDir, TDialogPurpose purpose,
                              const TUserFolderProbe& probe) {
  const bool saving = purpose == TDialogPurpose::Save;
  // For opening, the last folder is taken even when it cannot be written.
  if (std::string last = LastFolder(iniFileName, ""); !last.empty() && (!saving || probe.IsWritable(last)))
    return last;
  // A project folder not made yet counts as writable where it would be made.
  const bool projectWritable =
      probe.IsWritable(projectDir) || (!IsFolder(projectDir) && probe.IsWritable(fs::path(projectDir).parent_path().string()));
  // For opening, the project folder is returned without any write check.
  if (!saving || projectWritable) return projectDir;
  std::string docs = UserDocumentsFolder(probe);
  // docs is empty only when no home is known, and the project folder is then used after all.
  return docs.empty() ? projectDir : docs;
}
