#include "engines/EngineText.h"

#include "i18n/Lang.h"

std::string EngineText(std::string_view key, std::string_view englishDefault) {
  if (IsLangKey(key)) return LangStr(key);
  return std::string(englishDefault);
}

std::string FormatCode(const std::string& format, int code) {
  // Only the first "%d" is replaced; a translation without one shows the text as it is.
  std::string s = format;
  size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(code));
  return s;
}
