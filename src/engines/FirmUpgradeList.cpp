/*
 * Keeps the upgrade window's rows and drives each row's upgrade on a worker of the program-wide
 * firmware download manager. A worker is matched to its row by the downloader's RefID, which is
 * set to the row's ID. Add starts a row at once. AddStaged parks rows as Waiting in a TRollout,
 * optionally after background version checks, and StepRollouts later hands them to TRolloutStages,
 * which says which are due. Tick copies each worker's state into its row, settles stopping rows
 * and steps the rollouts, freeing the manager's workers only when nothing runs; stopping never
 * blocks, a row stays svStopping until FinishStopping sees its worker ended.
 */
#include "engines/FirmUpgradeList.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engines/DevTypeReader.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/EngineText.h"
#include "engines/ResRun.h"
#include "engines/RolloutStages.h"
#include "model/Errors.h"
#include "model/IPNode.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

// Bookkeeping of one staged rollout: Checks hold background Upgrade_Check calls, Stages exists
// only once every check is ready, and Ended records which units have been reported to Stages so
// none is reported twice.
struct TFirmUpgradeList::TRollout {
  std::vector<std::string> IDs;  // in the order chosen
  // Passed to TRolloutStages as the number of units that start alone.
  int Pilots = 0;
  std::vector<std::pair<std::string, std::future<std::string>>> Checks;  // unit ID, reported version
  std::unique_ptr<TRolloutStages> Stages;  // once every check has ended
  std::vector<std::string> Ended;          // told to the stages already
};

TFirmUpgradeList::TFirmUpgradeList() = default;

// Only workers whose downloader holds this list's file transceiver are touched; other workers in
// the shared manager keep running. Stop is requested of all of them before any is removed, so they
// wind down together, and WaitRetired then blocks until they have ended. Without a file
// transceiver StartRow never started a worker, so there is nothing to wait for.
TFirmUpgradeList::~TFirmUpgradeList() {
  // The workers use this list's transceivers: they end first.
  if (!TEngineRuntime::Current() || !FFileTransceiver) return;
  TFirmDownloadManager& m = FirmDownloadManager();
  std::vector<TFirmDownloadThread*> ours;
  for (size_t i = 0; i < m.Count(); ++i)
    if (m.Items(i)->Downloader()->FileTransceiver == FFileTransceiver.get()) ours.push_back(m.Items(i));
  for (TFirmDownloadThread* t : ours) t->RequestStop();
  for (TFirmDownloadThread* t : ours) m.Remove(t);
  m.WaitRetired();
}

// Creates the transceivers on first use; FDevTypes reads through the parameter transceiver and is
// what each downloader receives as its ParamTransceiver. The file transceiver is opened only if
// not yet open, while the parameter transceiver's Open is called every time and decides the
// result.
bool TFirmUpgradeList::Open() {
  if (!FFileTransceiver) FFileTransceiver = std::make_unique<TFileTransceiver>();
  if (!FParamTransceiver) {
    FParamTransceiver = std::make_unique<TParamTransceiver>();
    FDevTypes = std::make_unique<TParamDevTypeReader>(*FParamTransceiver);
  }
  if (!FFileTransceiver->Opened() && !FFileTransceiver->Open()) return false;
  return FParamTransceiver->Open();
}

// Linear search by ID, -1 when absent. Positions shift after any erase, so callers look a row up
// again rather than keep an index.
int TFirmUpgradeList::IndexOf(const std::string& id) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].ID == id) return static_cast<int>(i);
  return -1;
}

// First worker in the shared manager whose RefID equals `id`; null when there is none.
TFirmDownloadThread* TFirmUpgradeList::ThreadOf(const std::string& id) const {
  TFirmDownloadManager& m = FirmDownloadManager();
  for (size_t i = 0; i < m.Count(); ++i)
    if (m.Items(i)->Downloader()->RefID == id) return m.Items(i);
  return nullptr;
}

