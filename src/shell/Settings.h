#pragma once
// The settings file: lines of name=value, of which the program reads and
// writes only "Language". It is read by byte-order mark and written back in
// the encoding it was read in (a new file in the ANSI code page); every other
// line survives unchanged.
#include <optional>
#include <string>

// The value of a key (compared without regard to case, first line wins);
// none when the file or the key is missing or the file cannot be read.
std::optional<std::string> ReadSettingValue(const std::string& fileName, const std::string& key);
// Sets or adds the key's line and writes the file back, making a missing
// folder first; EFileError when the file cannot be written (the old one stays intact).
void WriteSettingValue(const std::string& fileName, const std::string& key, const std::string& value);

// The stored language: when the settings file names a known language code,
// it becomes the current language. True when it did.
bool LoadLanguageSetting(const std::string& iniFileName);
void SaveLanguageSetting(const std::string& iniFileName, const std::string& code);

// How many devices a bulk operation talks to at once: "BulkMaxParallel"
// (1 to 256), else 32. Only read, never written.
int BulkMaxParallelSetting(const std::string& iniFileName);
