/*
 * Fills a parse registry with the command and return body classes of the check-online,
 * file-transfer and property exchanges, keyed by direction and code. Entries can be found by that
 * key or by their class. CurrentParseRegistry serves the running network runtime's registry, or a
 * built-in one filled the same way when there is no runtime.
 */
#include "net/BaseParse.h"

#include <cstdio>

#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/NetRuntime.h"

std::string TParseManager::MakeKey(const std::string& direction, uint16_t code) {
  char buf[8];
  // For example, direction "R" with code 0x12A gives "R012A"; four hex digits and the terminator
  // fit in buf for any uint16_t.
  std::snprintf(buf, sizeof buf, "%04X", code);
  return direction + buf;
}

void TParseManager::Add(const std::string& direction, uint16_t code, std::type_index cls, TParseFactory create) {
  // There is no duplicate check, so a key added twice keeps both entries.
  FEntries.push_back({MakeKey(direction, code), cls, create, code});
}

const TParseManager::TEntry* TParseManager::GetParseClass(const std::string& direction, uint16_t code) const {
  const std::string key = MakeKey(direction, code);
  for (const auto& e : FEntries)
    if (e.Key == key) return &e;
  return nullptr;
}

uint16_t TParseManager::GetParseClassCode(std::type_index cls) const {
  for (const auto& e : FEntries)
    if (e.Class == cls) return e.Code;
  // 0 also comes back for a class that was never added.
  return 0;
}

// Each command enters itself and then its return, so the code of a return is always
// the one its command names.
void InitCheckOnlineParse(TParseManager& m) { m.AddExchange<TParse_CheckOnline_S>(); }

void InitParseManager(TParseManager& m) {
  m.AddExchange<TParse_FT_DOWNLOAD_REQ_S>();
  m.AddExchange<TParse_FT_DOWNLOAD_TRANS_S>();
  m.AddExchange<TParse_FT_DOWNLOAD_END_S>();
  m.AddExchange<TParse_FT_DOWNLOAD_CANCEL_S>();
  m.AddExchange<TParse_FT_UPLOAD_REQ_S>();
  m.AddExchange<TParse_FT_Upload_TRANS_S>();
  m.AddExchange<TParse_FT_Upload_END_S>();
  m.AddExchange<TParse_FT_Upload_CANCEL_S>();
  m.AddExchange<TParse_FT_QUERY_S>();
  m.AddExchange<TParse_FT_Upgrade_Reboot_S>();
  m.AddExchange<TParse_FT_Upgrade_CheckVersion_S>();
  m.AddBody<TParse_FT_Upgrade_Finished_R>();
}

void InitPropertyParse(TParseManager& m) {
  m.AddExchange<TParse_ReadProperty_S>();
  m.AddExchange<TParse_WriteProperty_S>();
  m.AddExchange<TParse_ResetProperty_S>();
}

void RegisterAllParse(TParseManager& m) {
  InitCheckOnlineParse(m);
  InitParseManager(m);
  InitPropertyParse(m);
}

const TParseManager& CurrentParseRegistry() {
  // A live runtime's registry takes precedence over the built-in one.
  if (TNetRuntime* rt = TNetRuntime::Current()) return rt->Parse();
  // Every registry holds the same fixed registrations; this one serves threads and tools
  // that build bodies without a runtime.
  static const TParseManager builtIn = [] {
    // The lambda runs once, and static initialisation makes concurrent first callers wait for it.
    TParseManager m;
    RegisterAllParse(m);
    return m;
  }();
  return builtIn;
}
