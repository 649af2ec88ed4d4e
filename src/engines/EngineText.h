#pragma once
// The engines' user messages. Keys of the string table go through LangStr; the
// few messages of this layer that the table does not hold yet fall back to
// their English text until a language file names them.
#include <string>
#include <string_view>

// LangStr(key) for a key of the string table, else `englishDefault`.
std::string EngineText(std::string_view key, std::string_view englishDefault);
// A message with one "%d" filled in with `code`, e.g. "Request Refuse,Code:%d!".
std::string FormatCode(const std::string& format, int code);
