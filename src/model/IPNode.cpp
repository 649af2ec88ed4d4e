/*
 * Loads and saves networked units and the per-type holders of their device-node lists. A unit's
 * IPNodeType picks its holder through GetPropertiesClass. LoadFromNode reads the attributes first,
 * rebuilds the holder for the type just read and only then fills it from the Properties element,
 * so the type must be known before the lists are read. The CSNodes, DSNodes and IMNodes accessors
 * find their lists by dynamic_cast on the holder, and TIPNodes orders units by NodeID in SortAdd.
 */
#include "model/IPNode.h"

#include <iterator>

#include "model/XmlAttr.h"

using namespace xmlattr;

namespace {
void LoadList(const pugi::xml_node& props, const char* name, TDeviceNodes& list) {
  // Only the first child of that name is read; when there is none, the list is left as it was.
  if (pugi::xml_node el = props.child(name)) list.LoadFromNode(el);
}

void SaveList(pugi::xml_node& props, const char* name, const TDeviceNodes& list) {
  // The list element is appended even when the list is empty.
  pugi::xml_node el = props.append_child(name);
  list.SaveToNode(el);
}
}  // namespace

void TIPNode_CSProperties::LoadFromNode(const pugi::xml_node& node) { LoadList(node, "CSNodes", FCSNodes); }
void TIPNode_CSProperties::SaveToNode(pugi::xml_node& node) const { SaveList(node, "CSNodes", FCSNodes); }

void TIPNode_DSProperties::LoadFromNode(const pugi::xml_node& node) { LoadList(node, "DSNodes", FDSNodes); }
void TIPNode_DSProperties::SaveToNode(pugi::xml_node& node) const { SaveList(node, "DSNodes", FDSNodes); }

void TIPNode_DSIMProperties::LoadFromNode(const pugi::xml_node& node) {
  LoadList(node, "DSNodes", FDSNodes);
  LoadList(node, "IMNodes", FIMNodes);
}
void TIPNode_DSIMProperties::SaveToNode(pugi::xml_node& node) const {
  SaveList(node, "DSNodes", FDSNodes);
  SaveList(node, "IMNodes", FIMNodes);
}

void TIPNode_IMProperties::LoadFromNode(const pugi::xml_node& node) { LoadList(node, "IMNodes", FIMNodes); }
void TIPNode_IMProperties::SaveToNode(pugi::xml_node& node) const { SaveList(node, "IMNodes", FIMNodes); }

std::unique_ptr<TIPNodeProperties> TIPNode::GetPropertiesClass(uint8_t type) {
  switch (type) {
    case ipntGL: return std::make_unique<TIPNode_GLProperties>();
    case ipntCS: return std::make_unique<TIPNode_CSProperties>();
    case ipntDSandIM: return std::make_unique<TIPNode_DSIMProperties>();
    case ipntDS: return std::make_unique<TIPNode_DSProperties>();
    case IpntIM: return std::make_unique<TIPNode_IMProperties>();
    default: return nullptr;
  }
}

void TIPNode::CreateProperties() { Properties = GetPropertiesClass(IPNodeType); }

void TIPNode::SetIPNodeType(uint8_t type) {
  // Setting the same type keeps the holder and its device nodes. A missing holder is created in
  // either case, and ipntNone or an unknown type leaves it null.
  if (type != IPNodeType && Properties) Properties.reset();
  IPNodeType = type;
  if (!Properties) CreateProperties();
}

TDeviceNodes* TIPNode::CSNodes() const {
  if (auto* p = dynamic_cast<TIPNode_CSProperties*>(Properties.get())) return &p->FCSNodes;
  return nullptr;
}

TDeviceNodes* TIPNode::DSNodes() const {
  if (auto* p = dynamic_cast<TIPNode_DSProperties*>(Properties.get())) return &p->FDSNodes;
  // The combined DS and IM holder answers for both DS and IM lists.
  if (auto* p = dynamic_cast<TIPNode_DSIMProperties*>(Properties.get())) return &p->FDSNodes;
  return nullptr;
}

TDeviceNodes* TIPNode::IMNodes() const {
  if (auto* p = dynamic_cast<TIPNode_IMProperties*>(Properties.get())) return &p->FIMNodes;
  if (auto* p = dynamic_cast<TIPNode_DSIMProperties*>(Properties.get())) return &p->FIMNodes;
  return nullptr;
}

namespace {
// The common device-node attributes, then the IP node's own, in the order written.
const char* const kIPNodeAttrs[] = {"ID",     "NodeType", "Addr",     "Name",     "Input",      "ViewID",
                                    "Brief",  "Uni_Name", "NodeID",   "IP",       "Mac",        "Building",
                                    "ExtendMode", "NetMask", "Gateway", "SerialNo", "DevType"};
// Positions in kIPNodeAttrs: 0 and 2..7 match the device-node enum, so LoadCommonAttrs works on
// this reader, while 8 is NodeID here instead of VirtualAddr. aDevType is 16, the last of 17
// names.
enum : size_t { aNodeType = 1, aNodeID = 8, aIP, aMac, aBuilding, aExtendMode, aNetMask, aGateway, aSerialNo, aDevType };
}  // namespace

