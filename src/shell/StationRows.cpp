/*
 * Walks a project's IP nodes and turns their station lists into flat table rows, then maps a row's
 * kind text back to its list, object, room-table type, shown address and online-check address.
 * CollectStationRows filters each candidate kind through InSet, so the kind strings decide which
 * table a row lands in. StationListOfKind and FindRowObject use the same kind-to-list pairing in
 * reverse, and both require the node's type to match, so a stored row resolves to nothing once its
 * node changed type or its station was removed.
 */
#include "shell/StationRows.h"

#include <charconv>

namespace {

// RoomTable returns true for any kind text, so even an unknown kind enters the room table; the
// other sets accept only the kinds named in their case.
bool InSet(const std::string& kind, TRowSet set) {
  switch (set) {
    case TRowSet::RoomTable: return true;
    case TRowSet::NameList: return kind == rowkind::GL || kind == rowkind::DSIM_IM || kind == rowkind::IM;
    case TRowSet::DSList: return kind == rowkind::CS || kind == rowkind::DS || kind == rowkind::DSIM_DS;
    case TRowSet::IMList: return kind == rowkind::DSIM_IM || kind == rowkind::IM;
  }
  return false;
}

// A null list adds nothing, and the kind is tested once per list, so a filtered-out list is
// skipped whole rather than station by station.
void AddList(std::vector<TStationRow>& rows, TIPNode* node, TDeviceNodes* list, const char* kind, TRowSet set) {
  if (!list || !InSet(kind, set)) return;
  for (auto& s : *list) rows.push_back({kind, node, s.get()});
}

}  // namespace

std::vector<TStationRow> CollectStationRows(const TProject& project, const TBuilding* building, TRowSet set) {
  std::vector<TStationRow> rows;
  for (auto& p : project.IPNodes) {
    TIPNode* node = p.get();
    // A null building keeps every node; otherwise nodes whose Building differs from the building's
    // ID are left out.
    if (building && node->Building != building->ID) continue;
    switch (node->IPNodeType) {
      case ipntGL:
        // A guard unit is its own row, with IPNode and Object both pointing at the node.
        if (InSet(rowkind::GL, set)) rows.push_back({rowkind::GL, node, node});
        break;
      case ipntCS: AddList(rows, node, node->CSNodes(), rowkind::CS, set); break;
      // A combined node yields its door stations before its monitors, so its DSIM_DS rows come
      // ahead of its DSIM_IM rows.
      case ipntDSandIM:
        AddList(rows, node, node->DSNodes(), rowkind::DSIM_DS, set);
        AddList(rows, node, node->IMNodes(), rowkind::DSIM_IM, set);
        break;
      case ipntDS: AddList(rows, node, node->DSNodes(), rowkind::DS, set); break;
      case IpntIM: AddList(rows, node, node->IMNodes(), rowkind::IM, set); break;
      default: break;
    }
  }
  return rows;
}

TDeviceNodes* StationListOfKind(const TIPNode& node, const std::string& kind) {
  // The list comes back only when the node's type is the one the kind requires; kind "DS" on an
  // ipntDSandIM node gives null even though that node has door stations.
  auto typed = [&](uint8_t type, TDeviceNodes* list) { return node.IPNodeType == type ? list : nullptr; };
  if (kind == rowkind::CS) return typed(ipntCS, node.CSNodes());
  if (kind == rowkind::DS) return typed(ipntDS, node.DSNodes());
  if (kind == rowkind::DSIM_DS) return typed(ipntDSandIM, node.DSNodes());
  if (kind == rowkind::DSIM_IM) return typed(ipntDSandIM, node.IMNodes());
  if (kind == rowkind::IM) return typed(IpntIM, node.IMNodes());
  return nullptr;
}

TBaseDeviceNode* FindRowObject(const TProject& project, const std::string& kind, const std::string& ipNodeID,
                               const std::string& id) {
  TIPNode* node = project.IPNodes.GetNodeByID(ipNodeID);
  if (!node) return nullptr;
  // For a GL row the object is the node itself, valid only while the node is still a guard unit;
  // the station id is not consulted.
  if (kind == rowkind::GL) return node->IPNodeType == ipntGL ? node : nullptr;
  TDeviceNodes* list = StationListOfKind(*node, kind);
  return list ? list->GetNodeByID(id) : nullptr;
}

int DeviceRTOfKind(const std::string& kind) {
  if (kind == rowkind::CS) return 1;
  if (kind == rowkind::DS || kind == rowkind::DSIM_DS) return 2;
  if (kind == rowkind::IM || kind == rowkind::DSIM_IM) return 3;
  if (kind == rowkind::GL) return 4;
  return 0;
}

std::string RowLogicAddr(const TStationRow& row, TRowSet set) {
  if (row.Kind == rowkind::GL) return set == TRowSet::NameList ? "00" : "";
  return row.Object->Addr;
}

bool OnlineDeviceAddr(const std::string& kind, const std::string& addr, uint16_t& deviceAddr) {
  int value = 0;
  auto [end, ec] = std::from_chars(addr.data(), addr.data() + addr.size(), value);
  // The whole text must parse as a non-negative decimal, since end must reach the string's end and
  // from_chars skips no blanks: "12a", " 5" and "-3" all fail.
  if (addr.empty() || ec != std::errc() || end != addr.data() + addr.size() || value < 0) return false;
  bool station = kind == rowkind::CS || kind == rowkind::DS || kind == rowkind::DSIM_DS;
  // GL rows and unknown kinds are refused, so only station rows get a device address.
  if (!station && kind != rowkind::IM && kind != rowkind::DSIM_IM) return false;
  // Worked example: a DS row with "05" gives 5 + 319 = 324, an IM row with "05" stays 5; "65300"
  // on a door station sums to 65619 and is refused by the test below.
  long full = static_cast<long>(value) + (station ? 319 : 0);
  if (full > 0xFFFF) return false;
  deviceAddr = static_cast<uint16_t>(full);
  return true;
}
