#pragma once
// The last projects used and the last folder of the file dialogs, kept in the
// settings file under keys of their own ("RecentProject1".."RecentProject8",
// "LastFolder") beside "Language", which they never touch.
#include <string>
#include <vector>

constexpr size_t kRecentProjectCount = 8;

// Most recent first; empty slots skipped.
std::vector<std::string> LoadRecentProjects(const std::string& iniFileName);
// Puts the file first (once), keeps at most eight and remembers its folder.
// EFileError when the settings file cannot be written.
void AddRecentProject(const std::string& iniFileName, const std::string& fileName);
// The folder the dialogs start in: the last one used while it still exists,
// else the fallback.
std::string LastFolder(const std::string& iniFileName, const std::string& fallback);
