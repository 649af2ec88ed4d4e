// Gateway table ("IPMapTable.csv"): every typed unit with its address and prefix.
#include "model/CodePage.h"
#include "model/Project.h"
#include "tables/GenCommon.h"

namespace {

const char* ExtendModeText(uint8_t mode) {
  switch (mode) {
    case ipemExt_32: return "QM_32";
    case ipemExt_128: return "QM_128";
    // The model holds only 0..2; anything else reads as no extension.
    default: return "NOEXTEND";
  }
}

}  // namespace

std::string TProject::GenGatewayTable() {
  TKeyedTable t({"GATEWAY_SN", "DEVICE_TYPE", "PROPERTY", "IP_ADDR", "EXTEND_MODE", "INPUT_PREFIX", "NAME"},
                TTableEncoding::Ansi, SystemAnsiCodePage());
  for (const auto& up : IPNodes) {
    const TIPNode& unit = *up;
    if (unit.IPNodeType == ipntNone) continue;
    t.AddRow({IntText(unit.NodeID), unit.IPNodeType == ipntGL ? "GuardUnit" : "Gateway_IPG", "0", unit.IP,
              ExtendModeText(unit.ExtendMode), unit.Input, unit.Name});
  }
  return t.Take();
}
