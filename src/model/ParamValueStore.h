#pragma once
// Property and parameter values stored per device in the project.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/ObjectList.h"

class TStoreValue {
public:
  int32_t ID = 0;
  std::string Value;
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

// In order of first storing; an ID occurs at most once.
class TStoreValues : public TObjectList<TStoreValue> {
public:
  void SetValueByID(int32_t id, const std::string& value);
  std::string GetValueByID(int32_t id) const;
  TStoreValue* FindByID(int32_t id) const;
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

class TDeviceValueStore {
public:
  TStoreValues PropertyValues;
  TStoreValues ParamValues;
  std::string DeviceID;
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

class TValueStoreManager : public TObjectList<TDeviceValueStore> {
public:
  TDeviceValueStore* GetByID(const std::string& deviceID) const;
  TDeviceValueStore* CreateNew(const std::string& deviceID);
  void RemoveByID(const std::string& deviceID);
  // Replaces the list with the stores of the element.
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};