TFirmAddResult TFirmUpgradeList::Add(const TIPNode& node, const std::string& package,
                                     const TFirmwarePackageInfo& info) {
  // Checked before a row is built, so a second Add for the same node leaves the existing row and
  // its worker alone.
  if (IndexOf(node.ID) >= 0) return farDuplicate;
  TFirmRow row;
  row.NodeID = node.NodeID;
  row.IP = node.IP;
  row.Name = node.Name;
  row.ID = node.ID;
  row.Package = package;
  row.Info = info;
  FRows.push_back(std::move(row));
  // StartRow works on the row already stored, so a failed start still leaves a row in the list
  // that says why (farFailed).
  return StartRow(FRows.back()) ? farAdded : farFailed;
}

void TFirmUpgradeList::AddStaged(const std::vector<TIPNode*>& nodes, const std::string& package,
                                 const TFirmwarePackageInfo& info, int pilots, bool skipCurrent) {
  auto r = std::make_unique<TRollout>();
  r->Pilots = pilots;
  // Empty when there is no network runtime.
  const std::string bind = TNetRuntime::Current() ? TNetRuntime::Current()->BindAddress() : std::string();
  // Opened once for the whole batch; if it fails no unit is asked its version, and each row's
  // StartRow later reports the port error.
  const bool open = Open();
  for (const TIPNode* node : nodes) {
    // Nodes already in the list stay out of this rollout.
    if (IndexOf(node->ID) >= 0) continue;
    TFirmRow row;
    row.NodeID = node->NodeID;
    row.IP = node->IP;
    row.Name = node->Name;
    row.ID = node->ID;
    row.Package = package;
    row.Info = info;
    row.Waiting = true;
    row.Brief = EngineText("DM_FLT_WaitPilots", "Waiting for the pilot units");
    r->IDs.push_back(node->ID);
    // An unreachable unit is not asked: its start says why it fails.
    if (skipCurrent && open && ReachableFromBind(bind, node->IP)) {
      row.Brief = EngineText("DM_FLT_CheckingVersion", "Asking the unit's version");
      TFileTransceiver* t = FFileTransceiver.get();
      // The task captures the raw transceiver pointer and the IP by value and returns the reported
      // version only when the call succeeds with code 0, otherwise an empty string, which
      // AtPackageVersion is then given like any version.
      r->Checks.emplace_back(node->ID, std::async(std::launch::async, [t, ip = node->IP] {
                               uint8_t code = 1;
                               std::string version, md5;
                               uint32_t length = 0;
                               return t->Upgrade_Check(ip, 0, code, version, length, md5) && code == 0 ? version
                                                                                                       : std::string();
                             }));
    }
    FRows.push_back(std::move(row));
  }
  FRollouts.push_back(std::move(r));
  // Stepped at once, so a rollout without version checks gets its stages and starts its pilots
  // before the next tick.
  StepRollouts();
}

