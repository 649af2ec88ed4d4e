#pragma once
// What the firmware upgrade window shows and does, without widgets: one row per
// IP node being upgraded, the upgrades on the program-wide firmware manager's
// workers, the window's pair of transceivers shared by all of them, and the
// Add / Remove / Clear rules. The window's timer calls Tick every 200 ms.
//
// The list outlives a closed window while its upgrades still run (the window is
// only hidden), so reopening it shows them again; destroying the list stops
// whatever of its upgrades still runs.
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engines/FirmwarePackage.h"

class TFileTransceiver;
class TParamTransceiver;
class TParamDevTypeReader;
class TIPNode;
class TFirmDownloadThread;

struct TFirmRow {
  int NodeID = 0;
  std::string IP;
  std::string Name;
  std::string ID;  // the IP node's ID, the key of its upgrade
  int Sync = 3;    // TSyncValue: 3 in progress, 4 installing, 5 stopping, 1 done, 2 failed
  int Progress = 0;
  std::string Brief;
  int LastState = -1;  // the engine state last shown
  std::string Package;         // what the upgrade installs, for Retry failed
  TFirmwarePackageInfo Info{};
  bool RemoveWhenStopped = false;  // removed or cleared while stopping: goes once its worker has ended
  bool Waiting = false;            // of a staged rollout, not started yet
};

enum TFirmAddResult { farAdded, farDuplicate, farFailed };

class TFirmUpgradeList {
public:
  TFirmUpgradeList();
  ~TFirmUpgradeList();
  TFirmUpgradeList(const TFirmUpgradeList&) = delete;
  TFirmUpgradeList& operator=(const TFirmUpgradeList&) = delete;

  // Opens both transceivers if not yet open; false when either cannot be opened.
  bool Open();
  // Appends a row for `node` and starts its upgrade with `package` at once.
  // A node that already has a row is skipped (farDuplicate). A package that can
  // no longer be read, or a unit a loopback rehearsal must not contact, gives a
  // failed row without a worker (farFailed).
  TFirmAddResult Add(const TIPNode& node, const std::string& package, const TFirmwarePackageInfo& info);
  // Adds rows for `nodes` (those without a row) as one staged rollout: with
  // `skipCurrent` each unit is asked its version first, in the background,
  // and one already at the package's version ends done, saying it was
  // skipped; then the first `pilots` of the rest start alone and the others
  // once every pilot has ended. Waiting rows say what they wait for.
  void AddStaged(const std::vector<TIPNode*>& nodes, const std::string& package, const TFirmwarePackageInfo& info,
                 int pilots, bool skipCurrent);
  // A pilot failed: the rest of its rollout wait for ContinueHeld or CancelHeld.
  bool Held() const;
  void ContinueHeld();
  // The held rows end failed, saying why (Retry failed can still start them).
  void CancelHeld();
  // Shows the workers' states; when none of the rows' upgrades runs any more,
  // frees the manager's workers. True while an upgrade still runs.
  bool Tick();

  // Starts the upgrade of every failed row again, in its place; the number started.
  size_t RetryFailed();
  bool AnyFailed() const;

  // Deletes a row. An upgrade still in progress is told to stop without
  // waiting: its row reads "stopping" until the worker has ended (a unit in its
  // restart may take many seconds), then goes.
  void Remove(size_t index);
  void ClearFinished();
  void ClearFailed();
  void ClearAll();
  // Tells every upgrade still in progress to stop, without waiting: the rows
  // read "stopping", then "stopped" (failed) once Tick sees the worker ended.
  void StopAll();
  // Rows still upgrading or stopping.
  bool AnyInProgress() const;
  // Rows still upgrading (stopping ones not counted).
  int UpgradingCount() const;

  const std::vector<TFirmRow>& Rows() const { return FRows; }
  int IndexOf(const std::string& id) const;

private:
  // Starts the upgrade of `row` (its IP, ID, package and info); false, with the
  // row marked failed and saying why, when it cannot start.
  bool StartRow(TFirmRow& row);
  TFirmDownloadThread* ThreadOf(const std::string& id) const;
  void StopRow(TFirmRow& row);
  // Rows whose stopped worker has ended become "stopped" (or go); true while one still runs.
  bool FinishStopping();
  // Version checks ended, pilots finished, rows due: true while a rollout
  // still waits or when it has just started a unit.
  bool StepRollouts();

  struct TRollout;
  std::unique_ptr<TFileTransceiver> FFileTransceiver;
  std::unique_ptr<TParamTransceiver> FParamTransceiver;
  std::unique_ptr<TParamDevTypeReader> FDevTypes;
  std::vector<TFirmRow> FRows;
  std::vector<std::unique_ptr<TRollout>> FRollouts;  // last: their version checks end before the transceivers go
};
