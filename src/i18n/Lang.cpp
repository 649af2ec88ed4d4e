#include "i18n/Lang.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "i18n/StringTable.h"

namespace {
// Texts are appended to a pool that is never shrunk; each key's slot points at
// its current text. Readers need no lock, and a reference handed out before a
// language switch keeps showing the old text instead of dangling.
struct TLangStore {
  std::mutex Lock;
  std::deque<std::string> Pool;  // first LangKeys().size() entries: the defaults
  std::unique_ptr<std::atomic<const std::string*>[]> Slots;
  std::unordered_map<std::string, int> Index;  // folded key -> position
  std::set<std::string, std::less<>> Unknown;

  TLangStore() {
    auto keys = LangKeys();
    Slots = std::make_unique<std::atomic<const std::string*>[]>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      Pool.emplace_back(keys[i].Default);
      Slots[i].store(&Pool.back());
      Index.emplace(LangKeyFold(keys[i].Key), static_cast<int>(i));
    }
  }
};

TLangStore& Store() {
  static TLangStore store;
  return store;
}
}  // namespace

std::string LangKeyFold(std::string_view key) {
  std::string s(key);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int LangKeyIndex(std::string_view key) {
  auto& st = Store();
  auto it = st.Index.find(LangKeyFold(key));
  return it == st.Index.end() ? -1 : it->second;
}

bool IsLangKey(std::string_view key) { return LangKeyIndex(key) >= 0; }

const std::string& LangStr(std::string_view key) {
  auto& st = Store();
  int i = LangKeyIndex(key);
  if (i >= 0) return *st.Slots[i].load(std::memory_order_acquire);
  std::lock_guard lock(st.Lock);
  return *st.Unknown.emplace(key).first;
}

bool SetLangStr(std::string_view key, std::string value) {
  auto& st = Store();
  int i = LangKeyIndex(key);
  if (i < 0) return false;
  std::lock_guard lock(st.Lock);
  if (*st.Slots[i].load() == value) return true;
  st.Pool.push_back(std::move(value));
  st.Slots[i].store(&st.Pool.back(), std::memory_order_release);
  return true;
}

void ResetLangStrings() {
  auto& st = Store();
  std::lock_guard lock(st.Lock);
  size_t n = LangKeys().size();
  for (size_t i = 0; i < n; ++i) st.Slots[i].store(&st.Pool[i], std::memory_order_release);
}
