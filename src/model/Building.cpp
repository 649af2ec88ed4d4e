/*
 * Reads and writes buildings as XML attributes and keeps them in a list that is searched by ID or
 * number. SortAdd places a building by its number, while LoadFromNode appends in file order, so a
 * loaded list keeps the order of the file.
 */
#include "model/Building.h"

#include "model/XmlAttr.h"

using namespace xmlattr;

void TBuilding::LoadFromNode(const pugi::xml_node& node) {
  ID = Str(node, "ID");
  BuildingNo = Str(node, "No");
  Name = Str(node, "Name");
  Brief = Str(node, "Brief");
}

void TBuilding::SaveToNode(pugi::xml_node& node) const {
  Set(node, "ID", ID);
  Set(node, "No", BuildingNo);
  Set(node, "Name", Name);
  Set(node, "Brief", Brief);
}

int TBuildingCompare(const TBuilding* a, const TBuilding* b) { return a->BuildingNo.compare(b->BuildingNo); }

TBuilding* TBuildings::GetByID(const std::string& id) const {
  for (const auto& b : FItems)
    if (b->ID == id) return b.get();
  return nullptr;
}

void TBuildings::DeleteByID(const std::string& id) {
  if (TBuilding* b = GetByID(id)) Remove(b);
}

bool TBuildings::CheckName(const std::string& name, const std::string& id) const {
  // The first building in list order with this name decides: with {ID "7", Name "A"} listed,
  // CheckName("A", "7") is false (the building itself) and CheckName("A", "9") is true.
  for (const auto& b : FItems)
    if (b->Name == name) return b->ID != id;
  return false;
}

bool TBuildings::CheckNo(const std::string& no, const std::string& id) const {
  for (const auto& b : FItems)
    if (b->BuildingNo == no) return b->ID != id;
  return false;
}

TBuilding* TBuildings::SortAdd(std::unique_ptr<TBuilding> building) {
  // Bound before the move, because building is empty once it is handed to InsertBefore. Numbers
  // compare as text, so "10" sorts before "2".
  const auto& added = *building;
  return InsertBefore(std::move(building), [&](const auto& x) { return x.BuildingNo.compare(added.BuildingNo) > 0; });
}

void TBuildings::LoadFromNode(const pugi::xml_node& node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    auto b = std::make_unique<TBuilding>();
    b->LoadFromNode(child);
    Add(std::move(b));
  }
}

void TBuildings::SaveToNode(pugi::xml_node& node) const {
  for (const auto& b : FItems) {
    // Every building is written as a Building element, although loading accepts any element name.
    pugi::xml_node child = node.append_child("Building");
    b->SaveToNode(child);
  }
}
