/*
 * Drives one download or check run over several units. Start makes a row and a worker for each
 * unit, for the chain's first table, and starts them all through the program-wide managers. Each
 * Tick walks that manager and finds each worker's row by the RefID it carries. It copies the
 * worker's state into that row. Once a worker has ended, Tick either finishes the row or swaps the
 * worker for one that handles the row's next table. Errors in starting a later table are collected
 * during the tick and thrown once, after every row is updated.
 */
#include "engines/ResRun.h"

#include <stdexcept>

#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/EngineText.h"
#include "model/IPNode.h"

// A download worker with the engines' attempts.
static TResDownloadThread* NewResDownload() {
  // Throws std::logic_error instead of returning null, so callers never get a missing worker.
  TEngineRuntime* rt = TEngineRuntime::Current();
  if (!rt) throw std::logic_error("no engine runtime is alive");
  return rt->NewResDownload();
}

TResRun::TResRun(TDownloadPlanner& planner, TFileTransceiver& transceiver, std::vector<TTableKind> chain)
    : FPlanner(planner), FTransceiver(transceiver), FChain(std::move(chain)), FColours(FChain.size(), bcDefault) {}

TResRun::~TResRun() {
  if (FBusy) Stop();
}

TResRunRow* TResRun::RowOf(const std::string& refID) {
  auto it = FRowIndex.find(refID);
  return it == FRowIndex.end() ? nullptr : &FRows[it->second];
}

// The worker already sits in the manager when it is filled. If the planner throws, it is removed
// again so a later tick finds no unfilled worker, and the row ends in FailStep.
void TResRun::StartDownloadStep(TResRunRow& row) {
  TResDownloadThread* t = NewResDownload();
  try {
    FPlanner.FillDownload(*t->Downloader(), FChain[row.Step], *row.Node, FTransceiver);
  } catch (const std::exception& e) {
    ResDownloadManager().Remove(t);
    return FailStep(row, e.what());
  }
  t->Start();
}

void TResRun::StartCheckStep(TResRunRow& row) {
  TResCheckThread* t = ResCheckManager().CreateNew();
  try {
    FPlanner.FillCheck(*t->Checker(), FChain[row.Step], *row.Node, FTransceiver);
  } catch (const std::exception& e) {
    ResCheckManager().Remove(t);
    return FailStep(row, e.what());
  }
  t->Start();
}

// Only the first message of a tick is kept. Tick clears FStepError before its walk and throws it
// afterwards.
void TResRun::FailStep(TResRunRow& row, const std::string& why) {
  row.Sync = svUnsynchronized;
  row.Brief = why;
  row.Done = true;
  if (FStepError.empty()) FStepError = why;
}

// A busy run is stopped first. The manager for the requested work is cleared before the empty
// check, so an empty node list still discards that work's earlier workers.
bool TResRun::Start(TResWorkType work, const std::vector<TIPNode*>& nodes) {
  if (FBusy) Stop();
  if (work == rwtDownload)
    ResDownloadManager().Clear();
  else
    ResCheckManager().Clear();
  if (nodes.empty()) return false;
  FWork = work;
  FRows.clear();
  FRowIndex.clear();
  for (TIPNode* n : nodes) {
    TResRunRow row;
    row.Node = n;
    row.RefID = n->ID;
    row.Sync = svDownloading;
    row.Progress.assign(FChain.size(), 0);
    row.Checks.assign(FChain.size(), TTableCheck{});
    // The index stored is the one the row takes once pushed. For a duplicate ID, emplace keeps the
    // first row's index.
    FRowIndex.emplace(row.RefID, FRows.size());
    FRows.push_back(std::move(row));
  }
  // Checks over the whole chain start every column green. TickCheck turns a column red once any
  // unit's table there is not synchronized.
  if (work == rwtCheck && FChain.size() > 1) FColours.assign(FChain.size(), bcGreen);
  // Workers are created for all rows before any starts, as the windows do.
  for (auto& row : FRows) {
    // No catch here: a planner exception leaves Start before any worker starts and before FBusy is
    // set.
    if (work == rwtDownload) {
      TResDownloadThread* t = NewResDownload();
      FPlanner.FillDownload(*t->Downloader(), FChain[0], *row.Node, FTransceiver);
    } else {
      TResCheckThread* t = ResCheckManager().CreateNew();
      FPlanner.FillCheck(*t->Checker(), FChain[0], *row.Node, FTransceiver);
    }
  }
  if (work == rwtDownload)
    ResDownloadManager().StartAll();
  else
    ResCheckManager().StartAll();
  FBusy = true;
  return true;
}

bool TResRun::Tick() {
  if (!FBusy) return false;
  // Cleared first, so only this tick's step errors are thrown. The throw comes after FBusy is
  // updated.
  FStepError.clear();
  bool busy = FWork == rwtDownload ? TickDownload() : TickCheck();
  if (!busy) {
    // Only download workers are cleared at the end. Check workers stay until a later Start of a
    // check clears them.
    if (FWork == rwtDownload) ResDownloadManager().Clear();
    FBusy = false;
  }
  if (!FStepError.empty()) throw std::runtime_error(FStepError);
  return busy;
}

