#pragma once
// Adding, changing and removing buildings of a project as the building grid
// does it, without widgets: the checks before a row is posted and the model
// work after it.
#include <string>

#include "model/Project.h"

struct TBuildingRow {
  std::string ID, BuildingNo, Name, Brief;
};

// The language key of the first refusal of a row about to be posted
// ("DM_ERR_BuildingNo_Exist", "DM_ERR_BuildingName_Exist"), or empty. Number
// and name are compared exactly (case-sensitive) with every other building.
std::string CheckBuildingRow(const TBuildings& buildings, const TBuildingRow& row);

// A new building from the row, before the first building whose number is greater.
TBuilding& AddBuilding(TProject& project, const TBuildingRow& row);
// The building with the row's ID takes number, name and brief; the list is
// sorted by number again. None when no building has that ID.
TBuilding* UpdateBuilding(TProject& project, const TBuildingRow& row);
// Removes the building and clears every IP node's reference to it; the IP
// nodes stay. Report the deletion to the tree before calling this.
void RemoveBuilding(TProject& project, const std::string& id);
