// Video resource table ("VideoResource.csv") of one unit.
#include <string_view>
#include <utility>
#include <vector>

#include "model/CodePage.h"
#include "model/Project.h"
#include "tables/GenCommon.h"

namespace {

// An unknown type gives an empty view, so that row's TYPE field is left blank and the row is still
// written.
std::string_view ResTypeText(uint8_t type) {
  switch (type) {
    case rtCS: return "Common Station";
    case rtDS: return "Door Station";
    case rtCAM: return "Camera";
    case rtQSW: return "QSW";
    default: return {};
  }
}

// The IP nodes that the unit's mapped resources name, found in one walk over
// the project (a unit has at most 24 resources, so few distinct IDs).
class TMapNodes {
public:
  // The first pass collects each distinct MapNodeID of the enabled resources, with no node yet.
  // The second walks the project's nodes once, fills each entry whose ID matches, and stops as
  // soon as `open` reaches zero. An ID that no node has keeps a null node.
  TMapNodes(const TIPNodes& nodes, const TVideoResources& res) {
    for (const auto& r : res)
      if (r->Enabled && !r->MapNodeID.empty() && !Known(r->MapNodeID)) FNodes.emplace_back(r->MapNodeID, nullptr);
    size_t open = FNodes.size();
    for (auto it = nodes.begin(); open > 0 && it != nodes.end(); ++it)
      for (auto& [id, node] : FNodes)
        if (!node && (*it)->ID == id) {
          node = it->get();
          --open;
        }
  }
  const TIPNode* Find(const std::string& id) const {
    for (const auto& [nid, node] : FNodes)
      if (nid == id) return node;
    return nullptr;
  }

private:
  bool Known(const std::string& id) const {
    for (const auto& e : FNodes)
      if (e.first == id) return true;
    return false;
  }
  std::vector<std::pair<std::string, const TIPNode*>> FNodes;
};

}  // namespace

// Builds the video resource table of the unit whose ID is IPNodeID; an unknown ID gives an empty
// string, not a table with headers only.
std::string TProject::GenVResTable(const std::string& IPNodeID) {
  const TIPNode* unit = IPNodes.GetNodeByID(IPNodeID);
  if (!unit) return {};
  TKeyedTable t({"LOCAL_GATEWAY_SN", "LOCAL_VRES_ID", "MAP_GATEWAY_SN", "MAP_VRES_ID", "TYPE", "NAME"},
                TTableEncoding::Ansi, SystemAnsiCodePage());
  const std::string sn = IntText(unit->NodeID);
  const TMapNodes mapNodes(IPNodes, unit->VideoResources);
  std::string mapSN, mapResID;
  for (const auto& rp : unit->VideoResources) {
    const TVideoResource& r = *rp;
    if (!r.Enabled) continue;
    // Cleared for each resource, so an unmapped resource gets empty MAP fields rather than the
    // previous row's.
    mapSN.clear();
    mapResID.clear();
    if (!r.MapNodeID.empty()) {
      const TIPNode* node = mapNodes.Find(r.MapNodeID);
      const TVideoResource* target = node ? node->VideoResources.FindByID(r.MapResID) : nullptr;
      if (node) mapSN = IntText(node->NodeID);
      // Once a MapNodeID is set, MAP_VRES_ID is always written, as "0" when either the node or its
      // resource is not found. For example, a found node with NodeID 7 that lacks MapResID gives
      // "7" and "0".
      mapResID = IntText(target ? target->ResID : 0);
    }
    t.AddRow({sn, IntText(r.ResID), mapSN, mapResID, ResTypeText(r.ResType), r.Name});
  }
  return t.Take();
}
