// Room table ("DeviceMapTable.csv"): where every station and monitor sits.
#include "model/CodePage.h"
#include "model/Project.h"
#include "tables/GenCommon.h"

std::string TProject::GenBuildingRoomTable(const std::string& BuildingID) {
  TKeyedTable t({"GATEWAY_SN", "INPUT", "NAME", "ADDR", "VIRTUAL_DEVICE"}, TTableEncoding::Ansi,
                SystemAnsiCodePage());
  // Door stations and monitors carry the unit's prefix only in the table of all buildings.
  const bool prefixed = BuildingID.empty();
  for (const auto& up : IPNodes) {
    const TIPNode& unit = *up;
    // Units outside the chosen building are skipped; an empty BuildingID keeps them all.
    if (!BuildingID.empty() && unit.Building != BuildingID) continue;
    const std::string sn = IntText(unit.NodeID);
    auto stations = [&](const TDeviceNodes* list, bool prefix) {
      ForEachDevice(list, [&](const TBaseDeviceNode& d) {
        // Stations go through BusValue, so ADDR "5" becomes 324, and an address that is not a
        // number throws EConvertError.
        t.AddRow({sn, InputOf(d, unit, prefix), d.Name, BusValue(d, unit), "0"});
      });
    };
    auto monitors = [&](const TDeviceNodes* list) {
      ForEachDevice(list, [&](const TBaseDeviceNode& m) {
        const std::string& va = VirtualAddrOf(m);
        // Monitors keep their own address. VIRTUAL_DEVICE holds the VirtualAddr, or "0" when the
        // monitor is unmapped.
        t.AddRow({sn, InputOf(m, unit, prefixed), m.Name, m.Addr, va.empty() ? std::string_view("0") : va});
      });
    };
    switch (unit.IPNodeType) {
      case ipntGL:
        // A guard unit is a single row with its own input and the fixed address 1.
        t.AddRow({sn, unit.Input, unit.Name, "1", "0"});
        break;
      case ipntCS:
        // Common-station inputs never take the unit's prefix, even in the table of all buildings.
        stations(unit.CSNodes(), false);
        break;
      case ipntDS:
        stations(unit.DSNodes(), prefixed);
        break;
      case ipntDSandIM:
        stations(unit.DSNodes(), prefixed);
        monitors(unit.IMNodes());
        break;
      case IpntIM:
        monitors(unit.IMNodes());
        break;
      // ipntNone and any other type add no rows.
      default:
        break;
    }
  }
  return t.Take();
}
