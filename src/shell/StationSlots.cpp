/*
 * Backs the station and monitor grids with a data set whose rows are fixed slots, one per bus
 * address, and keeps it in step with a TDeviceNodes list. The constructor builds the fields and,
 * for common and door stations, the slots. SetProject rebuilds slots when needed and copies
 * existing stations onto their slots under an internal-write guard, so those posts never reach
 * Commit. A post made outside that guard runs Commit, which adds, updates or deletes the station
 * at the row's address and reports it through FOnNodeChange. The online check is timer-driven:
 * StartCheck opens a transceiver, and each CheckTick either sends one asynchronous request or
 * polls its reply, and ShowCheckResult writes the state cell.
 */
#include "shell/StationSlots.h"

#include <charconv>
#include <optional>

#include "i18n/Messages.h"
#include "i18n/Lang.h"
#include "library/LibRuntime.h"
#include "library/ViewManager.h"
#include "model/Utility.h"
#include "net/DeviceTransceiver.h"
#include "net/UDPCmd.h"

namespace {

constexpr int kCSDSSlots = 4;
constexpr int kIMSlots = 32;
constexpr int kIMSlotsExt128 = 128;

// Only an entire non-negative decimal yields a value: "", "7x" and "-1" give none.
std::optional<int> DecimalAddr(const std::string& a) {
  int v = 0;
  auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
  if (a.empty() || ec != std::errc() || end != a.data() + a.size() || v < 0) return std::nullopt;
  return v;
}

}  // namespace

std::string StationSlotAddress(int i) { return AnsiStr_z(i, 2); }

std::vector<std::string> StationSlotAddresses(uint8_t deviceNodeType, uint8_t extendMode) {
  // A monitor grid of a unit in ipemExt_128 mode gets 128 slots, "01" to "128"; any type other
  // than dntIM gets four.
  int n = deviceNodeType != dntIM ? kCSDSSlots : extendMode == ipemExt_128 ? kIMSlotsExt128 : kIMSlots;
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(StationSlotAddress(i));
  return out;
}

std::string StationDeviceClass(uint8_t deviceNodeType) {
  // Any type other than dntCS and dntDS maps to "IM".
  return deviceNodeType == dntCS ? "CS" : deviceNodeType == dntDS ? "DS" : "IM";
}

std::vector<TSlotChoice> DeviceViewChoices(const std::string& deviceClass) {
  // The empty first entry lets a row carry no view.
  std::vector<TSlotChoice> out{{"", ""}};
  try {
    for (TViewFile* v : ViewLib().GetViewListByClass(deviceClass)) out.push_back({v->FViewID, v->DisplayText()});
  } catch (const std::logic_error&) {
    // No device library loaded: only the empty entry.
  }
  return out;
}

std::vector<TSlotChoice> VirtualAddrChoices(const TProject& project) {
  std::vector<TSlotChoice> out{{"", ""}};
  for (const auto& n : project.IPNodes)
    if (n->IPNodeType == ipntGL) out.push_back({std::to_string(n->NodeID), AnsiStr_z(n->NodeID, 3) + "-" + n->Name});
  return out;
}

// ---- the grid ------------------------------------------------------------------

TStationConfig::TStationConfig(uint8_t deviceNodeType) : FNodeType(deviceNodeType) {
  auto& enabled = FData.AddBooleanField("Enabled");
  enabled.CustomDisplayTrue = "Yes";
  enabled.CustomDisplayFalse = "No";
  // Address is read-only because Commit and LocateAddr find a row's station by this text.
  FData.AddStringField("Address", 15).ReadOnly = true;
  FData.AddStringField("Name", 100);
  if (FNodeType == dntIM) FData.AddStringField("Uni_Name", 100);
  FData.AddStringField("ViewID", 32);
  FData.AddStringField("Input", 10);
  auto& state = FData.AddIntegerField("State");  // empty until checked
  state.ReadOnly = true;
  state.ZeroHide = false;
  if (FNodeType == dntIM) FData.AddStringField("VirtualAddr", 20);
  FData.AddStringField("Brief", 200);
  // The commit hook is installed before CreateDataSet, so the slot rows appended next already pass
  // through it; InitConfigRecord and LoadStations hold the internal-write guard to keep them out
  // of the model.
  HookDataSet();
  FData.CreateDataSet();
  FViewChoices = DeviceViewChoices(StationDeviceClass(FNodeType));
  // Monitor slots wait for SetProject because their count is read from FIPNode's extend mode.
  if (FNodeType != dntIM) InitConfigRecord();
}

