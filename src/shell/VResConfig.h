#pragma once
// The video-resource grid of an IP node without widgets: 24 fixed slots (door
// station video, cameras, video switch inputs), each private, public or mapped
// to another unit's public resource. Rows the grid writes itself are internal
// writes; a row the user posts goes into the model at once and is reported.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "model/Project.h"

enum TVResNotifyEventType : uint8_t { vnetAdd = 0, vnetUpdate = 1, vnetDelete = 2 };

struct TVResSlot {
  int32_t ResID;
  std::string Name;
  TResType ResType;
};
// Slots 1-4 "VRES_DS1".., 5-20 "VRES_CAM1".., 21-24 "VRES_QSW1"...
const std::vector<TVResSlot>& VResSlots();

// Name of the IP node with that ID; empty when there is none.
std::string GetIPNodeName(const TProject& project, const std::string& ipNodeID);
// Name of that node's resource with that ID; empty when either is missing.
std::string GetVResName(const TProject& project, const std::string& ipNodeID, const std::string& vresID);

// One row of the mapping selection: a public resource of some unit.
struct TPublicVRes {
  int32_t NodeID = 0;
  std::string IP;
  std::string NodeName;
  int32_t ResID = 0;
  std::string ResName;
  int ResType = 0;
  std::string IPNodeID;  // hidden
  std::string VResID;    // hidden
};
// Every resource whose property is Public, units and resources in list order;
// the Enabled flag is not looked at.
std::vector<TPublicVRes> PublicVResList(const TProject& project);

// What the selection gives back for a slot; all empty when nothing was focused.
struct TVResSelection {
  std::string VResID, VResName, IPNodeID, IPNodeName;
};

class TVResConfig {
public:
  using TResChange = std::function<void(TVideoResource& res, TVResNotifyEventType kind)>;

  // Builds the 24 slots.
  TVResConfig();
  TVResConfig(const TVResConfig&) = delete;
  TVResConfig& operator=(const TVResConfig&) = delete;

  // Set by the host before SetProject.
  TIPNode* FIPNode = nullptr;
  TVideoResources* FVideoResources = nullptr;
  TResChange FOnResChange;

  // Chains the property rule and the commit after the post hooks already on
  // the data set: call it once, after a grid bound to the data set installed its own.
  void HookDataSet();
  // LoadVRes: the unit's default resources the first time, else its rows.
  void SetProject(TProject* project);
  void QueryLeave();
  // Shows the model's resources again (another page changed them).
  void ReloadRows();

  TProject* Project() const { return FProject; }
  TMyADODataSet& DataSet() { return FData; }
  bool InternalEdit() const { return FInternalEdit > 0; }

  bool LocateResID(int32_t resID);
  // The mapping buttons on the current row: clear (button 0) and the result
  // of the selection window (button 1, after OK).
  void ClearMap();
  void SetMap(const TVResSelection& sel);

private:
  void ApplyPropRule();
  void LoadVRes();
  void SaveDefault();
  void SetStationDefaults(const TDeviceNodes* stations);
  void LoadRows(const std::function<bool(int32_t)>& which);
  void Commit();
  void EditRow();

  TProject* FProject = nullptr;
  TMyADODataSet FData;
  int FInternalEdit = 0;
};
