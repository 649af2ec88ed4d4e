#pragma once
// Language strings: every user-visible text is looked up here by its key
// (without regard to case). Until a language file changes it, a key gives its
// built-in English default.
#include <string>
#include <string_view>

const std::string& LangStr(std::string_view key);
