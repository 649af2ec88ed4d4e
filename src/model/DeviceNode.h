#pragma once
// Stations and monitors on the local bus of an IP node, and the base record
// that IP nodes share with them.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/ObjectList.h"

namespace xmlattr {
class TAttrReader;
}

enum TDeviceNodeType : uint8_t { dntCS = 1, dntDS = 2, dntIM = 3, dntGL = 4 };
enum TDeviceState : uint8_t { dtUnknown = 0, dtOnline = 1, dtOffline = 2 };
enum TDeviceNodeNotifyEventType : uint8_t { dnnetAdd = 0, dnnetUpdate = 1, dnnetDelete = 2 };

class TBaseDeviceNode {
public:
  TBaseDeviceNode() = default;
  TBaseDeviceNode(const TBaseDeviceNode&) = delete;
  TBaseDeviceNode& operator=(const TBaseDeviceNode&) = delete;
  virtual ~TBaseDeviceNode() = default;

  std::string ID;
  std::string Addr;  // bus address, "01".."128"; 8-bit text
  std::string Name;
  std::string Brief;
  TDeviceState State = dtUnknown;  // runtime only, never saved
  std::string ViewID;
  std::string Input;
  uint8_t NodeType = 0;  // TDeviceNodeType; 0 for IP nodes
  std::string Uni_Name;

  virtual void LoadFromNode(const pugi::xml_node& node);
  virtual void SaveToNode(pugi::xml_node& node) const;
  // The attribute names of a DeviceNode element, in the order written; the
  // first eight are common to IP nodes too.
  static const char* const kAttrNames[];
  static const size_t kAttrCount;
  // Reads from a reader over kAttrNames (all but NodeType, which the list reads).
  virtual void LoadFromAttrs(const xmlattr::TAttrReader& attrs);

protected:
  explicit TBaseDeviceNode(uint8_t nodeType) : NodeType(nodeType) {}
  void LoadCommonAttrs(const xmlattr::TAttrReader& attrs);
};

class TCSNode : public TBaseDeviceNode {
public:
  TCSNode() : TBaseDeviceNode(dntCS) {}
};

class TDSNode : public TBaseDeviceNode {
public:
  TDSNode() : TBaseDeviceNode(dntDS) {}
};

class TIMNode : public TBaseDeviceNode {
public:
  TIMNode() : TBaseDeviceNode(dntIM) {}
  std::string VirtualAddr;  // empty, or the decimal NodeID of a guard unit
  void LoadFromAttrs(const xmlattr::TAttrReader& attrs) override;
  void SaveToNode(pugi::xml_node& node) const override;
};

// Device nodes of one kind behind one IP node, ascending by Addr compared as text.
class TDeviceNodes : public TObjectList<TBaseDeviceNode> {
public:
  TBaseDeviceNode* GetNodeByID(const std::string& id) const;
  TBaseDeviceNode* GetNodeByAddr(const std::string& addr) const;
  void DeleteByAddr(const std::string& addr);
  TBaseDeviceNode* SortAdd(std::unique_ptr<TBaseDeviceNode> node);
  // Reads every child with NodeType 1, 2 or 3 as that class, appended in file order.
  void LoadFromNode(const pugi::xml_node& node);
  // Writes one DeviceNode child per node into the given list element.
  void SaveToNode(pugi::xml_node& node) const;
};

// Three-way compare of bus addresses as text.
int TDeviceNodeAddrCompare(const TBaseDeviceNode* a, const TBaseDeviceNode* b);
