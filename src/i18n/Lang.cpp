// Temporary: returns the key until the string table lands.
#include "i18n/Lang.h"

#include <mutex>
#include <set>

const std::string& LangStr(std::string_view key) {
  static std::mutex m;
  static std::set<std::string, std::less<>> keys;
  std::lock_guard lock(m);
  return *keys.emplace(key).first;
}