TStationConfig::~TStationConfig() { StopCheck(); }

void TStationConfig::HookDataSet() {
  // The previous AfterPost handler is captured by value and run first, so a handler the grid
  // installed earlier keeps working.
  FData.AfterPost = [this, before = FData.AfterPost](TMyADODataSet& d) {
    if (before) before(d);
    if (!InternalEdit()) Commit();
  };
}

void TStationConfig::InitConfigRecord() {
  TSlotInternalWrite internal(FInternalEdit);
  FData.DisableControls();
  // Closing and recreating the data set drops every slot before the new ones are appended, so a
  // second project does not duplicate rows.
  if (FData.GetRecordCount() > 0) {  // a second project: the slots anew
    FData.Close();
    FData.CreateDataSet();
  }
  // Without an IP node the extend mode counts as ipemExt_None, which gives a monitor grid 32
  // slots.
  for (const std::string& a : StationSlotAddresses(FNodeType, FIPNode ? FIPNode->ExtendMode : uint8_t{ipemExt_None})) {
    FData.Append();
    // Each slot starts unticked, with its address as both name and input; a station loaded later
    // overwrites these cells.
    FData.FieldByName("Enabled").SetAsBoolean(false);
    FData.FieldByName("Address").SetAsString(a);
    FData.FieldByName("Name").SetAsString(a);
    FData.FieldByName("Input").SetAsString(a);
    FData.Post();
  }
  FData.First();
  FData.EnableControls();
}

void TStationConfig::SetProject(TProject* project) {
  // again is true when a project was set before; on the first call common and door grids keep the
  // slots the constructor made.
  const bool again = FProject != nullptr;
  FProject = project;
  if (FNodeType == dntIM) LoadVirtualGL();
  // Monitors rebuild on every call because their slot count comes from FIPNode's extend mode at
  // that moment.
  if (FNodeType == dntIM || again) InitConfigRecord();
  LoadStations();
}

void TStationConfig::LoadVirtualGL() {
  FVirtualChoices = FProject ? VirtualAddrChoices(*FProject) : std::vector<TSlotChoice>{{"", ""}};
}

void TStationConfig::LoadStations() {
  if (!FNodes) return;
  TSlotInternalWrite internal(FInternalEdit);
  FData.DisableControls();
  for (const auto& n : *FNodes) {
    if (!LocateAddr(n->Addr)) continue;  // no slot: stays in the model, not shown
    FData.Edit();
    FData.FieldByName("Enabled").SetAsBoolean(true);
    FData.FieldByName("Name").SetAsString(n->Name);
    FData.FieldByName("Brief").SetAsString(n->Brief);
    FData.FieldByName("Input").SetAsString(n->Input);
    FData.FieldByName("ViewID").SetAsString(n->ViewID);
    if (FNodeType == dntIM) {
      // The cast relies on a monitor grid's FNodes holding TIMNode objects.
      FData.FieldByName("VirtualAddr").SetAsString(static_cast<TIMNode&>(*n).VirtualAddr);
      FData.FieldByName("Uni_Name").SetAsString(n->Uni_Name);
    }
    FData.Post();
  }
  FData.First();
  FData.EnableControls();
}

void TStationConfig::QueryLeave() {
  if (FData.State() == TDataSetState::dsEdit || FData.State() == TDataSetState::dsInsert) FData.Post();
}