// Per rollout: while any version check is unfinished nothing happens and it counts as waiting.
// Once all are ready, rows at the package version end done and the rest go to TRolloutStages in
// the chosen order. For example, IDs A, B, C, D with one pilot and B already current: staged is A,
// C, D and A starts alone. Each later step reports newly ended units to Stages, then starts those
// it says are due.
bool TFirmUpgradeList::StepRollouts() {
  bool waiting = false;
  for (auto& r : FRollouts) {
    if (!r->Stages) {
      bool checked = true;
      for (auto& [id, f] : r->Checks)
        checked = checked && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
      if (!checked) {
        waiting = true;
        continue;
      }
      std::vector<std::string> staged;
      for (const std::string& id : r->IDs) {
        const int at = IndexOf(id);
        if (at < 0) continue;  // removed meanwhile
        TFirmRow& row = FRows[static_cast<size_t>(at)];
        for (auto& [cid, f] : r->Checks) {
          // A row no longer waiting is skipped before f.get(), and each ID has one check, cleared
          // just after, so no future is read twice.
          if (cid != id || !row.Waiting || !AtPackageVersion(f.get(), row.Info.FirmVersion)) continue;
          row.Waiting = false;
          row.Sync = svSynchronized;
          row.Progress = 100;
          row.Brief = EngineText("DM_TIP_SkipCurrent", "Skipped: already at this version");
        }
        if (row.Waiting) {
          row.Brief = EngineText("DM_FLT_WaitPilots", "Waiting for the pilot units");
          staged.push_back(id);
        }
      }
      // Every future is ready here, so destroying them does not block.
      r->Checks.clear();
      r->Stages = std::make_unique<TRolloutStages>(staged, r->Pilots);
    }
    // Units that ended since the last step, then those now due.
    for (const std::string& id : r->IDs) {
      const int at = IndexOf(id);
      if (at < 0 || std::find(r->Ended.begin(), r->Ended.end(), id) != r->Ended.end()) continue;
      const TFirmRow& row = FRows[static_cast<size_t>(at)];
      if (row.Waiting || (row.Sync != svSynchronized && row.Sync != svUnsynchronized)) continue;
      r->Stages->Finished(id, row.Sync == svSynchronized);
      r->Ended.push_back(id);
    }
    for (const std::string& id : r->Stages->Due()) {
      const int at = IndexOf(id);
      // Rows stopped or cancelled since being staged are not started even when due.
      if (at < 0 || !FRows[static_cast<size_t>(at)].Waiting) continue;
      // A started upgrade keeps the caller's timer going as a waiting one does.
      waiting = StartRow(FRows[static_cast<size_t>(at)]) || waiting;
    }
    // Waiting rows, such as those held after a pilot failure, keep the caller's timer running.
    for (const TFirmRow& row : FRows)
      if (row.Waiting && std::find(r->IDs.begin(), r->IDs.end(), row.ID) != r->IDs.end()) waiting = true;
  }
  // A rollout goes once its stages exist and none of its rows still in the list is waiting;
  // removed rows count as not waiting.
  std::erase_if(FRollouts, [this](const std::unique_ptr<TRollout>& r) {
    if (!r->Stages) return false;
    for (const std::string& id : r->IDs)
      if (const int at = IndexOf(id); at >= 0 && FRows[static_cast<size_t>(at)].Waiting) return false;
    return true;
  });
  return waiting;
}

bool TFirmUpgradeList::Held() const {
  for (const auto& r : FRollouts)
    if (r->Stages && r->Stages->Held()) return true;
  return false;
}

// Stepped at once so the units now due start without waiting for the next tick.
void TFirmUpgradeList::ContinueHeld() {
  for (auto& r : FRollouts)
    if (r->Stages && r->Stages->Held()) r->Stages->Continue();
  StepRollouts();
}

// Only held rollouts are cancelled; their waiting rows become plain failed rows, which RetryFailed
// then starts one by one, outside any staging.
void TFirmUpgradeList::CancelHeld() {
  for (auto& r : FRollouts) {
    if (!r->Stages || !r->Stages->Held()) continue;
    r->Stages->Cancel();
    for (const std::string& id : r->IDs) {
      const int at = IndexOf(id);
      if (at < 0 || !FRows[static_cast<size_t>(at)].Waiting) continue;
      TFirmRow& row = FRows[static_cast<size_t>(at)];
      row.Waiting = false;
      row.Sync = svUnsynchronized;
      row.Brief = EngineText("DM_ERR_PilotFailed", "A pilot unit failed: the other units are held.");
    }
  }
  // With no waiting rows left, the cancelled rollout is dropped here.
  StepRollouts();
}

