#pragma once
// The table of every language string: its group (which loader reads it), its
// key and its built-in English default.
#include <span>
#include <string_view>

// Application strings ("APP_"/"App_"), main strings ("DM_" and
// "App_MainCaption"), data-set strings ("DB_").
enum class TLangGroup { App, DM, DB };

struct TLangKey {
  TLangGroup Group;
  std::string_view Key;
  std::string_view Default;
};

std::span<const TLangKey> LangKeys();
