#pragma once
// Networked units of the installation and their per-type holders of device-node lists.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/DeviceNode.h"
#include "model/ObjectList.h"
#include "model/VideoResource.h"

enum TIPNodeType : uint8_t {
  ipntNone = 0,
  ipntGL = 1,
  ipntCS = 2,
  ipntDSandIM = 3,
  ipntDS = 4,
  IpntIM = 5
};

enum TIPNodeExtendMode : uint8_t { ipemExt_None = 0, ipemExt_32 = 1, ipemExt_128 = 2 };

// Per-type holder of device-node lists.
class TIPNodeProperties {
public:
  virtual ~TIPNodeProperties() = default;
  // Reads the holder's list elements from the Properties element (each by name, first match).
  virtual void LoadFromNode(const pugi::xml_node& node) = 0;
  // Appends the holder's list elements to the Properties element.
  virtual void SaveToNode(pugi::xml_node& node) const = 0;
};

class TIPNode_GLProperties : public TIPNodeProperties {
public:
  void LoadFromNode(const pugi::xml_node&) override {}
  void SaveToNode(pugi::xml_node&) const override {}
};

class TIPNode_CSProperties : public TIPNodeProperties {
public:
  TDeviceNodes FCSNodes;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TIPNode_DSProperties : public TIPNodeProperties {
public:
  TDeviceNodes FDSNodes;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TIPNode_DSIMProperties : public TIPNodeProperties {
public:
  TDeviceNodes FDSNodes;
  TDeviceNodes FIMNodes;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TIPNode_IMProperties : public TIPNodeProperties {
public:
  TDeviceNodes FIMNodes;
  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

class TIPNode : public TBaseDeviceNode {
public:
  TIPNode() = default;

  uint8_t IPNodeType = ipntNone;  // TIPNodeType; a file may hold a number outside 0..5
  std::string IP;
  std::string Mac;
  std::string Building;  // ID of the building, or empty
  std::unique_ptr<TIPNodeProperties> Properties;  // matches IPNodeType; none for ipntNone
  TVideoResources VideoResources;
  int32_t NodeID = 0;  // "GATEWAY_SN"
  uint8_t ExtendMode = ipemExt_None;  // TIPNodeExtendMode
  std::string DevType;
  std::string Serialno;
  std::string NetMask;
  std::string Gateway;

  // Changing the type frees the old holder with all its device nodes.
  void SetIPNodeType(uint8_t type);
  // The holder for a type, or none (ipntNone and numbers outside 0..5).
  static std::unique_ptr<TIPNodeProperties> GetPropertiesClass(uint8_t type);
  void CreateProperties();

  // The device-node lists this unit's type holds; nullptr for the others.
  TDeviceNodes* CSNodes() const;
  TDeviceNodes* DSNodes() const;
  TDeviceNodes* IMNodes() const;

  void LoadFromNode(const pugi::xml_node& node) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

// The project's units, ascending by NodeID.
class TIPNodes : public TObjectList<TIPNode> {
public:
  TIPNode* GetNodeByID(const std::string& id) const;
  TIPNode* GetNodeByIP(const std::string& ip) const;
  TIPNode* GetNodeByNodeID(int32_t nodeID) const;
  void DeleteByID(const std::string& id);
  TIPNode* SortAdd(std::unique_ptr<TIPNode> node);
  void RemoveBuildingRef(const std::string& buildingID);
  // Every child element is read as an IP node, appended in file order.
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

// Three-way compare by NodeID.
int TIPNodeCompare(const TIPNode* a, const TIPNode* b);