bool TResRun::TickDownload() {
  TResDownloadManager& m = ResDownloadManager();
  const bool single = FChain.size() == 1;
  // Last to first, so replacing a finished worker does not disturb the walk.
  for (size_t i = m.Count(); i-- > 0;) {
    TResDownloadThread* t = m.Items(i);
    TResDownloader* d = t->Downloader();
    TResRunRow* row = RowOf(d->RefID);
    // Rows already done, or RefIDs not in this run, are skipped, so a row that has ended is never
    // overwritten.
    if (!row || row->Done) continue;
    switch (d->State.load()) {
      case rdsNone:
      case rdsTrans:
      case rdsEnd:
        // Example: with PackLen 1024 and a 3000-byte table, TotalStep is 3+2=5. After two packets
        // CurrStep is 3, so this table's bar shows 60.
        row->Progress[row->Step] = d->TransPercent();
        row->Brief = RetryBrief(d->Retry.Attempt, d->Retry.Attempts);
        break;
      case rdsError:
        // Shown once the worker has ended, so its message is final.
        if (t->IsRunning()) break;
        row->Sync = svUnsynchronized;
        row->Brief = d->ErrorStr;
        if (!single) FColours[row->Step] = bcGreen;
        row->Done = true;
        row->Failed = true;
        break;
      case rdsDone:
        if (t->IsRunning()) break;
        row->Progress[row->Step] = 100;
        // Next table: the finished worker is removed and a new one started. If it cannot be
        // filled, the row ends through FailStep in this same tick.
        if (row->Step + 1 < FChain.size()) {
          m.Remove(t);
          ++row->Step;
          StartDownloadStep(*row);
        } else {
          row->Sync = svSynchronized;
          row->Brief = EngineText("DM_LABEL_Finished", "finished");
          row->Done = true;
        }
        break;
    }
  }
  // Busy while any row is not Done. Rows ended by FailStep count as done.
  for (const auto& r : FRows)
    if (!r.Done) return true;
  return false;
}

bool TResRun::TickCheck() {
  TResCheckManager& m = ResCheckManager();
  const bool single = FChain.size() == 1;
  for (size_t i = m.Count(); i-- > 0;) {
    TResCheckThread* t = m.Items(i);
    TResChecker* c = t->Checker();
    TResRunRow* row = RowOf(c->RefID);
    if (!row || row->Done) continue;
    TResCheckState s = c->State;
    // A checker still in rcsNone, or whose thread still runs, is left for a later tick, so the
    // verdict read is final.
    if (s == rcsNone || t->IsRunning()) continue;
    const TTableCheck verdict = VerdictOf(*c);
    row->Checks[row->Step] = verdict;
    if (verdict.Verdict == tvError) {
      // The query failed: the unit's chain ends here.
      row->Sync = svUnsynchronized;
      row->Brief = c->ErrorStr;
      row->Done = true;
      row->Failed = true;
      continue;
    }
    row->Progress[row->Step] = 100;
    if (single) {
      row->Sync = verdict.Verdict == tvSynchronized ? svSynchronized : svUnsynchronized;
      // Not held shows its verdict text. Synchronized or Differs shows the table's last update
      // time.
      row->Brief = verdict.Verdict == tvNotHeld ? VerdictText(verdict) : UpdateTimeBrief(c->DownloadTime);
      row->Done = true;
      continue;
    }
    // A table that differs (or is not held) is shown in its own cell; the
    // remaining tables are still checked. The row stays in progress until its
    // last table, then reads Synchronized only when every table is.
    if (verdict.Verdict != tvSynchronized) FColours[row->Step] = bcRed;
    // Only the chain's first two tables write the update time into Brief, and only when the device
    // holds the table.
    if (row->Step <= 1 && verdict.Verdict != tvNotHeld) row->Brief = UpdateTimeBrief(c->DownloadTime);
    if (row->Step + 1 < FChain.size()) {
      m.Remove(t);
      ++row->Step;
      StartCheckStep(*row);
    } else {
      // Every table's verdict must be Synchronized, so one Differs or Not held makes the row
      // Unsynchronized although Failed stays false.
      row->Sync = AllSynchronized(row->Checks) ? svSynchronized : svUnsynchronized;
      row->Brief = EngineText("DM_LABEL_Finished", "finished");
      row->Done = true;
    }
  }
  for (const auto& r : FRows)
    if (!r.Done) return true;
  return false;
}

// A run never started (rwtNone) stops nothing. Once FBusy is false, later Ticks return false at
// once and the rows keep what they showed.
void TResRun::Stop() {
  if (FWork == rwtDownload)
    ResDownloadManager().StopAll();
  else if (FWork == rwtCheck)
    ResCheckManager().StopAll();
  FBusy = false;
}
