// Export table: every unit and station with input and name, read back by ImportNames.
#include <string_view>

#include "model/CodePage.h"
#include "model/Project.h"
#include "tables/GenCommon.h"

namespace {

const char* UnitTypeText(uint8_t type) {
  switch (type) {
    case ipntGL: return "GU";
    case ipntCS: return "IP_CS";
    case ipntDSandIM: return "IP_DSIM";
    case ipntDS: return "IP_DS";
    case IpntIM: return "IP_IM";
    default: return nullptr;
  }
}

// A name or input holding a comma or a double quote is written quoted (quotes
// doubled) so that ImportNames reads it back whole; any other value as it is.
void AppendField(std::string& line, std::string_view v) {
  if (!line.empty()) line += ',';
  if (v.find_first_of(",\"") == std::string_view::npos) {
    line += v;
    return;
  }
  line += '"';
  for (char c : v) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

std::string TProject::GenExportRoomTable() {
  const int cp = SystemAnsiCodePage();
  TTableText text(TTableEncoding::Ansi, cp);
  text.AddLine("ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME");
  std::string line;
  auto row = [&](std::initializer_list<std::string_view> values) {
    line.clear();
    for (auto v : values) AppendField(line, v);
    text.AddLine(line);
  };
  for (const auto& up : IPNodes) {
    const TIPNode& unit = *up;
    const char* type = UnitTypeText(unit.IPNodeType);
    if (!type) continue;
    const std::string sn = IntText(unit.NodeID);
    row({unit.ID, type, unit.IP, sn, "0", unit.Input, unit.Name});
    auto devices = [&](const TDeviceNodes* list, std::string_view kind) {
      ForEachDevice(list, [&](const TBaseDeviceNode& d) { row({d.ID, kind, unit.IP, sn, d.Addr, d.Input, d.Name}); });
    };
    switch (unit.IPNodeType) {
      case ipntCS: devices(unit.CSNodes(), "CS"); break;
      case ipntDSandIM:
        devices(unit.DSNodes(), "DS");
        devices(unit.IMNodes(), "IM");
        break;
      case ipntDS: devices(unit.DSNodes(), "DS"); break;
      case IpntIM: devices(unit.IMNodes(), "IM"); break;
      default: break;
    }
  }
  // Rows were limited to the code page; the result is text again.
  return AnsiToUTF8(text.Take(), cp);
}