// The row is reset for a new attempt first, so each failure path only sets Sync and Brief.
// Reachability is tested before Open, so a unit that must not be contacted fails without opening
// any port.
bool TFirmUpgradeList::StartRow(TFirmRow& row) {
  row.Waiting = false;
  row.Sync = svDownloading;
  row.Progress = 0;
  row.Brief.clear();
  // -1 is no engine state, so Tick's unchanged test cannot match the first state it sees.
  row.LastState = -1;
  const std::string bind = TNetRuntime::Current() ? TNetRuntime::Current()->BindAddress() : std::string();
  if (!ReachableFromBind(bind, row.IP)) {
    row.Sync = svUnsynchronized;
    row.Brief = NotContactedBrief(row.IP);
    return false;
  }
  if (!Open()) {
    row.Sync = svUnsynchronized;
    row.Brief = EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!");
    return false;
  }
  TEngineRuntime* engines = TEngineRuntime::Current();
  if (!engines) throw std::logic_error("no engine runtime");
  // The new worker is already in the shared manager, which is why a failed package load must
  // remove it again.
  TFirmDownloadThread* t = engines->NewFirmDownload();
  TFirmDownloader& d = *t->Downloader();
  try {
    // Throws EKVError when the package cannot be loaded.
    d.SetFirmFile(row.Package);
  } catch (const EKVError& e) {
    // The package was checked when chosen; it may have gone since.
    FirmDownloadManager().Remove(t);
    row.Sync = svUnsynchronized;
    row.Brief = EngineText("DM_ERR_BadFirmware", "Bad firmware file!") + " " + e.what();
    return false;
  }
  d.IP = row.IP;
  d.RefID = row.ID;
  d.PackLen = 1024;
  // The downloader borrows raw pointers to this list's transceivers, which is why the destructor
  // stops these workers before the transceivers go.
  d.FileTransceiver = FFileTransceiver.get();
  d.ParamTransceiver = FDevTypes.get();
  d.DevType = row.Info.DevType;
  d.FirmVersion = row.Info.FirmVersion;
  // Started only after every field is set.
  t->Start();
  return true;
}

// Rows restart in place and keep their order; each successful start adds one to the count.
size_t TFirmUpgradeList::RetryFailed() {
  size_t started = 0;
  for (auto& r : FRows)
    if (r.Sync == svUnsynchronized) {
      // A worker of the failed upgrade that has not been freed yet goes first.
      if (TFirmDownloadThread* t = ThreadOf(r.ID)) FirmDownloadManager().Remove(t);
      started += StartRow(r);
    }
  return started;
}

bool TFirmUpgradeList::AnyFailed() const {
  for (const auto& r : FRows)
    if (r.Sync == svUnsynchronized) return true;
  return false;
}

// After the manager's Reap, each worker is matched to its row by RefID, and workers of rows not in
// this list are skipped. A row is rewritten only when the state or the percentage changed: state
// unchanged and 37 % already shown means nothing is done.
bool TFirmUpgradeList::Tick() {
  TFirmDownloadManager& m = FirmDownloadManager();
  m.Reap();
  bool running = false;
  for (size_t i = 0; i < m.Count(); ++i) {
    TFirmDownloadThread* t = m.Items(i);
    TFirmDownloader& d = *t->Downloader();
    int at = IndexOf(d.RefID);
    if (at < 0) continue;
    TFirmRow& row = FRows[static_cast<size_t>(at)];
    const TFirmDownloaderState s = d.State;
    const int pct = d.TransPercent();
    // A worker that reported its end may still be on its way out; it is freed once gone.
    if ((s != fdsDone && s != fdsError) || t->IsRunning()) running = true;
    if (row.Sync == svStopping) continue;  // FinishStopping decides
    if (s == row.LastState && pct == row.Progress) continue;
    if (s == fdsDone) {
      row.Progress = 100;
      row.Sync = svSynchronized;
      row.Brief = FirmStateText(fdsDone);
      if (!d.ReportedVersion.empty())
        row.Brief += ", " + EngineText("DM_LABEL_UnitVersion", "version") + " " + d.ReportedVersion;
    } else if (s == fdsError) {
      row.Progress = 0;
      row.Sync = svUnsynchronized;
      row.Brief = d.ErrorStr;
    } else if (s == fdsReboot || s == fdsRebootWait || s == fdsCheckVersion) {
      // The image is sent; the unit restarts and installs it.
      row.Progress = 100;
      row.Sync = svInstalling;
      row.Brief = FirmStateText(s);
    } else {
      row.Progress = pct;
      row.Brief = FirmStateText(s);
      if (const std::string retry = RetryBrief(d.Retry.Attempt, d.Retry.Attempts); !retry.empty())
        row.Brief += " " + retry;
    }
    row.LastState = s;
  }
  // These run even when no worker runs, for example when a rollout has just started units, so the
  // timer keeps going.
  if (FinishStopping()) running = true;
  if (StepRollouts()) running = true;
  // Clear runs only when nothing is running, which frees the finished workers in the manager.
  if (!running) m.Clear();
  return running;
}

