/*
 * Validates and applies building rows to the project's building list. CheckBuildingRow runs before
 * a row is posted, AddBuilding and UpdateBuilding keep the list ordered by building number, and
 * RemoveBuilding drops a building together with every IP node reference to it.
 */
#include "shell/BuildingEdit.h"

#include <memory>

std::string CheckBuildingRow(const TBuildings& buildings, const TBuildingRow& row) {
  // Buildings whose ID equals the row's are skipped, so an edited row is never refused for keeping
  // its own number or name.
  auto usedByOther = [&](auto same) {
    for (const auto& b : buildings)
      if (b->ID != row.ID && same(*b)) return true;
    return false;
  };
  // The number is checked before the name, so a row that clashes on both reports only the number
  // key.
  if (usedByOther([&](const TBuilding& b) { return b.BuildingNo == row.BuildingNo; })) return "DM_ERR_BuildingNo_Exist";
  if (usedByOther([&](const TBuilding& b) { return b.Name == row.Name; })) return "DM_ERR_BuildingName_Exist";
  return {};
}

TBuilding& AddBuilding(TProject& project, const TBuildingRow& row) {
  auto b = std::make_unique<TBuilding>();
  b->ID = row.ID;
  b->BuildingNo = row.BuildingNo;
  b->Name = row.Name;
  b->Brief = row.Brief;
  // The returned reference is to the building now owned by the list, not to the moved-from
  // pointer.
  return *project.Buildings.SortAdd(std::move(b));
}

TBuilding* UpdateBuilding(TProject& project, const TBuildingRow& row) {
  TBuilding* b = project.Buildings.GetByID(row.ID);
  if (!b) return nullptr;
  b->BuildingNo = row.BuildingNo;
  b->Name = row.Name;
  b->Brief = row.Brief;
  // The number may have changed, so the list is ordered again.
  project.Buildings.Sort(TBuildingCompare);
  return b;
}

void RemoveBuilding(TProject& project, const std::string& id) {
  project.Buildings.DeleteByID(id);
  project.IPNodes.RemoveBuildingRef(id);
}
