/*
 * Loads, saves and edits an IP node's video resources as XML elements. Each resource reads its
 * attributes in one pass through TAttrReader using the kAttrs slot list, and SaveToNode writes
 * them back in the same order. The list looks resources up by ID or ResID, clears the mapping
 * fields of resources that point to a given node, and inserts in ResID order through SortAdd. A
 * load adds children only while the list holds fewer than kMaxCount items.
 */
#include "model/VideoResource.h"

#include <iterator>

#include "model/Utility.h"
#include "model/XmlAttr.h"

using namespace xmlattr;

namespace {
// The order must match the enum below. It also matches SaveToNode's write order, so a saved file
// hits the reader's next-slot match for every attribute.
const char* const kAttrs[] = {"Enabled", "ID", "ResID", "Name", "ResType", "ResProp", "MapResID", "MapNodeID"};
enum : size_t { aEnabled, aID, aResID, aName, aResType, aResProp, aMapResID, aMapNodeID };

// StrToBoolean's reading ("TRUE" with a-z taken as upper case) without building strings.
bool IsTrueText(const char* v) {
  const char* t = "TRUE";
  // Compares letter by letter with "TRUE" after upper-casing a-z. For example, "True" matches,
  // while "TRUEX" fails because characters remain in v.
  for (; *v && *t; ++v, ++t)
    if ((*v >= 'a' && *v <= 'z' ? *v - 'a' + 'A' : *v) != *t) return false;
  return !*v && !*t;
}
}  // namespace

void TVideoResource::LoadFromNode(const pugi::xml_node& node) {
  TAttrReader a(node, kAttrs, std::size(kAttrs));
  // A missing Enabled reads as false.
  Enabled = a.Has(aEnabled) && IsTrueText(a.Raw(aEnabled));
  a.Str(aID, ID);
  // ResID is required: a missing or non-numeric value throws EConvertError naming the element.
  ResID = a.Int(aResID);
  a.Str(aName, Name);
  // Any value from 0 to 255 is accepted and cast as it is; anything else throws.
  ResType = static_cast<TResType>(a.IntInRange(aResType, 0, 255));
  ResProp = static_cast<TResProp>(a.IntInRange(aResProp, 0, 255));
  a.Str(aMapResID, MapResID);
  a.Str(aMapNodeID, MapNodeID);
}

void TVideoResource::SaveToNode(pugi::xml_node& node) const {
  // Written as "true" or "false" so IsTrueText reads it back.
  Set(node, "Enabled", std::string(Enabled ? "true" : "false"));
  Set(node, "ID", ID);
  Set(node, "ResID", ResID);
  Set(node, "Name", Name);
  Set(node, "ResType", static_cast<int32_t>(ResType));
  Set(node, "ResProp", static_cast<int32_t>(ResProp));
  Set(node, "MapResID", MapResID);
  Set(node, "MapNodeID", MapNodeID);
}

TVideoResource* TVideoResources::FindByID(const std::string& id) const {
  for (const auto& r : FItems)
    if (r->ID == id) return r.get();
  return nullptr;
}

TVideoResource* TVideoResources::FindByResID(int32_t resID) const {
  for (const auto& r : FItems)
    if (r->ResID == resID) return r.get();
  return nullptr;
}

void TVideoResources::DisableByResID(int32_t resID) {
  // Only the first resource with that ResID is changed.
  if (TVideoResource* r = FindByResID(resID)) {
    r->Enabled = false;
    r->ResProp = rpNone;
  }
}

namespace {
// Disables the resource and resets it from a mapped one to rpNone with empty map IDs.
void ClearMapping(TVideoResource& r) {
  r.Enabled = false;
  r.MapNodeID.clear();
  r.MapResID.clear();
  r.ResProp = rpNone;
}
}  // namespace

void TVideoResources::RemoveMapRef(const std::string& nodeID, const std::string& resID) {
  for (size_t i = FItems.size(); i-- > 0;) {
    TVideoResource& r = *FItems[i];
    if (r.MapNodeID == nodeID && r.MapResID == resID) ClearMapping(r);
  }
}

void TVideoResources::RemoveMapIPRef(const std::string& nodeID) {
  for (size_t i = FItems.size(); i-- > 0;) {
    TVideoResource& r = *FItems[i];
    if (r.MapNodeID == nodeID) ClearMapping(r);
  }
}

TVideoResource* TVideoResources::SortAdd(std::unique_ptr<TVideoResource> res) {
  // Moving the unique_ptr keeps the same object, so this reference stays valid inside the
  // predicate.
  const auto& added = *res;
  return InsertBefore(std::move(res), [&](const auto& x) { return x.ResID > added.ResID; });
}

void TVideoResources::LoadFromNode(const pugi::xml_node& node) {
  // The limit counts items already in the list as well as those read now.
  for (pugi::xml_node child = node.first_child(); child && FItems.size() < kMaxCount;
       child = child.next_sibling()) {
    // Comments and text between elements are skipped; every element child is read as a resource,
    // whatever its name.
    if (child.type() != pugi::node_element) continue;
    auto r = std::make_unique<TVideoResource>();
    r->LoadFromNode(child);
    Add(std::move(r));
  }
}

void TVideoResources::SaveToNode(pugi::xml_node& node) const {
  for (const auto& r : FItems) {
    // Each resource gets its own child element appended after any existing children.
    pugi::xml_node child = node.append_child("VideoResource");
    r->SaveToNode(child);
  }
}
