#pragma once
// The language list, the current language, and loading a language file into
// the language strings.
#include <string>
#include <string_view>
#include <vector>

struct TLanguage {
  std::string Code;         // "ENU", "DEU" …: the language file's extension
  std::string DisplayName;  // refreshed from NameKey by LoadAppLanguage
  std::string NameKey;      // the string holding the display name
};

// ENU, CHS, CHT, DEU, ESP, FRA, ITA, PTG, RUS, TRK, SKY, CUS: the position is
// the language's index.
const std::vector<TLanguage>& LanguageList();
int LanguageIndexOf(std::string_view code);  // case-insensitive; -1 when absent

// Codes of the Language menu, in menu order (CUS has no item).
const std::vector<std::string>& LanguageMenuCodes();

int CurrLanguageIndex();
void SetCurrLanguageIndex(int index);  // ignored when out of range
const std::string& CurrLanguage();     // code of the current language

// The Windows three-letter abbreviation of a POSIX locale name
// ("de_DE.UTF-8" -> "DEU", "pt_BR" -> "PTB", "es" -> "ESP"); empty when unknown.
std::string WindowsLangAbbr(std::string_view locale);
// The user's locale: LC_ALL, else LC_MESSAGES, else LANG (first one set).
std::string UserLocaleName();
// Index of the user's language in the list, or -1.
int GetSystemDefLanguageID();
int GetSystemDefLanguageID(std::string_view locale);

// Module start: current language from the user's locale, English when the
// list lacks it; display names and strings back to their defaults.
void InitLanguages();
void InitLanguages(std::string_view locale);

// Lines of the language file loaded last.
const std::vector<std::string>& LanguageResList();
// False, changing nothing, when the file does not exist or cannot be read;
// otherwise the resource list is refilled from it.
bool LoadLanguageRes(const std::string& fileName);
// Sets the variable to the resource list's value for the key (case-insensitive,
// first line wins) when the list has the key; leaves it unchanged otherwise.
void LoadLangValue(std::string& variable, std::string_view key);
void LoadAppLanguage();  // then refreshes the display names
void LoadDMLanguage();
void LoadMyDBLanguage();

// The language file of a code: langFileBase (ends in '.') followed by the code.
std::string LanguageFileName(const std::string& langFileBase, std::string_view code);
// The language's name as its own file gives it ("Deutsch", "简体中文"), so
// the Language menu reads the same in every language and a user can always
// find their way back; empty when the file is missing or lacks the name.
std::string OwnLanguageName(const std::string& langFileBase, const TLanguage& language);
// Loads the current language's file and refills every string from it; false
// (nothing changed) when the file is missing.
bool LoadCurrentLanguage(const std::string& langFileBase);

// Parses language-file lines: key before the first '=', value after it
// unchanged; lines without '=' are skipped. Keys are folded to lower case and
// the first occurrence wins. Exposed for the shipped-file checks.
struct TLangLine {
  std::string Key;    // as written
  std::string Value;
};
std::vector<TLangLine> ParseLanguageLines(const std::vector<std::string>& lines);
