/*
 * Reads and writes single name=value lines of the settings file through whole-file reads and
 * writes. A read returns the first line whose folded key matches, trimmed of spaces, tabs and
 * carriage returns; a write reloads the file, replaces that line's value or appends a new line,
 * and writes everything back in the encoding it was read with.
 */
#include "shell/Settings.h"

#include <filesystem>

#include "i18n/Lang.h"
#include "i18n/Language.h"
#include "model/TextFile.h"

namespace {
// Position of the first line holding the key, or npos.
size_t FindKey(const std::vector<std::string>& lines, const std::string& key) {
  std::string k = LangKeyFold(key);
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t eq = lines[i].find('=');
    if (eq != std::string::npos && LangKeyFold(lines[i].substr(0, eq)) == k) return i;
  }
  return std::string::npos;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
}  // namespace

std::optional<std::string> ReadSettingValue(const std::string& fileName, const std::string& key) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return std::nullopt;
  TTextFileContent content;
  try {
    content = ReadTextFile(fileName);
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable file is a missing one
  }
  size_t i = FindKey(content.Lines, key);
  if (i == std::string::npos) return std::nullopt;
  const std::string& line = content.Lines[i];
  // Only the first '=' splits, so "Language= de\r" yields "de" and a value may itself hold '='.
  return Trim(line.substr(line.find('=') + 1));
}

void WriteSettingValue(const std::string& fileName, const std::string& key, const std::string& value) {
  TTextFileContent content;  // a new file: ANSI code page
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec)) {
    content = ReadTextFile(fileName);
  } else if (auto folder = std::filesystem::path(fileName).parent_path(); !folder.empty()) {
    std::filesystem::create_directories(folder, ec);  // a per-user folder on first use
  }
  size_t i = FindKey(content.Lines, key);
  std::string line = key + "=" + value;
  if (i == std::string::npos)
    content.Lines.push_back(line);
  else
    content.Lines[i] = content.Lines[i].substr(0, content.Lines[i].find('=') + 1) + value;
  WriteTextFile(fileName, content.Lines, content.Encoding);
}

bool LoadLanguageSetting(const std::string& iniFileName) {
  auto v = ReadSettingValue(iniFileName, "Language");
  if (!v) return false;
  int i = LanguageIndexOf(*v);
  // An unknown code leaves the current language as it was.
  if (i < 0) return false;
  SetCurrLanguageIndex(i);
  return true;
}

void SaveLanguageSetting(const std::string& iniFileName, const std::string& code) {
  WriteSettingValue(iniFileName, "Language", code);
}

int BulkMaxParallelSetting(const std::string& iniFileName) {
  constexpr int kDefault = 32, kMax = 256;
  const auto v = ReadSettingValue(iniFileName, "BulkMaxParallel");
  if (!v) return kDefault;
  try {
    size_t used = 0;
    const int n = std::stoi(*v, &used);
    // The value must be a number in full and in range: "64" gives 64, while "64x", "0" and "300"
    // give 32.
    return used == v->size() && n >= 1 && n <= kMax ? n : kDefault;
  } catch (const std::exception&) {
    return kDefault;  // a value that is no number leaves the default
  }
}
