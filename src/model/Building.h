#pragma once
// Buildings, and the two placeholder collections of the project (name list, IP table).
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/ObjectList.h"

class TBuilding {
public:
  std::string BuildingNo;
  std::string Name;
  std::string ID;
  std::string Brief;

  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

// Ascending by BuildingNo compared as text, case-sensitively.
class TBuildings : public TObjectList<TBuilding> {
public:
  TBuilding* GetByID(const std::string& id) const;
  void DeleteByID(const std::string& id);
  // True when another building (different ID) already has this name / number.
  bool CheckName(const std::string& name, const std::string& id) const;
  bool CheckNo(const std::string& no, const std::string& id) const;
  TBuilding* SortAdd(std::unique_ptr<TBuilding> building);
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

int TBuildingCompare(const TBuilding* a, const TBuilding* b);

// Placeholder: the project's name list carries no data.
class TNameItem {};

class TNameList : public TObjectList<TNameItem> {
public:
  void LoadFromNode(const pugi::xml_node&) {}
  void SaveToNode(pugi::xml_node&) const {}
};

// Placeholder: never filled, never written.
class TIPTableItem {
public:
  std::string Input;
  std::string IP;
};

class TIPTable : public TObjectList<TIPTableItem> {
public:
  TIPTableItem* GetItemByIP(const std::string&) const { return nullptr; }
  bool LoadFromFile(const std::string&) { return true; }
  bool SaveToFile(const std::string&) const { return true; }
};
