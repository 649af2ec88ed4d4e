/*
 * Keeps one process-wide language state: the language list, the current language's index and the
 * key/value pairs of the language file loaded last. InitLanguages resets all of it and picks the
 * current language from the user's locale; LoadCurrentLanguage then reads that language's file and
 * copies its values into the language strings group by group, after which the display names are
 * refreshed. Key, code and locale lookups ignore ASCII case.
 */
#include "i18n/Language.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "i18n/Lang.h"
#include "i18n/StringTable.h"
#include "model/TextFile.h"

namespace {
// Current always indexes List: it is set only from checked indices, and List is only replaced by
// DefaultList, whose size never changes.
struct TLangState {
  std::vector<TLanguage> List;
  int Current = 0;
  std::vector<std::string> ResLines;
  std::unordered_map<std::string, std::string> Res;  // folded key -> first value
};

std::vector<TLanguage> DefaultList() {
  return {
      {"ENU", "English", "APP_Language_English"},
      {"CHS", "Chinese (Simplified)", "APP_Language_SimpleChinese"},
      {"CHT", "Chinese (Traditional)", "APP_Language_TraditionalChinese"},
      {"DEU", "German", "APP_Language_German"},
      {"ESP", "Spanish", "APP_Language_Spanish"},
      {"FRA", "French", "APP_Language_French"},
      {"ITA", "Italian", "APP_Language_Italian"},
      {"PTG", "Portuguese", "APP_Language_Portuguese"},
      {"RUS", "Russian", "APP_Language_Russian"},
      {"TRK", "Turkish", "APP_Language_Turkish"},
      {"SKY", "Slovak", "APP_Language_Slovak"},
      {"CUS", "Custom", "App_Language_Custom"},
  };
}

TLangState& State() {
  static TLangState st = [] {
    TLangState s;
    s.List = DefaultList();
    return s;
  }();
  return st;
}

// Only keys of this group that the loaded file has are copied; keys it lacks keep their current
// text.
void LoadGroup(TLangGroup group) {
  auto& res = State().Res;
  for (const auto& k : LangKeys()) {
    if (k.Group != group) continue;
    auto it = res.find(LangKeyFold(k.Key));
    if (it != res.end()) SetLangStr(k.Key, it->second);
  }
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}
}  // namespace

const std::vector<TLanguage>& LanguageList() { return State().List; }

int LanguageIndexOf(std::string_view code) {
  const auto& list = State().List;
  // Codes are stored upper case, so "deu" finds index 3.
  std::string up = Upper(code);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Code == up) return static_cast<int>(i);
  return -1;
}

const std::vector<std::string>& LanguageMenuCodes() {
  static const std::vector<std::string> codes = {"ENU", "CHS", "CHT", "FRA", "DEU", "ESP",
                                                 "ITA", "PTG", "RUS", "TRK", "SKY"};
  return codes;
}

int CurrLanguageIndex() { return State().Current; }

void SetCurrLanguageIndex(int index) {
  if (index >= 0 && index < static_cast<int>(State().List.size())) State().Current = index;
}

const std::string& CurrLanguage() { return State().List[State().Current].Code; }

std::string WindowsLangAbbr(std::string_view locale) {
  // "ll_CC.codeset@modifier" -> language and country.
  size_t cut = locale.find_first_of(".@");
  // Example: "pt_BR.UTF-8" is cut to "pt_BR", giving lang "pt" and country "BR", hence "PTB"; "de"
  // has no separator, so country stays empty and matches the bare-language row "DEU".
  std::string_view name = locale.substr(0, cut);
  size_t sep = name.find_first_of("_-");
  std::string lang = LangKeyFold(name.substr(0, sep));
  std::string country = sep == std::string_view::npos ? std::string() : Upper(name.substr(sep + 1));

  // Windows' abbreviations of the listed languages' regional variants; a bare
  // language takes its main country's.
  struct TVariant {
    const char* Lang;
    const char* Country;
    const char* Abbr;
  };
  static const TVariant variants[] = {
      {"en", "", "ENU"},   {"en", "US", "ENU"}, {"en", "GB", "ENG"}, {"en", "AU", "ENA"},
      {"en", "CA", "ENC"}, {"en", "NZ", "ENZ"}, {"en", "IE", "ENI"}, {"en", "ZA", "ENS"},
      {"en", "IN", "ENN"}, {"en", "SG", "ENE"}, {"en", "PH", "ENP"}, {"en", "MY", "ENM"},
      {"zh", "", "CHS"},   {"zh", "CN", "CHS"}, {"zh", "TW", "CHT"}, {"zh", "HK", "ZHH"},
      {"zh", "SG", "ZHI"}, {"zh", "MO", "ZHM"}, {"de", "", "DEU"},   {"de", "DE", "DEU"},
      {"de", "AT", "DEA"}, {"de", "CH", "DES"}, {"de", "LU", "DEL"}, {"de", "LI", "DEC"},
      {"es", "", "ESP"},   {"es", "ES", "ESP"}, {"es", "MX", "ESM"}, {"es", "AR", "ESS"},
      {"es", "CO", "ESO"}, {"es", "CL", "ESL"}, {"es", "PE", "ESR"}, {"es", "VE", "ESV"},
      {"es", "US", "EST"}, {"fr", "", "FRA"},   {"fr", "FR", "FRA"}, {"fr", "BE", "FRB"},
      {"fr", "CA", "FRC"}, {"fr", "CH", "FRS"}, {"fr", "LU", "FRL"}, {"fr", "MC", "FRM"},
      {"it", "", "ITA"},   {"it", "IT", "ITA"}, {"it", "CH", "ITS"}, {"pt", "", "PTG"},
      {"pt", "PT", "PTG"}, {"pt", "BR", "PTB"}, {"ru", "", "RUS"},   {"ru", "RU", "RUS"},
      {"ru", "MD", "RUM"}, {"tr", "", "TRK"},   {"tr", "TR", "TRK"}, {"sk", "", "SKY"},
      {"sk", "SK", "SKY"},
  };
  // Only exact pairs match: "en" with a country missing from the table gives "" rather than "ENU".
  for (const auto& v : variants)
    if (lang == v.Lang && country == v.Country) return v.Abbr;
  return {};
}

