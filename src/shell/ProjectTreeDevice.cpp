/*
 * Maps a project-tree node to the device behind it and reads that device's type through the
 * parameter exchange. GetDeviceIdentity(node) finds the owning IP node two levels above a station
 * and passes it to the kind-based overload, whose result feeds TDeviceTypeCheck::Start. Tick then
 * polls the read handle until the read ends, and Finish records the outcome. Tick releases a
 * handle once its read ends, and the destructor releases one still pending.
 */
#include "shell/ProjectTreeDevice.h"

#include <charconv>

namespace {

// The address as a decimal number; false for anything else.
bool AddrNumber(const std::string& addr, int& value) {
  // from_chars stops at the first non-digit, so requiring end to reach the string's end rejects
  // "3a" or " 3". A leading '-' still parses, hence value >= 0.
  auto [end, ec] = std::from_chars(addr.data(), addr.data() + addr.size(), value);
  return !addr.empty() && ec == std::errc() && end == addr.data() + addr.size() && value >= 0;
}

}  // namespace

TDeviceIdentity GetDeviceIdentity(TTreeItemType kind, const TIPNode* owner, const TBaseDeviceNode* station) {
  TDeviceIdentity id;
  if (!owner) return id;
  id.DevIP = owner->IP;
  switch (kind) {
    case titIPNode_CS:
    case titIPNode_DS:
    case titIPNode_IM:
    case titIPNode_DSIM:
      id.DevAddr = 65535;
      id.DevClass = "IPG";
      id.Valid = true;
      break;
    case titIPNode_GL:
      id.DevAddr = 65535;
      id.DevClass = "GL";
      id.Valid = true;
      break;
    case titDS:
    case titCS:
    case titIM: {
      int addr = 0;
      if (!station || !AddrNumber(station->Addr, addr)) break;
      // Example: station address "3" gives 322 for a door or common station and 3 for a monitor.
      id.DevAddr = kind == titIM ? addr : addr + 319;
      id.DevClass = kind == titDS ? "DS" : kind == titCS ? "CS" : "IM";
      id.Valid = true;
      break;
    }
    default:
      break;
  }
  return id;
}

TDeviceIdentity GetDeviceIdentity(const TTreeNode* node) {
  if (!node || !node->Item) return {};
  if (node->IsIPNode()) return GetDeviceIdentity(node->Kind(), node->Item->Ref<TIPNode>(), nullptr);
  // A station sits under its group, which sits under the IP node. Group and building nodes fall to
  // the default case and come back invalid.
  const TTreeNode* group = node->Parent();
  const TTreeNode* unit = group ? group->Parent() : nullptr;
  const TIPNode* owner = unit && unit->Item ? unit->Item->Ref<TIPNode>() : nullptr;
  return GetDeviceIdentity(node->Kind(), owner, node->Item->Ref<TBaseDeviceNode>());
}

std::string TrimDeviceType(const std::string& raw) {
  auto blank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
  size_t b = 0, e = raw.size();
  while (b < e && blank(static_cast<unsigned char>(raw[b]))) ++b;
  while (e > b && blank(static_cast<unsigned char>(raw[e - 1]))) --e;
  return raw.substr(b, e - b);
}

TDeviceTypeCheck::~TDeviceTypeCheck() {
  if (FHandle && FExchange) FExchange->Release(FHandle);
}

void TDeviceTypeCheck::Start(const TDeviceIdentity& device) {
  FDone = FSucceeded = false;
  FDevType.clear();
  if (!FExchange || !device.Valid) return Finish(false, {});
  FHandle = FExchange->StartPropertyRead(device.DevIP, device.DevAddr, kDeviceTypeProperty, kDeviceTypeLength, 0);
  if (!FHandle) Finish(false, {});  // could not be sent: no answer will come
}

bool TDeviceTypeCheck::Tick() {
  if (FDone) return true;
  std::string data;
  // crsNone means still pending. Every other status ends the check, and only crsExecSucc counts as
  // success.
  TCmdReturnStatus st = FExchange->CheckPropertyRead(FHandle, data);
  if (st == crsNone) return false;
  FExchange->Release(FHandle);
  FHandle = 0;
  Finish(st == crsExecSucc, st == crsExecSucc ? TrimDeviceType(data) : std::string());
  return true;
}

void TDeviceTypeCheck::Finish(bool ok, std::string type) {
  FDone = true;
  FSucceeded = ok;
  FDevType = std::move(type);
}
