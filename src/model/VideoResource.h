#pragma once
// Video sources of an IP node: private, public, or mapped to another unit's resource.
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "model/ObjectList.h"

enum TResType : uint8_t { rtNone = 0, rtCS = 1, rtDS = 2, rtCAM = 3, rtQSW = 4 };
enum TResProp : uint8_t { rpNone = 0, rpPrivate = 1, rpPublic = 2, rpMap = 3 };

class TVideoResource {
public:
  std::string Name;
  TResProp ResProp = rpNone;
  int32_t ResID = 0;
  std::string ID;
  std::string MapResID;   // ID of the resource this one stands for
  std::string MapNodeID;  // ID of the IP node that owns it
  TResType ResType = rtNone;
  bool Enabled = false;

  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};

// One unit's resources, ascending by ResID; at most kMaxCount are read from a file.
class TVideoResources : public TObjectList<TVideoResource> {
public:
  static constexpr size_t kMaxCount = 24;

  TVideoResource* FindByID(const std::string& id) const;
  TVideoResource* FindByResID(int32_t resID) const;
  void DisableByResID(int32_t resID);
  void RemoveMapRef(const std::string& nodeID, const std::string& resID);
  void RemoveMapIPRef(const std::string& nodeID);
  TVideoResource* SortAdd(std::unique_ptr<TVideoResource> res);
  void LoadFromNode(const pugi::xml_node& node);
  void SaveToNode(pugi::xml_node& node) const;
};
