/*
 * Runs one action at a time on a single unit and turns its outcome into a percentage and a result
 * line. Start checks that the unit is reachable from the bind address, then either starts a thread
 * for the firmware-version query or builds a planner and a TResRun over all resource tables. Tick,
 * called repeatedly on the caller's thread, polls whichever of these is active and calls Finish,
 * which records the result and drops the run.
 */
#include "shell/UnitActions.h"

#include <exception>

#include "engines/DownloadPlan.h"
#include "engines/ResRun.h"
#include "i18n/Lang.h"
#include "i18n/TextFill.h"
#include "model/IPNode.h"
#include "model/Utility.h"
#include "net/FileTransceiver.h"

std::string TablesNotSynchronized(const TResRun& run, const TResRunRow& row) {
  std::string s;
  // Walks the chain and the row's checks side by side, stopping at the shorter, and lists only
  // unsynchronized tables joined by "; "; a kind missing from the resource table shows as "?".
  for (size_t i = 0; i < run.Chain().size() && i < row.Checks.size(); ++i) {
    if (row.Checks[i].Verdict == tvSynchronized) continue;
    const TResourceTableEntry* e = FindResourceByKind(run.Chain()[i]);
    s += (s.empty() ? "" : "; ") + std::string(e ? e->KindName : "?") + ": " + VerdictText(row.Checks[i]);
  }
  return s;
}

TUnitActions::TUnitActions(TProject& project, TIPNode& unit, TFileTransceiver& files, std::string bind)
    : FProject(project), FUnit(unit), FFiles(files), FBind(std::move(bind)) {}

TUnitActions::~TUnitActions() {
  Stop();
  if (FQuery.joinable()) FQuery.join();
}

bool TUnitActions::Start(TAction action) {
  // A start refused while busy leaves the previous result untouched; past this point the result
  // fields are reset even if the unit turns out unreachable.
  if (Busy() || action == None) return false;
  FLast = action;
  FSucceeded = false;
  FProgress = 0;
  FText.clear();
  if (!ReachableFromBind(FBind, FUnit.IP)) {
    FText = NotContactedBrief(FUnit.IP);
    return false;
  }
  FAction = action;
  if (action == FirmwareVersion) {
    // An earlier query thread must be joined before FQuery is assigned again, because assigning to
    // a joinable std::thread terminates the program.
    if (FQuery.joinable()) FQuery.join();
    FQueryDone = false;
    FQuery = std::thread([this, ip = FUnit.IP] {
      uint8_t code = 1;
      uint32_t length = 0;
      std::string version, md5;
      // Success needs both a true return and code 0; code starts at 1, so a call that leaves it
      // unset counts as a failure.
      FQueryOk = FFiles.Upgrade_Check(ip, 0, code, version, length, md5) && code == 0;
      FVersion = Trim(version);
      FQueryDone = true;
    });
    return true;
  }
  try {
    FPlanner = std::make_unique<TDownloadPlanner>(FProject);
    FRun = std::make_unique<TResRun>(*FPlanner, FFiles, AllResourcesChain());
    FRun->Start(action == Download ? rwtDownload : rwtCheck, {&FUnit});
  } catch (const std::exception& e) {
    Finish(false, e.what());  // a table that cannot be generated
    return false;
  }
  return true;
}

void TUnitActions::Tick() {
  if (FAction == FirmwareVersion) {
    // The atomic flag is set after FQueryOk and FVersion are written, so once it reads true both
    // are ready and the join returns at once.
    if (!FQueryDone) return;
    FQuery.join();
    return Finish(FQueryOk, FQueryOk ? FillText(LangStr("DM_RPL_FirmwareVersion"), {FVersion})
                                     : LangStr("DM_RPL_FirmwareUnread"));
  }
  if (!FRun) return;
  bool busy = false;
  try {
    busy = FRun->Tick();
  } catch (const std::exception& e) {
    FRun->Stop();
    return Finish(false, e.what());
  }
  const TResRunRow& row = FRun->Rows().front();
  int sum = 0;
  for (int p : row.Progress) sum += p;
  // Progress is the average of the row's per-table percentages: 100, 50 and 0 give 50.
  FProgress = row.Progress.empty() ? 0 : sum / static_cast<int>(row.Progress.size());
  FText = row.Brief;
  if (busy) return;
  const bool ok = row.Sync == svSynchronized;
  std::string text = ok ? LangStr("DM_LABEL_Synchronized") : row.Brief;
  // A check that ran without failing names the tables that differ instead of showing the row's
  // brief.
  if (!ok && FAction == Check && !row.Failed) text = TablesNotSynchronized(*FRun, row);
  Finish(ok, text);
}

void TUnitActions::Stop() {
  if (FRun) FRun->Stop();
  // Only table runs get a stopped result here; a firmware query keeps going until Tick sees it
  // done.
  if (FAction == Download || FAction == Check) Finish(false, LangStr("DM_TIP_BulkStopped"));
}

void TUnitActions::Finish(bool ok, const std::string& text) {
  FSucceeded = ok;
  FText = text;
  if (ok) FProgress = 100;
  FAction = None;
  FRun.reset();
  FPlanner.reset();
}