bool TStationConfig::LocateAddr(const std::string& addr) {
  // Exact text: the grid's own addresses are never trimmed.
  for (int r = 0; r < FData.GetRecordCount(); ++r) {
    // Reads the stored value by row index rather than moving the cursor, so only a match changes
    // the current record; SetRecNo counts from 1, hence r + 1.
    const auto* a = std::get_if<std::string>(&FData.ViewValue(r, FData.FieldByName("Address").Index()));
    if (a && *a == addr) {
      FData.CheckBrowseMode();
      FData.SetRecNo(r + 1);
      return true;
    }
  }
  return false;
}

void TStationConfig::SetEnabled(const std::string& addr, bool enabled) {
  if (!LocateAddr(addr)) return;
  FData.Edit();
  FData.FieldByName("Enabled").SetAsBoolean(enabled);
  // This post runs outside any internal-write guard, so it commits like a user edit.
  FData.Post();
}

// A cell the user left alone keeps the model's text even where the grid
// cell could not hold all of it (width, trailing blanks).
void TStationConfig::CopyRowTo(TBaseDeviceNode& node, bool keepUnchanged) {
  auto take = [&](const char* field, std::string& target) {
    TField& f = FData.FieldByName(field);
    std::string cell = f.AsString();
    // keepUnchanged is false for a new station, so every cell is copied; for an existing one, a
    // cell equal to the model text after a parse-and-format round trip counts as untouched.
    if (keepUnchanged && f.FormatText(f.ParseText(target)) == cell) return;
    target = cell;
  };
  take("Name", node.Name);
  take("Brief", node.Brief);
  take("Input", node.Input);
  take("ViewID", node.ViewID);
  if (FNodeType == dntIM) {
    take("VirtualAddr", static_cast<TIMNode&>(node).VirtualAddr);
    take("Uni_Name", node.Uni_Name);
  }
}

void TStationConfig::Commit() {
  if (!FNodes) return;
  const std::string addr = FData.FieldByName("Address").AsString();
  // The station is found by the row's Address text, so the slot address string has to equal the
  // stored Addr exactly.
  TBaseDeviceNode* node = FNodes->GetNodeByAddr(addr);
  if (FData.FieldByName("Enabled").AsBoolean()) {
    if (node) {
      // An existing station takes only the changed cells and is reported as an update.
      CopyRowTo(*node, true);
      if (FOnNodeChange) FOnNodeChange(*node, dnnetUpdate);
      return;
    }
    std::unique_ptr<TBaseDeviceNode> fresh;
    if (FNodeType == dntCS) fresh = std::make_unique<TCSNode>();
    else if (FNodeType == dntDS) fresh = std::make_unique<TDSNode>();
    else fresh = std::make_unique<TIMNode>();
    // A new station gets a fresh GUID and the slot's address; SortAdd inserts it and returns the
    // pointer the list now holds, which is what the add report receives.
    fresh->ID = GetGUIDStr();
    fresh->Addr = addr;
    CopyRowTo(*fresh, false);
    TBaseDeviceNode* added = FNodes->SortAdd(std::move(fresh));
    if (FOnNodeChange) FOnNodeChange(*added, dnnetAdd);
  } else if (node) {
    // The tree still reads the station while it handles the report.
    if (FOnNodeChange) FOnNodeChange(*node, dnnetDelete);
    FNodes->DeleteByAddr(addr);
  }
}

// ---- Check Online ----------------------------------------------------------------

int TStationConfig::DeviceAddrOf(const TBaseDeviceNode& node) const {
  auto n = DecimalAddr(node.Addr);
  if (!n) return -1;
  // Worked example: Addr "03" gives 322 on a CS or DS grid and 3 on a monitor grid; a sum above
  // 0xFFFF gives -1.
  int a = FNodeType == dntIM ? *n : *n + 319;
  return a <= 0xFFFF ? a : -1;
}

