/*
 * Decides where per-user files go. SystemFolderProbe reads the real environment and tests
 * writability with access(W_OK). XdgFolder resolves one XDG base folder from its variable or from
 * $HOME. UseUserFolders moves the settings file, log folder and user library there only when the
 * program folder is not writable, and only when all three base folders resolve.
 */
#include "shell/UserFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {
const char* const kAppFolder = "kvdazoviz/";

// The trailing slash lets kAppFolder be appended directly. An empty path stays empty so it still
// means "unknown".
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}
}  // namespace

TUserFolderProbe SystemFolderProbe() {
  TUserFolderProbe p;
  p.Env = [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
  p.IsWritable = [](const std::string& dir) { return ::access(dir.c_str(), W_OK) == 0; };
  return p;
}

std::string XdgFolder(const TUserFolderProbe& probe, const std::string& variable, const std::string& homeFallback) {
  // The rules ignore a relative value: it would depend on the working folder.
  if (auto v = probe.Env(variable); v && !v->empty() && (*v)[0] == '/') return WithSlash(*v);
  // A relative HOME is rejected like a relative XDG value.
  if (auto home = probe.Env("HOME"); home && !home->empty() && (*home)[0] == '/')
    return WithSlash(std::filesystem::path(*home + homeFallback).lexically_normal().generic_string());
  return {};
}

void UseUserFolders(TAppPaths& paths, const TUserFolderProbe& probe) {
  if (probe.IsWritable(paths.ProgramDir)) return;
  const std::string config = XdgFolder(probe, "XDG_CONFIG_HOME", "/.config");
  const std::string state = XdgFolder(probe, "XDG_STATE_HOME", "/.local/state");
  const std::string data = XdgFolder(probe, "XDG_DATA_HOME", "/.local/share");
  // All three are required, so the files are never split between the program folder and the home
  // folder.
  if (config.empty() || state.empty() || data.empty()) return;  // no home: nowhere better
  // Only the settings file's name is kept; its folder is replaced.
  const std::string name = std::filesystem::path(paths.IniSettingFileName).filename().string();
  paths.IniSettingFileName = config + kAppFolder + name;
  paths.LogDir = state + kAppFolder;
  paths.UserLibPath = data + kAppFolder + "Lib/";
}