// Walks backwards so erasing row i never shifts a row not yet visited.
bool TFirmUpgradeList::FinishStopping() {
  bool waiting = false;
  for (size_t i = FRows.size(); i-- > 0;) {
    TFirmRow& row = FRows[i];
    if (row.Sync != svStopping) continue;
    TFirmDownloadThread* t = ThreadOf(row.ID);
    if (t && t->IsRunning()) {
      waiting = true;
      continue;
    }
    if (t) FirmDownloadManager().Remove(t);  // ended: no wait
    if (row.RemoveWhenStopped) {
      FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    row.Sync = svUnsynchronized;
    row.Progress = 0;
    row.Brief = "stopped";
  }
  return waiting;
}

// Every state but done and failed counts, including waiting rollout rows, whose Sync keeps its
// in-progress default.
bool TFirmUpgradeList::AnyInProgress() const {
  for (const auto& r : FRows)
    if (r.Sync != svSynchronized && r.Sync != svUnsynchronized) return true;
  return false;
}

int TFirmUpgradeList::UpgradingCount() const {
  int n = 0;
  for (const auto& r : FRows)
    if (r.Sync != svSynchronized && r.Sync != svUnsynchronized && r.Sync != svStopping) ++n;
  return n;
}

// Done, failed and already stopping rows are left as they are. A row without a worker, such as a
// waiting one, becomes failed and "stopped" at once.
void TFirmUpgradeList::StopRow(TFirmRow& row) {
  if (row.Sync == svSynchronized || row.Sync == svUnsynchronized || row.Sync == svStopping) return;
  row.Waiting = false;  // a unit of a rollout that was not started never will be
  if (TFirmDownloadThread* t = ThreadOf(row.ID)) {
    t->RequestStop();
    if (t->IsRunning()) {
      // The worker ends on its own (a wait is cut short, an exchange runs to
      // its time-out); the window does not wait for it.
      row.Sync = svStopping;
      row.Brief = EngineText("DM_LABEL_Stopping", "Stopping");
      return;
    }
    FirmDownloadManager().Remove(t);
  }
  row.Sync = svUnsynchronized;
  row.Progress = 0;
  row.Brief = EngineText("DM_LABEL_Stopped", "stopped");
}

// An index out of range is ignored. A row whose worker still runs stays, flagged, until
// FinishStopping erases it.
void TFirmUpgradeList::Remove(size_t index) {
  if (index >= FRows.size()) return;
  StopRow(FRows[index]);
  if (FRows[index].Sync == svStopping) FRows[index].RemoveWhenStopped = true;
  else FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(index));
}

// Rows of a rollout erased here are later skipped by StepRollouts, which finds no index for them.
void TFirmUpgradeList::ClearFinished() {
  std::erase_if(FRows, [](const TFirmRow& r) { return r.Sync == svSynchronized; });
}

void TFirmUpgradeList::ClearFailed() {
  std::erase_if(FRows, [](const TFirmRow& r) { return r.Sync == svUnsynchronized; });
}

// After StopAll every row is done, failed or stopping; only the stopping rows remain, flagged to
// go once their workers have ended.
void TFirmUpgradeList::ClearAll() {
  StopAll();
  for (auto& r : FRows)
    if (r.Sync == svStopping) r.RemoveWhenStopped = true;
  std::erase_if(FRows, [](const TFirmRow& r) { return r.Sync != svStopping; });
}

void TFirmUpgradeList::StopAll() {
  Tick();  // an upgrade that has just ended shows its outcome, not "stopped"
  for (auto& r : FRows) StopRow(r);
}
