#pragma once
// Language strings: every user-visible text is looked up here by its key
// (without regard to case). Until a language file changes it, a key gives its
// built-in English default.
#include <string>
#include <string_view>

// The current text of a key. An unknown key gives the key itself, so a
// misspelt key shows up on screen instead of an empty caption. The reference
// stays valid for the whole run (a later language load publishes new texts
// but never frees the old ones, so worker threads may hold on to them).
const std::string& LangStr(std::string_view key);

// Position of a key in LangKeys() (case-insensitive), or -1.
int LangKeyIndex(std::string_view key);
bool IsLangKey(std::string_view key);

// Replaces the text of a known key; false for an unknown key.
bool SetLangStr(std::string_view key, std::string value);

// Every string back to its English default.
void ResetLangStrings();

// Lower-case ASCII copy, the form keys are compared in.
std::string LangKeyFold(std::string_view key);
