/*
 * Derives the program's folders and file names from the program file's path, then lets
 * UseUserFolders move the user's files when needed. The result is stored in a file-local
 * TAppPaths, and the accessors return references into it. InitAppPaths must run first; until then
 * every accessor returns an empty string.
 */
#include "shell/AppPath.h"

#include <filesystem>
#include <system_error>

#include "shell/UserFolders.h"

namespace fs = std::filesystem;

namespace {
TAppPaths gPaths;

std::string WithSlash(std::string dir) {
  // A folder text gets a trailing slash; an empty text becomes "/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsBinName(const std::string& name) {
  if (name.size() != 3) return false;
  // Lowercases ASCII letters only, so "Bin" and "BIN" both match.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return lower(name[0]) == 'b' && lower(name[1]) == 'i' && lower(name[2]) == 'n';
}
}  // namespace

TAppPaths ComputeAppPaths(const std::string& programFile) {
  fs::path file = fs::path(programFile).lexically_normal();
  if (file.is_relative()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // If the current folder cannot be read, the path stays relative.
    if (!ec) file = (cwd / file).lexically_normal();
  }
  fs::path dir = file.parent_path();
  TAppPaths p;
  p.ProgramFile = file.generic_string();
  p.ProgramDir = WithSlash(dir.generic_string());
  // A folder named bin in any case gives its parent; "/bin" gives "/".
  fs::path base = dir;
  // Example: "/opt/app/bin/tool.sh" gives ProgramDir "/opt/app/bin/", BasePath "/opt/app/" and
  // LibPath "/opt/app/Lib/".
  if (IsBinName(dir.filename().string()) && dir.has_parent_path()) base = dir.parent_path();
  p.BasePath = WithSlash(base.generic_string());
  p.LibPath = p.BasePath + "Lib/";
  std::string stem = file.filename().string();
  // The dot > 0 test keeps a name such as ".hidden" whole. "tool.sh" gives "tool.ini" and the
  // language prefix "tool.".
  if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.erase(dot);
  p.IniSettingFileName = p.ProgramDir + stem + ".ini";
  p.LangFileName = p.ProgramDir + stem + ".";
  p.LogDir = p.ProgramDir;
  return p;
}

std::string CurrentProgramFile() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, a fixed bare name is returned, which ComputeAppPaths then
  // resolves against the current folder.
  return ec ? std::string("kvdazoviz") : exe.generic_string();
}

TAppPaths ProgramAppPaths(const std::string& programFile) {
  TAppPaths p = ComputeAppPaths(programFile);
  UseUserFolders(p, SystemFolderProbe());
  return p;
}

void InitAppPaths(const std::string& programFile) { gPaths = ProgramAppPaths(programFile); }
const TAppPaths& AppPaths() { return gPaths; }
const std::string& BasePath() { return gPaths.BasePath; }
const std::string& LibPath() { return gPaths.LibPath; }
const std::string& IniSettingFileName() { return gPaths.IniSettingFileName; }
const std::string& LangFileName() { return gPaths.LangFileName; }
