// Name lists: door-station list ("DSNameListTable.csv", ANSI or UTF-8) and
// indoor-monitor list ("IMNameListTable.csv").
#include <string_view>

#include "model/CodePage.h"
#include "model/Project.h"
#include "tables/GenCommon.h"

namespace {

// Fills the ADDR column for guard units and for the monitors of every unit except the receiving
// one.
constexpr std::string_view kNoAddr = "65535";
constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";

bool InBuilding(const TIPNode& unit, const std::string& buildingID) {
  return buildingID.empty() || unit.Building == buildingID;
}

// Empties the set of written rows whenever the building changes from one unit
// of the pass to the next (the first unit is compared with empty text).
class TBuildingChange {
public:
  bool Changed(const TIPNode& unit) {
    bool changed = unit.Building != *FPrev;
    FPrev = &unit.Building;
    return changed;
  }

private:
  // The starting point for the comparison, so a first unit whose Building is empty counts as no
  // change.
  static inline const std::string FNone;
  const std::string* FPrev = &FNone;
};

std::string DSNameList(const TProject& p, const std::string& buildingID, const std::string& ipNodeID,
                       bool unicode) {
  TKeyedTable t({"INPUT", "NAME", "ADDR"}, unicode ? TTableEncoding::UTF8 : TTableEncoding::Ansi,
                SystemAnsiCodePage());
  // The UTF-8 list uses Uni_Name when it is set, and the ANSI list always uses Name.
  auto name = [unicode](const TBaseDeviceNode& n) -> const std::string& {
    return unicode && !n.Uni_Name.empty() ? n.Uni_Name : n.Name;
  };
  // Guard units come first, and the building filter does not apply to them.
  for (const auto& up : p.IPNodes)
    if (up->IPNodeType == ipntGL) t.AddRow({up->Input, name(*up), kNoAddr});

  // An empty IPNodeID gives no receiver, so own is false for every unit and every monitor's ADDR
  // becomes kNoAddr.
  const TIPNode* receiver = ReceivingUnit(p.IPNodes, ipNodeID);
  // Inputs carry the unit's prefix only when no building is chosen.
  const bool prefixed = buildingID.empty();
  TNodeIDIndex byNodeID(p.IPNodes);
  TBuildingChange building;
  for (const auto& up : p.IPNodes) {
    const TIPNode& unit = *up;
    if (!InBuilding(unit, buildingID)) continue;
    // The rows that AddRowOnce has written are forgotten at each change of building, so a mapped
    // monitor can appear again under a later building run.
    if (building.Changed(unit)) t.ForgetWritten();
    const bool own = &unit == receiver;
    auto addr = [own](const TBaseDeviceNode& m) -> std::string_view { return own ? std::string_view(m.Addr) : kNoAddr; };
    if (unit.IPNodeType == ipntDSandIM) {
      // Mapped monitors of these units are reached through their guard unit instead.
      ForEachDevice(unit.IMNodes(), [&](const TBaseDeviceNode& m) {
        // Mapped monitors of these units get no row at all here.
        if (VirtualAddrOf(m).empty()) t.AddRow({InputOf(m, unit, prefixed), name(m), addr(m)});
      });
    } else if (unit.IPNodeType == IpntIM) {
      ForEachDevice(unit.IMNodes(), [&](const TBaseDeviceNode& m) {
        const std::string& va = VirtualAddrOf(m);
        if (va.empty()) {
          t.AddRow({InputOf(m, unit, prefixed), name(m), addr(m)});
          return;
        }
        // VirtualAddr is read as a NodeID. Text that is not a number throws EConvertError, and a
        // NodeID that matches no unit leaves INPUT empty.
        const TIPNode* guard = byNodeID.Find(StationNumber(va, "VirtualAddr", m.Name, m.Addr, unit.Name, unit.NodeID));
        t.AddRowOnce({guard ? std::string_view(guard->Input) : std::string_view(), name(m), addr(m)});
      });
    }
  }
  std::string text = t.Take();
  // Only the UTF-8 list gets the mark in front of its header.
  if (unicode) text.insert(0, kUTF8Mark);
  return text;
}

}  // namespace

std::string TProject::GenDSNameList(const std::string& BuildingID, const std::string& IPNodeID) {
  return DSNameList(*this, BuildingID, IPNodeID, false);
}

std::string TProject::GenDSNameList_Unicode(const std::string& BuildingID, const std::string& IPNodeID) {
  return DSNameList(*this, BuildingID, IPNodeID, true);
}

std::string TProject::GenIMNameList(const std::string& BuildingID, const std::string& IPNodeID) {
  TKeyedTable t({"NAME", "ADDR"}, TTableEncoding::Ansi, SystemAnsiCodePage());
  // Every guard unit once, whatever the building filter.
  for (const auto& up : IPNodes)
    if (up->IPNodeType == ipntGL) t.AddRow({up->Name, kNoAddr});

  const TIPNode* receiver = ReceivingUnit(IPNodes, IPNodeID);
  TBuildingChange building;
  for (const auto& up : IPNodes) {
    const TIPNode& unit = *up;
    if (!InBuilding(unit, BuildingID)) continue;
    // The building check comes before the type check, so a change of building clears the written
    // rows even at a unit of another type.
    if (building.Changed(unit)) t.ForgetWritten();
    if (unit.IPNodeType != ipntDSandIM && unit.IPNodeType != IpntIM) continue;
    const bool own = &unit == receiver;
    ForEachDevice(unit.IMNodes(), [&](const TBaseDeviceNode& m) {
      std::string_view addr = own ? std::string_view(m.Addr) : kNoAddr;
      // An unmapped monitor gets a row every time. A mapped one goes through AddRowOnce, which is
      // reset at each building change.
      if (VirtualAddrOf(m).empty())
        t.AddRow({m.Name, addr});
      else
        t.AddRowOnce({m.Name, addr});
    });
  }
  return t.Take();
}

std::string TProject::GenIMMapGL(const std::string& IPNodeID) {
  const TIPNode* unit = IPNodes.GetNodeByID(IPNodeID);
  // An unknown ID gives empty text, not even the header row.
  if (!unit) return {};
  TKeyedTable t({"ADDR", "GATEWAY_SN"}, TTableEncoding::Ansi, SystemAnsiCodePage());
  // Other unit types give only the header. Only monitors with a VirtualAddr become rows, holding
  // their address and that VirtualAddr.
  if (unit->IPNodeType == IpntIM || unit->IPNodeType == ipntDSandIM)
    ForEachDevice(unit->IMNodes(), [&](const TBaseDeviceNode& m) {
      const std::string& va = VirtualAddrOf(m);
      if (!va.empty()) t.AddRow({m.Addr, va});
    });
  return t.Take();
}
