#include "net/BaseParse.h"

#include <cstdio>

#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/NetRuntime.h"

// Every registry holds the same fixed registrations; bodies read their codes from the
// built-in one so that threads building bodies never depend on a runtime's lifetime.
static const TParseManager& BuiltInRegistry() {
  static const TParseManager builtIn = [] {
    TParseManager m;
    RegisterAllParse(m);
    return m;
  }();
  return builtIn;
}

TBaseParse::TBaseParse(std::type_index cls) {
  uint16_t code = BuiltInRegistry().GetParseClassCode(cls);
  CmdCode = static_cast<uint8_t>(code >> 8);
  SubCode = static_cast<uint8_t>(code & 0xFF);
}

std::string TParseManager::MakeKey(const std::string& direction, uint16_t code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return direction + buf;
}

void TParseManager::Add(const std::string& direction, uint16_t code, std::type_index cls, TParseFactory create) {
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
  return 0;
}

void InitCheckOnlineParse(TParseManager& m) {
  m.AddParseClass<TParse_CheckOnline_S>("S", 0x2001);
  m.AddParseClass<TParse_CheckOnline_R>("R", 0x2081);
}

void InitParseManager(TParseManager& m) {
  m.AddParseClass<TParse_FT_DOWNLOAD_REQ_S>("S", 0x3001);
  m.AddParseClass<TParse_FT_DOWNLOAD_REQ_R>("R", 0x3081);
  m.AddParseClass<TParse_FT_DOWNLOAD_TRANS_S>("S", 0x3002);
  m.AddParseClass<TParse_FT_DOWNLOAD_TRANS_R>("R", 0x3082);
  m.AddParseClass<TParse_FT_DOWNLOAD_END_S>("S", 0x3003);
  m.AddParseClass<TParse_FT_DOWNLOAD_END_R>("R", 0x3083);
  m.AddParseClass<TParse_FT_DOWNLOAD_CANCEL_S>("S", 0x3004);
  m.AddParseClass<TParse_FT_DOWNLOAD_CANCEL_R>("R", 0x3084);
  m.AddParseClass<TParse_FT_UPLOAD_REQ_S>("S", 0x3101);
  m.AddParseClass<TParse_FT_UPLOAD_REQ_R>("R", 0x3181);
  m.AddParseClass<TParse_FT_Upload_TRANS_S>("S", 0x3102);
  m.AddParseClass<TParse_FT_Upload_TRANS_R>("R", 0x3182);
  m.AddParseClass<TParse_FT_Upload_END_S>("S", 0x3103);
  m.AddParseClass<TParse_FT_Upload_END_R>("R", 0x3183);
  m.AddParseClass<TParse_FT_Upload_CANCEL_S>("S", 0x3104);
  m.AddParseClass<TParse_FT_Upload_CANCEL_R>("R", 0x3184);
  m.AddParseClass<TParse_FT_QUERY_S>("S", 0x3105);
  m.AddParseClass<TParse_FT_QUERY_R>("R", 0x3185);
  m.AddParseClass<TParse_FT_Upgrade_Reboot_S>("S", 0x3011);
  m.AddParseClass<TParse_FT_Upgrade_Reboot_R>("R", 0x3091);
  m.AddParseClass<TParse_FT_Upgrade_CheckVersion_S>("S", 0x3012);
  m.AddParseClass<TParse_FT_Upgrade_CheckVersion_R>("R", 0x3092);
  m.AddParseClass<TParse_FT_Upgrade_Finished_R>("R", 0x3013);
}

void InitPropertyParse(TParseManager& m) {
  m.AddParseClass<TParse_ReadProperty_S>("S", 0x1101);
  m.AddParseClass<TParse_ReadProperty_R>("R", 0x1181);
  m.AddParseClass<TParse_WriteProperty_S>("S", 0x1102);
  m.AddParseClass<TParse_WriteProperty_R>("R", 0x1182);
  m.AddParseClass<TParse_ResetProperty_S>("S", 0x1103);
  m.AddParseClass<TParse_ResetProperty_R>("R", 0x1183);
}

void RegisterAllParse(TParseManager& m) {
  InitCheckOnlineParse(m);
  InitParseManager(m);
  InitPropertyParse(m);
}

const TParseManager& CurrentParseRegistry() {
  if (TNetRuntime* rt = TNetRuntime::Current()) return rt->Parse();
  return BuiltInRegistry();
}