bool TStationConfig::StartCheck() {
  QueryLeave();
  // Dropping the request and clearing FChecking before the checks below means a start that ends
  // early leaves no run behind.
  FRequest.reset();  // a run in progress starts over
  FChecking = false;
  // With no stations or no unit there is nothing to ask; FinishCheck also closes a transceiver
  // kept from an earlier run.
  if (!FNodes || FNodes->empty() || !FIPNode) {
    FinishCheck();
    return false;
  }
  if (!FTransceiver) {
    // A factory set by the host takes precedence over the default transceiver; the transceiver is
    // kept across ticks until FinishCheck closes it.
    auto t = FTransceiverFactory ? FTransceiverFactory() : std::make_unique<TDeviceTransceiver>();
    if (!t || !t->Open()) {
      FinishCheck();
      ErrorMsg(LangStr("DM_ERR_CANT_OPEN_UDP_PORT"));
    }
    FTransceiver = std::move(t);
  }
  FCheckIndex = 0;
  FChecking = true;
  return true;
}

bool TStationConfig::CheckTick() {
  // A tick with no run reports that the run has ended.
  if (!FChecking) return true;
  // The list is read again on each tick, so the index is compared against its current size.
  if (!FNodes || FCheckIndex >= FNodes->size()) {
    FinishCheck();
    return true;
  }
  // Each station takes two phases: one tick sends the request and stores it in FRequest, then
  // later ticks poll it until a status other than crsNone arrives.
  if (!FRequest) {
    const TBaseDeviceNode& node = *(*FNodes)[FCheckIndex];
    FCheckAddr = node.Addr;
    int devAddr = DeviceAddrOf(node);
    if (devAddr < 0 || !FTransceiver->ASynCheckDevOnline(FIPNode->IP, static_cast<uint16_t>(devAddr), FRequest)) {
      // Cannot be asked (an address that is no number) or the request did not leave.
      FRequest.reset();
      // A non-numeric address is passed over without showing a state; a request that did not leave
      // is shown as offline.
      if (devAddr >= 0) ShowCheckResult(FCheckAddr, dtOffline);
      ++FCheckIndex;
    }
  } else {
    bool online = false;
    TCmdReturnStatus s = FTransceiver->CheckOnlineRet(*FRequest, online);
    // crsNone means no reply yet, so the run stays on this station.
    if (s == crsNone) return false;
    FRequest.reset();
    // Online is shown only when the command succeeded and the device reported itself online; any
    // other status shows offline.
    ShowCheckResult(FCheckAddr, s == crsExecSucc && online ? dtOnline : dtOffline);
    ++FCheckIndex;
  }
  // Ending on the tick that finishes the last station spares one more tick.
  if (FNodes && FCheckIndex >= FNodes->size()) {
    FinishCheck();
    return true;
  }
  return false;
}

void TStationConfig::ShowCheckResult(const std::string& addr, int state) {
  if (FData.State() == TDataSetState::dsEdit || FData.State() == TDataSetState::dsInsert) {
    // The user is editing a row: the state goes into its row without posting that one.
    FData.WriteStoredRow(FData.FindRow("Address", addr), [&] { FData.FieldByName("State").SetAsInteger(state); });
    return;
  }
  // The bookmark returns the cursor to the user's row after LocateAddr moved it, as long as that
  // row is still valid.
  TBookmark keep = FData.GetBookmark();
  if (!LocateAddr(addr)) return;
  // Posted as a user edit: the station takes the row again and is reported.
  FData.Edit();
  FData.FieldByName("State").SetAsInteger(state);
  FData.Post();
  if (FData.BookmarkValid(keep)) FData.GotoBookmark(keep);
}

void TStationConfig::StopCheck() {
  FRequest.reset();
  FinishCheck();
}

// Closes and drops the transceiver, so the next StartCheck opens a new one.
void TStationConfig::FinishCheck() {
  FChecking = false;
  FRequest.reset();
  if (FTransceiver) FTransceiver->Close();
  FTransceiver.reset();
}
