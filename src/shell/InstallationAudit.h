#pragma once
// The installation audit: for each chosen unit, whether it answers, its device
// type and whether the library has a view for it, which of the six tables it
// holds as the project would send them now, which stored parameter and
// property values differ from the device's, and the firmware version the
// view's version item reads.
//
// Threads: Start prepares everything on the caller's thread (the tables' bytes,
// the view's items and the stored values) and starts one worker per unit, at
// most `maxParallel` at a time; the workers only exchange with the device (the
// file transceiver's resource query through the check engine, blocking
// property reads). A unit without a view of its own gets its firmware version
// through the library's view for the type it reports. Tick, on the caller's thread, collects finished workers,
// compares the values and starts waiting units. Every exchange ends by the
// transport's own limits, so an unreachable unit becomes "Offline", never a
// hang. Nothing is written to a device or to the project.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tables/ResourceTable.h"

class TProject;
class TIPNode;
class TFileTransceiver;
class TParamTransceiver;
class TDownloadPlanner;

enum class TAuditVerdict { Unchecked, Synchronized, Differs, NotHeld, NoAnswer, NotGenerated };
enum class TUnitAuditState { Waiting, Running, Offline, InStep, Problem };

constexpr size_t kAuditTableCount = 6;

struct TValueDifference {
  bool Property = false;  // a property (else a parameter)
  int32_t ID = 0;
  std::string Caption;
  std::string ProjectValue;
  std::string DeviceValue;
};

struct TUnitAudit {
  std::string UnitID;
  int32_t NodeID = 0;
  std::string IP, Name;
  TUnitAuditState State = TUnitAuditState::Waiting;
  int Progress = 0;  // 0..100
  bool Online = false;
  std::string DevType;        // as the device reports it
  bool LibraryHasView = false;  // some view of the library serves that device type
  std::string ViewID;         // the unit's own view, "" when none
  std::array<TAuditVerdict, kAuditTableCount> Tables{};
  std::vector<TValueDifference> Differences;
  std::string Firmware;       // the view's version item as read, "" when it has none
  std::string Brief;          // why the unit is offline or what kept values from being compared
};

struct TAuditOptions {
  size_t MaxParallel = 256;  // workers at one time: one per unit, as the download windows run them
  std::string Bind;         // a loopback bind address leaves units outside 127.0.0.0/8 uncontacted
  uint16_t DevAddr = 0xFFFF;  // the unit itself
};

class TInstallationAudit {
public:
  // Project and transceivers outlive the audit; the library runtime must be alive for Start.
  TInstallationAudit(TProject& project, TFileTransceiver& files, TParamTransceiver& params, TAuditOptions options = {});
  ~TInstallationAudit();  // stops and joins the workers
  TInstallationAudit(const TInstallationAudit&) = delete;
  TInstallationAudit& operator=(const TInstallationAudit&) = delete;

  // One row per unit, in the given order; starts the first workers. False when `nodes` is empty.
  bool Start(const std::vector<TIPNode*>& nodes);
  // Collects finished workers and starts waiting ones; true while any unit is not done.
  bool Tick();
  // Tells every worker to stop and waits for them; units not finished stay as they were.
  void Stop();
  bool Busy() const { return FBusy; }
  const std::vector<TUnitAudit>& Units() const { return FUnits; }

  // The six tables in the order of the columns (the all-resources chain).
  static const std::vector<TTableKind>& Tables();

  struct TJob;
  struct TViewPages;
  // The firmware version item of the library's view for a device type.
  struct TVersionItem {
    int32_t ID = 0;
    int Len = 0;
    int32_t DataType = 0;
  };

private:
  void Prepare(TDownloadPlanner& planner, TUnitAudit& unit, TIPNode& node, TJob& job);
  void Collect(TUnitAudit& unit, TJob& job);
  void Launch(size_t index);

  TProject& FProject;
  TFileTransceiver& FFiles;
  TParamTransceiver& FParams;
  TAuditOptions FOptions;
  std::vector<TUnitAudit> FUnits;
  std::vector<std::unique_ptr<TJob>> FJobs;
  std::map<std::string, TVersionItem> FVersionItems;  // by device type, for units without a view
  std::map<std::string, std::unique_ptr<TViewPages>> FPages;  // by view ID
  size_t FNext = 0;  // next unit to launch
  bool FBusy = false;
};

// A unit is in step when it is online, holds all six tables as the project
// would send them, and no compared value differs.
bool UnitInStep(const TUnitAudit& u);
// Every unit online and in step.
bool AllInStep(const std::vector<TUnitAudit>& units);
