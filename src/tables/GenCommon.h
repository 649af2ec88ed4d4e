#pragma once
// Helpers the table generators share: device-node walks, the bus value, the
// monitor's mapping, and the NodeID index built once per generation.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "model/DeviceNode.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "tables/TableWriter.h"

// Calls fn(node) for every device node of the list, in list order; nothing for a missing list.
template <class Fn>
void ForEachDevice(const TDeviceNodes* list, Fn fn) {
  if (!list) return;
  for (const auto& n : *list) fn(*n);
}

// The monitor's VirtualAddr; empty for a node of another class in a monitor list.
inline const std::string& VirtualAddrOf(const TBaseDeviceNode& node) {
  static const std::string none;
  // An exact class check: this runs for every monitor of every list.
  if (typeid(node) != typeid(TIMNode)) return none;
  return static_cast<const TIMNode&>(node).VirtualAddr;
}

// Common or door station: its address plus 319; EConvertError naming station and unit.
inline std::string BusValue(const TBaseDeviceNode& station, const TIPNode& unit) {
  int64_t addr = StationNumber(station.Addr, "address", station.Name, station.Addr, unit.Name, unit.NodeID);
  return IntText(addr + 319);
}

// Input of a station in the project-wide tables: the unit's prefix in front when asked.
inline std::string InputOf(const TBaseDeviceNode& node, const TIPNode& unit, bool prefixed) {
  return prefixed ? unit.Input + node.Input : node.Input;
}

// IP node by NodeID (first in list order), indexed on first use so a
// generation stays linear however many monitors are mapped.
class TNodeIDIndex {
public:
  explicit TNodeIDIndex(const TIPNodes& nodes) : FNodes(nodes) {}
  const TIPNode* Find(int32_t nodeID) {
    if (!FBuilt) {
      FIndex.reserve(FNodes.Count());
      for (const auto& n : FNodes) FIndex.emplace(n->NodeID, n.get());
      FBuilt = true;
    }
    auto it = FIndex.find(nodeID);
    return it == FIndex.end() ? nullptr : it->second;
  }

private:
  const TIPNodes& FNodes;
  bool FBuilt = false;
  std::unordered_map<int32_t, const TIPNode*> FIndex;
};

// The receiving unit of a name list: none for an empty ID.
inline const TIPNode* ReceivingUnit(const TIPNodes& nodes, const std::string& ipNodeID) {
  return ipNodeID.empty() ? nullptr : nodes.GetNodeByID(ipNodeID);
}
