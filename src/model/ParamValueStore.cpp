/*
 * Reads and writes per-device stored values as XML. TValueStoreManager holds one TDeviceValueStore
 * per device, and each store holds two TStoreValues lists of ID/value pairs, one for properties
 * and one for parameters. Loading and saving descend the same way, from manager to store to list
 * to value, and each level writes its own child elements.
 */
#include "model/ParamValueStore.h"

#include "model/XmlAttr.h"

using namespace xmlattr;

void TStoreValue::LoadFromNode(const pugi::xml_node& node) {
  ID = Int(node, "ID");
  Value = Str(node, "Value");
}

void TStoreValue::SaveToNode(pugi::xml_node& node) const {
  Set(node, "ID", ID);
  Set(node, "Value", Value);
}

TStoreValue* TStoreValues::FindByID(int32_t id) const {
  for (const auto& v : FItems)
    if (v->ID == id) return v.get();
  return nullptr;
}

// Overwrites the value of the first item with this ID, or else appends a new item, so IDs set here
// occur once and new ones keep their order of first storing.
void TStoreValues::SetValueByID(int32_t id, const std::string& value) {
  if (TStoreValue* v = FindByID(id)) {
    v->Value = value;
    return;
  }
  auto v = std::make_unique<TStoreValue>();
  v->ID = id;
  v->Value = value;
  Add(std::move(v));
}

// An unknown ID and an ID stored with an empty value both give an empty string.
std::string TStoreValues::GetValueByID(int32_t id) const {
  const TStoreValue* v = FindByID(id);
  return v ? v->Value : std::string();
}

// Appends to the items already held. Every element child is read as a value whatever its name, and
// text or comment nodes are skipped.
void TStoreValues::LoadFromNode(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    auto v = std::make_unique<TStoreValue>();
    v->LoadFromNode(child);
    Add(std::move(v));
  }
}

void TStoreValues::SaveToNode(pugi::xml_node& node) const {
  for (const auto& v : FItems) {
    pugi::xml_node child = node.append_child("StoreValue");
    v->SaveToNode(child);
  }
}

// A missing Prop or Param child leaves that list as it was. SaveToNode always writes both, even
// when they are empty.
void TDeviceValueStore::LoadFromNode(const pugi::xml_node& node) {
  DeviceID = Str(node, "DeviceID");
  if (pugi::xml_node prop = node.child("Prop")) PropertyValues.LoadFromNode(prop);
  if (pugi::xml_node param = node.child("Param")) ParamValues.LoadFromNode(param);
}

void TDeviceValueStore::SaveToNode(pugi::xml_node& node) const {
  Set(node, "DeviceID", DeviceID);
  pugi::xml_node prop = node.append_child("Prop");
  PropertyValues.SaveToNode(prop);
  pugi::xml_node param = node.append_child("Param");
  ParamValues.SaveToNode(param);
}

// Linear search that returns the first store with this device ID, or null.
TDeviceValueStore* TValueStoreManager::GetByID(const std::string& deviceID) const {
  for (const auto& s : FItems)
    if (s->DeviceID == deviceID) return s.get();
  return nullptr;
}

TDeviceValueStore* TValueStoreManager::CreateNew(const std::string& deviceID) {
  auto s = std::make_unique<TDeviceValueStore>();
  s->DeviceID = deviceID;
  return Add(std::move(s));
}

void TValueStoreManager::RemoveByID(const std::string& deviceID) {
  // Does nothing when no store has this ID.
  if (TDeviceValueStore* s = GetByID(deviceID)) Remove(s);
}

void TValueStoreManager::LoadFromNode(const pugi::xml_node& node) {
  Clear();
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    auto s = std::make_unique<TDeviceValueStore>();
    s->LoadFromNode(child);
    Add(std::move(s));
  }
}

void TValueStoreManager::SaveToNode(pugi::xml_node& node) const {
  for (const auto& s : FItems) {
    pugi::xml_node child = node.append_child("DeviceValue");
    s->SaveToNode(child);
  }
}
