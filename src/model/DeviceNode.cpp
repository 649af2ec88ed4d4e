/*
 * Loads and saves bus device nodes as XML attributes, reached by their position in kAttrNames
 * through an xmlattr::TAttrReader. TDeviceNodes::LoadFromNode reads NodeType once, picks the class
 * from it and hands the same reader to that class's LoadFromAttrs. The class constructor, not the
 * value in the file, then sets NodeType. TIMNode adds VirtualAddr to both reading and writing.
 */
#include "model/DeviceNode.h"

#include <iterator>

#include "model/XmlAttr.h"

using namespace xmlattr;

namespace {
// Each value is the position of its name in kAttrNames, so the two must change together; the first
// eight positions are shared with the IP node's attribute table.
enum : size_t { aID, aNodeType, aAddr, aName, aInput, aViewID, aBrief, aUni_Name, aVirtualAddr };
}  // namespace

const char* const TBaseDeviceNode::kAttrNames[] = {"ID",     "NodeType", "Addr",     "Name",       "Input",
                                                   "ViewID", "Brief",    "Uni_Name", "VirtualAddr"};
const size_t TBaseDeviceNode::kAttrCount = std::size(TBaseDeviceNode::kAttrNames);

void TBaseDeviceNode::LoadCommonAttrs(const TAttrReader& a) {
  // NodeType is read by the list (or the IP node) that chooses the class.
  a.Str(aID, ID);
  a.StrIfPresent(aAddr, Addr);
  a.Str(aName, Name);
  a.Str(aInput, Input);
  a.StrIfPresent(aViewID, ViewID);
  a.Str(aBrief, Brief);
  a.Str(aUni_Name, Uni_Name);
}

void TBaseDeviceNode::LoadFromAttrs(const TAttrReader& a) { LoadCommonAttrs(a); }

void TBaseDeviceNode::LoadFromNode(const pugi::xml_node& node) {
  LoadFromAttrs(TAttrReader(node, kAttrNames, kAttrCount));
}

void TBaseDeviceNode::SaveToNode(pugi::xml_node& node) const {
  Set(node, "ID", ID);
  // State is left out of the file, and NodeType is written as a number.
  Set(node, "NodeType", static_cast<int32_t>(NodeType));
  Set(node, "Addr", Addr);
  Set(node, "Name", Name);
  Set(node, "Input", Input);
  Set(node, "ViewID", ViewID);
  Set(node, "Brief", Brief);
  Set(node, "Uni_Name", Uni_Name);
}

void TIMNode::LoadFromAttrs(const TAttrReader& a) {
  LoadCommonAttrs(a);
  a.StrIfPresent(aVirtualAddr, VirtualAddr);
}

void TIMNode::SaveToNode(pugi::xml_node& node) const {
  TBaseDeviceNode::SaveToNode(node);
  // Appended after the base attributes, matching the last entry of kAttrNames.
  Set(node, "VirtualAddr", VirtualAddr);
}

int TDeviceNodeAddrCompare(const TBaseDeviceNode* a, const TBaseDeviceNode* b) {
  return a->Addr.compare(b->Addr);
}

TBaseDeviceNode* TDeviceNodes::GetNodeByID(const std::string& id) const {
  return FindFirst([&](const auto& n) { return n.ID == id; });
}

TBaseDeviceNode* TDeviceNodes::GetNodeByAddr(const std::string& addr) const {
  return FindFirst([&](const auto& n) { return n.Addr == addr; });
}

void TDeviceNodes::DeleteByAddr(const std::string& addr) {
  if (TBaseDeviceNode* n = GetNodeByAddr(addr)) Remove(n);
}

TBaseDeviceNode* TDeviceNodes::SortAdd(std::unique_ptr<TBaseDeviceNode> node) {
  const auto& added = *node;
  // Addresses compare as text, so "100" sorts before "20". The reference is taken before node is
  // moved away.
  return InsertBefore(std::move(node), [&](const auto& x) { return x.Addr.compare(added.Addr) > 0; });
}

void TDeviceNodes::LoadFromNode(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    TAttrReader attrs(child, TBaseDeviceNode::kAttrNames, TBaseDeviceNode::kAttrCount);
    // Children without NodeType are skipped silently, and so are type 4 (dntGL) and any unknown
    // number in the switch below.
    if (!attrs.Has(aNodeType)) continue;
    int32_t type = attrs.Int(aNodeType);
    std::unique_ptr<TBaseDeviceNode> dn;
    switch (type) {
      case dntCS: dn = std::make_unique<TCSNode>(); break;
      case dntDS: dn = std::make_unique<TDSNode>(); break;
      case dntIM: dn = std::make_unique<TIMNode>(); break;
      default: continue;  // other kinds are not device nodes
    }
    dn->LoadFromAttrs(attrs);
    Add(std::move(dn));
  }
}

void TDeviceNodes::SaveToNode(pugi::xml_node& node) const {
  for (const auto& n : FItems) {
    pugi::xml_node child = node.append_child("DeviceNode");
    n->SaveToNode(child);
  }
}
