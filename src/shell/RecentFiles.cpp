/*
 * Keeps the recent-project list in the settings file: each read walks the numbered keys in order,
 * and each addition rewrites every numbered slot and the last folder through the settings
 * functions.
 */
#include "shell/RecentFiles.h"

#include <algorithm>
#include <filesystem>

#include "shell/Settings.h"

namespace {
std::string RecentKey(size_t i) { return "RecentProject" + std::to_string(i + 1); }
}  // namespace

std::vector<std::string> LoadRecentProjects(const std::string& iniFileName) {
  std::vector<std::string> files;
  for (size_t i = 0; i < kRecentProjectCount; ++i) {
    auto v = ReadSettingValue(iniFileName, RecentKey(i));
    // Empty or repeated values are dropped, so a slot cleared by AddRecentProject leaves no gap.
    if (v && !v->empty() && std::find(files.begin(), files.end(), *v) == files.end()) files.push_back(*v);
  }
  return files;
}

void AddRecentProject(const std::string& iniFileName, const std::string& fileName) {
  std::vector<std::string> files = LoadRecentProjects(iniFileName);
  std::erase(files, fileName);
  files.insert(files.begin(), fileName);
  // Every slot is written, emptying those past the list; with eight loaded and a new file put
  // first, the eighth falls off.
  for (size_t i = 0; i < kRecentProjectCount; ++i)
    WriteSettingValue(iniFileName, RecentKey(i), i < files.size() ? files[i] : "");
  WriteSettingValue(iniFileName, "LastFolder", std::filesystem::path(fileName).parent_path().generic_string());
}

std::string LastFolder(const std::string& iniFileName, const std::string& fallback) {
  auto v = ReadSettingValue(iniFileName, "LastFolder");
  std::error_code ec;
  if (v && !v->empty() && std::filesystem::is_directory(*v, ec)) return *v;
  return fallback;
}