void TIPNode::LoadFromNode(const pugi::xml_node& node) {
  TAttrReader a(node, kIPNodeAttrs, std::size(kIPNodeAttrs));
  LoadCommonAttrs(a);
  // Here the file's NodeType holds the unit type and goes to IPNodeType; the inherited NodeType
  // keeps its default of 0.
  IPNodeType = static_cast<uint8_t>(a.IntInRange(aNodeType, 0, 255));
  a.Str(aIP, IP);
  a.Str(aMac, Mac);
  a.Str(aBuilding, Building);
  NodeID = a.Int(aNodeID);
  if (a.Has(aExtendMode))
    ExtendMode = static_cast<uint8_t>(a.IntInRange(aExtendMode, 0, 255));
  else  // files of older versions
    ExtendMode = IPNodeType == ipntGL ? ipemExt_None : ipemExt_32;
  a.StrIfPresent(aNetMask, NetMask);
  a.StrIfPresent(aGateway, Gateway);
  a.StrIfPresent(aSerialNo, Serialno);
  a.StrIfPresent(aDevType, DevType);
  // Resetting first drops any holder and device nodes left from an earlier load; a missing
  // Properties element then leaves a fresh, empty holder.
  Properties.reset();
  CreateProperties();
  if (Properties)
    if (pugi::xml_node props = node.child("Properties")) Properties->LoadFromNode(props);
  // Without a VideoResources element, the existing resources are kept unchanged.
  if (pugi::xml_node vres = node.child("VideoResources")) VideoResources.LoadFromNode(vres);
}

void TIPNode::SaveToNode(pugi::xml_node& node) const {
  Set(node, "ID", ID);
  Set(node, "NodeType", static_cast<int32_t>(IPNodeType));
  Set(node, "Addr", Addr);
  Set(node, "Name", Name);
  Set(node, "Input", Input);
  Set(node, "ViewID", ViewID);
  Set(node, "Brief", Brief);
  Set(node, "Uni_Name", Uni_Name);
  Set(node, "NodeID", NodeID);
  Set(node, "IP", IP);
  Set(node, "Mac", Mac);
  Set(node, "Building", Building);
  Set(node, "ExtendMode", static_cast<int32_t>(ExtendMode));
  Set(node, "NetMask", NetMask);
  Set(node, "Gateway", Gateway);
  Set(node, "SerialNo", Serialno);
  Set(node, "DevType", DevType);
  // A unit without a holder writes no Properties element, while VideoResources is always written.
  if (Properties) {
    pugi::xml_node props = node.append_child("Properties");
    Properties->SaveToNode(props);
  }
  pugi::xml_node vres = node.append_child("VideoResources");
  VideoResources.SaveToNode(vres);
}

int TIPNodeCompare(const TIPNode* a, const TIPNode* b) {
  // Compared rather than subtracted, so values near the int32 limits cannot overflow the result.
  return a->NodeID < b->NodeID ? -1 : a->NodeID > b->NodeID ? 1 : 0;
}

TIPNode* TIPNodes::GetNodeByID(const std::string& id) const {
  return FindFirst([&](const auto& n) { return n.ID == id; });
}

TIPNode* TIPNodes::GetNodeByIP(const std::string& ip) const {
  return FindFirst([&](const auto& n) { return n.IP == ip; });
}

TIPNode* TIPNodes::GetNodeByNodeID(int32_t nodeID) const {
  return FindFirst([&](const auto& n) { return n.NodeID == nodeID; });
}

void TIPNodes::DeleteByID(const std::string& id) {
  if (TIPNode* n = GetNodeByID(id)) Remove(n);
}

TIPNode* TIPNodes::SortAdd(std::unique_ptr<TIPNode> node) {
  const auto& added = *node;
  // Numeric order, unlike the text order used for buildings and device nodes: NodeID 9 sorts
  // before 10.
  return InsertBefore(std::move(node), [&](const auto& x) { return x.NodeID > added.NodeID; });
}

void TIPNodes::RemoveBuildingRef(const std::string& buildingID) {
  // Every unit that points at the building is cleared, not only the first.
  for (auto& n : FItems)
    if (n->Building == buildingID) n->Building.clear();
}

void TIPNodes::LoadFromNode(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    auto n = std::make_unique<TIPNode>();
    n->LoadFromNode(child);
    Add(std::move(n));
  }
}

void TIPNodes::SaveToNode(pugi::xml_node& node) const {
  for (const auto& n : FItems) {
    pugi::xml_node child = node.append_child("IPNode");
    n->SaveToNode(child);
  }
}
