#pragma once
// The station and monitor grids without widgets: one row per bus address of
// the unit, ticking a row creates the station at that address, unticking it
// deletes it, the other cells edit the station. Rows the grid writes itself
// (slots, loading, check results shown) are internal writes and never reach
// the model; a row the user posts is committed at once and reported.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataset/DataSet.h"
#include "model/Project.h"

// One entry of a choice list: the value stored in the row, the text shown.
struct TSlotChoice {
  std::string Value;
  std::string Text;
};

// Slot address i: two digits below 100 ("01"), else the number itself ("128").
std::string StationSlotAddress(int i);
// The slot addresses of a grid: four for common and door stations; 32 for
// monitors, 128 when the unit's extend mode is ipemExt_128.
std::vector<std::string> StationSlotAddresses(uint8_t deviceNodeType, uint8_t extendMode);
// "CS", "DS" or "IM".
std::string StationDeviceClass(uint8_t deviceNodeType);
// An empty entry, then the library's views of the class in catalog order.
std::vector<TSlotChoice> DeviceViewChoices(const std::string& deviceClass);
// An empty entry, then the project's guard units in list order: value the
// node ID in decimal, text "007-Name".
std::vector<TSlotChoice> VirtualAddrChoices(const TProject& project);

// Counts nested internal writes of a grid.
class TSlotInternalWrite {
public:
  explicit TSlotInternalWrite(int& depth) : FDepth(depth) { ++FDepth; }
  ~TSlotInternalWrite() { --FDepth; }
  TSlotInternalWrite(const TSlotInternalWrite&) = delete;
  TSlotInternalWrite& operator=(const TSlotInternalWrite&) = delete;

private:
  int& FDepth;
};

class TDeviceTransceiver;
class TUDPCmd;

class TStationConfig {
public:
  using TNodeChange = std::function<void(TBaseDeviceNode& node, TDeviceNodeNotifyEventType kind)>;
  using TTransceiverFactory = std::function<std::unique_ptr<TDeviceTransceiver>()>;

  // dntCS, dntDS or dntIM. Common and door stations get their slots here.
  explicit TStationConfig(uint8_t deviceNodeType);
  ~TStationConfig();
  TStationConfig(const TStationConfig&) = delete;
  TStationConfig& operator=(const TStationConfig&) = delete;

  // Set by the host before SetProject.
  TIPNode* FIPNode = nullptr;
  TDeviceNodes* FNodes = nullptr;  // FCSNodes, FDSNodes or FIMNodes
  TNodeChange FOnNodeChange;

  // Chains the commit after the post hooks already on the data set: call it
  // once, after a grid bound to the data set installed its own.
  void HookDataSet();
  // Loads the stations; monitors first build their slots and the virtual
  // address choices.
  void SetProject(TProject* project);
  // Posts a pending edit or new row.
  void QueryLeave();

  uint8_t NodeType() const { return FNodeType; }
  TProject* Project() const { return FProject; }
  TMyADODataSet& DataSet() { return FData; }
  const std::vector<TSlotChoice>& ViewChoices() const { return FViewChoices; }
  const std::vector<TSlotChoice>& VirtualChoices() const { return FVirtualChoices; }
  // Monitors: the "DS(unicode)" column is shown.
  bool ShowUniName() const { return FNodeType == dntIM && FProject && FProject->EnableUnicode; }
  bool InternalEdit() const { return FInternalEdit > 0; }

  // Moves to the row of an address; false when there is none.
  bool LocateAddr(const std::string& addr);
  // Ticks or unticks the row of an address and posts it as the user would.
  void SetEnabled(const std::string& addr, bool enabled);

  // ---- Check Online ----
  // Makes the transceiver of a run (default: the system's online check port).
  TTransceiverFactory FTransceiverFactory;
  // Posts pending edits and starts a run from the first station; abandons
  // a run in progress. False when there is nothing to check. A transceiver
  // that cannot be opened ends in ErrorMsg.
  bool StartCheck();
  // One timer tick; true when the run has ended (now or before).
  bool CheckTick();
  bool Checking() const { return FChecking; }
  // Ends a run at once (the frame goes).
  void StopCheck();
  // The device address asked for a station: the bus address plus 319 for
  // common and door stations, the address itself for monitors; -1 when the
  // address is not a number or out of range.
  int DeviceAddrOf(const TBaseDeviceNode& node) const;

private:
  void InitConfigRecord();
  void LoadStations();
  void LoadVirtualGL();
  void Commit();
  void CopyRowTo(TBaseDeviceNode& node, bool keepUnchanged);
  void ShowCheckResult(const std::string& addr, int state);
  void FinishCheck();

  uint8_t FNodeType;
  TProject* FProject = nullptr;
  TMyADODataSet FData;
  std::vector<TSlotChoice> FViewChoices;
  std::vector<TSlotChoice> FVirtualChoices;
  int FInternalEdit = 0;

  bool FChecking = false;
  size_t FCheckIndex = 0;
  std::string FCheckAddr;  // address of the station the request is for
  std::unique_ptr<TDeviceTransceiver> FTransceiver;
  std::unique_ptr<TUDPCmd> FRequest;
};