std::string UserLocaleName() {
  // An empty variable counts as unset and the search goes on to the next one.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

int GetSystemDefLanguageID(std::string_view locale) {
  std::string abbr = WindowsLangAbbr(locale);
  // A regional abbreviation the list lacks, such as "PTB", gives -1, so InitLanguages falls back
  // to English for "pt_BR".
  return abbr.empty() ? -1 : LanguageIndexOf(abbr);
}

int GetSystemDefLanguageID() { return GetSystemDefLanguageID(UserLocaleName()); }

void InitLanguages(std::string_view locale) {
  auto& st = State();
  // Resetting List also puts the display names back to their English defaults.
  st.List = DefaultList();
  st.ResLines.clear();
  st.Res.clear();
  ResetLangStrings();
  int id = GetSystemDefLanguageID(locale);
  st.Current = id < 0 ? 0 : id;
}

void InitLanguages() { InitLanguages(UserLocaleName()); }

const std::vector<std::string>& LanguageResList() { return State().ResLines; }

std::vector<TLangLine> ParseLanguageLines(const std::vector<std::string>& lines) {
  std::vector<TLangLine> out;
  for (const auto& raw : lines) {
    std::string_view line = raw;
    // Dropping a trailing carriage return lets CRLF files give the same values; only the first '='
    // splits, so "A=b=c" gives key "A" and value "b=c".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    out.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
  }
  return out;
}

bool LoadLanguageRes(const std::string& fileName) {
  std::error_code ec;
  // The check and the read both come before any state changes, so a failed load keeps the previous
  // lines and map.
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  TTextFileContent content;
  try {
    content = ReadTextFile(fileName);
  } catch (const std::exception&) {
    return false;  // unreadable: keep the texts there are
  }
  auto& st = State();
  st.ResLines = std::move(content.Lines);
  st.Res.clear();
  // emplace never overwrites, so the first line with a key wins over later ones, even those
  // differing only in case.
  for (auto& l : ParseLanguageLines(st.ResLines)) st.Res.emplace(LangKeyFold(l.Key), std::move(l.Value));
  return true;
}

void LoadLangValue(std::string& variable, std::string_view key) {
  auto& res = State().Res;
  auto it = res.find(LangKeyFold(key));
  if (it != res.end()) variable = it->second;
}

void LoadAppLanguage() {
  LoadGroup(TLangGroup::App);
  // Must follow LoadGroup: the display names come from the App strings just refreshed.
  for (auto& l : State().List) l.DisplayName = LangStr(l.NameKey);
}

void LoadDMLanguage() { LoadGroup(TLangGroup::DM); }
void LoadMyDBLanguage() { LoadGroup(TLangGroup::DB); }

std::string LanguageFileName(const std::string& langFileBase, std::string_view code) {
  return langFileBase + std::string(code);
}

// Reads the file alone without touching the loaded resources, so every language's own name can be
// shown while another is current.
std::string OwnLanguageName(const std::string& langFileBase, const TLanguage& language) {
  const std::string file = LanguageFileName(langFileBase, language.Code);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  try {
    const std::string key = LangKeyFold(language.NameKey);
    for (auto& l : ParseLanguageLines(ReadTextFile(file).Lines))
      if (LangKeyFold(l.Key) == key) return std::move(l.Value);
  } catch (const std::exception&) {
    // unreadable: the caller keeps the current language's name
  }
  return {};
}

bool LoadCurrentLanguage(const std::string& langFileBase) {
  // A missing or unreadable file returns before any group loads, leaving every string unchanged.
  if (!LoadLanguageRes(LanguageFileName(langFileBase, CurrLanguage()))) return false;
  LoadMyDBLanguage();
  LoadAppLanguage();
  LoadDMLanguage();
  return true;
}
