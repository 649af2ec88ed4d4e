/*
 * Mirrors a TResRun's per-unit progress into grid rows, one per project IP node in project order,
 * and collects the indices of the rows that changed so the window redraws only those. The
 * transceiver and run are created on the first start and reused by later ones. Tick polls the run
 * and copies its rows across.
 */
#include "engines/ResDownloadSession.h"

#include <algorithm>

#include "engines/EngineRuntime.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"

// FRowIndex maps each ID to its row's position; rows are never added or removed afterwards, so
// those positions stay valid. For a repeated ID, emplace keeps the first row. Progress and Checks
// get one slot per table in the chain.
TResDownloadSession::TResDownloadSession(TProject& project, std::vector<TTableKind> chain)
    : FProject(project), FChain(std::move(chain)), FPlanner(project) {
  for (const auto& n : FProject.IPNodes) {
    TResGridRow r;
    r.NodeID = n->NodeID;
    r.IP = n->IP;
    r.Name = n->Name;
    r.ID = n->ID;
    r.Progress.assign(FChain.size(), 0);
    r.Checks.assign(FChain.size(), TTableCheck{});
    FRowIndex.emplace(r.ID, FRows.size());
    FRows.push_back(std::move(r));
  }
  // One mark per row, parallel to FRows.
  FChangedMark.assign(FRows.size(), 0);
}

// The run goes before the transceiver member is destroyed, and both managers wait for their
// retired workers.
TResDownloadSession::~TResDownloadSession() {
  // The run's workers use the transceiver: they go first, the ones that
  // outlasted their stop wait included.
  FRun.reset();
  if (TEngineRuntime::Current()) {
    ResDownloadManager().WaitRetired();
    ResCheckManager().WaitRetired();
  }
}

void TResDownloadSession::SetTransceiver(std::unique_ptr<TFileTransceiver> t) { FTransceiver = std::move(t); }

TResGridRow* TResDownloadSession::RowByID(const std::string& id) {
  auto it = FRowIndex.find(id);
  return it == FRowIndex.end() ? nullptr : &FRows[it->second];
}

// A row that changes several times between takes is listed once.
void TResDownloadSession::MarkChanged(size_t row) {
  if (FChangedMark[row]) return;
  FChangedMark[row] = 1;
  FChanged.push_back(static_cast<int>(row));
}

// Taking clears the marks, so later changes are listed again; rows come back in ascending order.
std::vector<int> TResDownloadSession::TakeChangedRows() {
  std::vector<int> rows;
  rows.swap(FChanged);
  for (int r : rows) FChangedMark[static_cast<size_t>(r)] = 0;
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool TResDownloadSession::Running() const { return FRun && FRun->Busy(); }

void TResDownloadSession::SelectAll(bool on) {
  for (auto& r : FRows) r.Select = on;
}

std::vector<int> TResDownloadSession::ColumnColours() const {
  return FRun ? FRun->ColumnColours() : std::vector<int>(FChain.size(), bcDefault);
}

bool TResDownloadSession::AnyFailed() const {
  for (const auto& r : FRows)
    if (r.Failed) return true;
  return false;
}

TResStartResult TResDownloadSession::Start(TResWorkType work) {
  return StartRows(work, AllResources(), [](const TResGridRow& r) { return r.Select; });
}

// Repeats the last work type on the failed rows only; before any start there is nothing to retry.
TResStartResult TResDownloadSession::RetryFailed() {
  if (FWork == rwtNone) return rsrNothingSelected;
  return StartRows(FWork, false, [](const TResGridRow& r) { return r.Failed; });
}

// While a run is busy this reports started and changes nothing.
template <class TTake>
TResStartResult TResDownloadSession::StartRows(TResWorkType work, bool clearAll, TTake take) {
  if (Running()) return rsrStarted;
  if (!FTransceiver) FTransceiver = std::make_unique<TFileTransceiver>();
  if (!FTransceiver->Opened() && !FTransceiver->Open()) return rsrPortError;
  if (!FRun) FRun = std::make_unique<TResRun>(FPlanner, *FTransceiver, FChain);

  std::vector<TIPNode*> nodes, skipped;
  const std::string bind = TNetRuntime::Current() ? TNetRuntime::Current()->BindAddress() : std::string();
  for (const auto& r : FRows) {
    if (!take(r)) continue;
    TIPNode* n = FProject.IPNodes.GetNodeByID(r.ID);
    if (!n) continue;
    // A loopback rehearsal never contacts a unit outside 127.0.0.0/8.
    (ReachableFromBind(bind, n->IP) ? nodes : skipped).push_back(n);
  }
  // With no row taken, the manager of this work type is cleared.
  if (nodes.empty() && skipped.empty()) {
    if (work == rwtDownload)
      ResDownloadManager().Clear();
    else
      ResCheckManager().Clear();
    return rsrNothingSelected;
  }
  // Taken rows lose their failure mark and checks. When AllResources() is true, Start also resets
  // the checks, text and sync of rows not selected; RetryFailed resets only the failed rows'
  // checks.
  for (auto& r : FRows) {
    const bool taken = take(r), cleared = AllResources() && (clearAll || taken);
    if (taken || cleared) r.Failed = false;
    if (clearAll || taken) r.Checks.assign(FChain.size(), TTableCheck{});
    if (cleared) {
      r.Brief.clear();
      r.Sync = svUnchecked;
    }
  }
  // Rows that must not be contacted are marked failed with the reason, so RetryFailed takes them
  // again.
  for (TIPNode* n : skipped) {
    TResGridRow* r = RowByID(n->ID);
    r->Sync = svUnsynchronized;
    r->Progress.assign(FChain.size(), 0);
    r->Brief = NotContactedBrief(n->IP);
    r->Failed = true;
  }
  FWork = work;
  if (nodes.empty()) return rsrStarted;  // nothing to wait for; every row already shows why
  FRun->Start(work, nodes);
  ShowRunRows();
  return rsrStarted;
}

void TResDownloadSession::ShowRunRows() {
  // Ten times a second over every unit: only a row that differs is copied
  // and listed, so the window's work follows what changed.
  for (const auto& rr : FRun->Rows()) {
    auto it = FRowIndex.find(rr.RefID);
    if (it == FRowIndex.end()) continue;
    TResGridRow& r = FRows[it->second];
    if (r.Sync == rr.Sync && r.Progress == rr.Progress && r.Checks == rr.Checks && r.Brief == rr.Brief &&
        r.Failed == rr.Failed)
      continue;
    r.Sync = rr.Sync;
    r.Progress = rr.Progress;
    r.Checks = rr.Checks;
    r.Brief = rr.Brief;
    r.Failed = rr.Failed;
    MarkChanged(it->second);
  }
}

bool TResDownloadSession::Tick() {
  if (!Running()) return false;
  bool busy = false;
  try {
    busy = FRun->Tick();
  } catch (...) {
    ShowRunRows();  // the failed unit's row shows its error too
    throw;
  }
  ShowRunRows();
  return busy;
}

// Does nothing before the first start.
void TResDownloadSession::Stop() {
  if (FRun) FRun->Stop();
}
