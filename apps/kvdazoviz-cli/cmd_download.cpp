// kvdazoviz-cli download PROJECT.pf --table KIND|all --nodes LIST [--retries N]
// kvdazoviz-cli check    PROJECT.pf --table KIND|all --nodes LIST
// Downloads (or checks) a device table, or the whole chain of tables, on the
// chosen units in parallel, as the table download windows do. Progress goes to
// stderr; one line per unit to stdout: NODEID, IP, STATUS, BRIEF (tab-separated);
// then, on stderr, the failed units as a --nodes list for the next run.
#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>
#include <tuple>

#include "Commands.h"
#include "Interrupt.h"
#include "ProjectFile.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/EngineText.h"
#include "engines/ResRun.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"

namespace {

const char* KindLabel(TTableKind k) {
  const TResourceTableEntry* e = FindResourceByKind(k);
  return e ? e->KindName : "?";
}

// "; differs: room, video; not held: im-names" for a checked unit's tables
// that are not synchronized, by the names --table takes.
std::string TablesNotSynchronized(const std::vector<TTableKind>& chain, const std::vector<TTableCheck>& checks) {
  std::string differs, notHeld;
  auto add = [](std::string& list, TTableKind k) { list += (list.empty() ? "" : ", ") + std::string(KindLabel(k)); };
  for (size_t i = 0; i < chain.size() && i < checks.size(); ++i) {
    if (checks[i].Verdict == tvDiffers) add(differs, chain[i]);
    if (checks[i].Verdict == tvNotHeld) add(notHeld, chain[i]);
  }
  std::string s;
  if (!differs.empty()) s += "; differs: " + differs;
  if (!notHeld.empty()) s += "; not held: " + notHeld;
  return s;
}

}  // namespace

int RunResCommand(TCliContext& c, TResWorkType work) {
  TCliArgs args(c.Args, work == rwtDownload ? std::vector<std::string>{"--table", "--nodes", "--retries"}
                                            : std::vector<std::string>{"--table", "--nodes"});
  args.RequirePos(1, 1);
  TEngineOptions options;
  options.DownloadAttempts = static_cast<int>(args.IntOpt("--retries", options.DownloadAttempts, 1, 100));
  const std::string kindName = args.ReqOpt("--table");
  const std::string list = args.ReqOpt("--nodes");
  std::vector<TTableKind> chain;
  TTableKind kind;
  if (kindName == "all")
    chain = AllResourcesChain();
  else if (DownloadKindByName(kindName, kind))
    chain = {kind};
  else
    throw TCliUsageError("unknown table kind '" + kindName + "'; kinds: " + DownloadKindNames() + ", all");

  auto project = LoadProjectOrFail(args.Pos(0));
  std::vector<TIPNode*> nodes;
  if (!SelectNodesOrReport(*project, list, nodes, c.Err)) return kExitFailed;

  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TEngineRuntime engines(options);
  TFileTransceiver transceiver;
  if (!transceiver.Open()) {
    c.Err << EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!") << "\n";
    return kExitFailed;
  }
  // Units a loopback rehearsal must not reach are reported, never contacted.
  std::vector<TIPNode*> reachable, skipped;
  for (TIPNode* n : nodes) (ReachableFromBind(c.Globals.Bind, n->IP) ? reachable : skipped).push_back(n);

  TDownloadPlanner planner(*project);
  TResRun run(planner, transceiver, chain);
  bool interrupted = false;
  if (!reachable.empty()) {
    TInterruptGuard interrupt;
    run.Start(work, reachable);
    std::vector<std::tuple<size_t, int, std::string>> shown(reachable.size(), {SIZE_MAX, -1, ""});
    for (;;) {
      bool busy = run.Tick();
      for (size_t i = 0; i < run.Rows().size(); ++i) {
        const TResRunRow& r = run.Rows()[i];
        // The brief of a running unit is its attempt ("retry 2/3"), if any.
        std::tuple<size_t, int, std::string> now{r.Step, r.Progress[r.Step], r.Done ? "" : r.Brief};
        if (now == shown[i]) continue;
        shown[i] = now;
        c.Err << r.Node->NodeID << " " << r.Node->IP << " " << KindLabel(chain[r.Step]) << " " << std::get<1>(now)
              << "%";
        if (!std::get<2>(now).empty()) c.Err << " " << std::get<2>(now);
        c.Err << "\n";
      }
      if (!busy) break;
      if (TInterruptGuard::Interrupted()) {
        c.Err << "interrupted: stopping the run\n";
        run.Stop();  // downloads between request and end are cancelled
        interrupted = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool allGood = skipped.empty();
  std::vector<int> failed;
  const std::string synced = EngineText("DM_LABEL_Synchronized", "Synchronized");
  const std::string unsynced = EngineText("DM_LABEL_Unsynchronized", "Unsynchronized");
  for (TIPNode* n : nodes) {
    std::string status = unsynced, brief;
    const TResRunRow* row = nullptr;
    for (const auto& r : run.Rows())
      if (r.Node == n) row = &r;
    if (!row) {
      brief = NotContactedBrief(n->IP);
    } else {
      if (row->Sync == svSynchronized) status = synced;
      brief = row->Done ? row->Brief : "stopped";
      if (work == rwtCheck && chain.size() > 1) brief += TablesNotSynchronized(chain, row->Checks);
    }
    const bool good = row && row->Sync == svSynchronized;
    allGood = allGood && good;
    if (!good) failed.push_back(n->NodeID);
    c.Out << n->NodeID << "\t" << n->IP << "\t" << status << "\t" << brief << "\n";
  }
  c.Out.flush();
  ReportFailedNodes(c.Err, failed);
  ReportLogWriteError(c.Err, c.Globals.LogFile);
  if (interrupted) {
    c.Err << "interrupted: units not finished were stopped\n";
    return kExitFailed;
  }
  return allGood ? kExitOk : kExitSomeNodesFailed;
}

void ReportFailedNodes(std::ostream& err, const std::vector<int>& nodeIDs) {
  if (nodeIDs.empty()) return;
  err << "failed units: --nodes ";
  for (size_t i = 0; i < nodeIDs.size(); ++i) err << (i ? "," : "") << nodeIDs[i];
  err << "\n";
}

void ReportLogWriteError(std::ostream& err, const std::string& logFile) {
  TNetRuntime* net = TNetRuntime::Current();
  if (!net) return;
  net->Log().Flush();  // what is still buffered decides too
  if (int e = net->Log().WriteError())
    err << "warning: communication log \"" << logFile << "\" could not be written completely: " << std::strerror(e)
        << "\n";
}

int CmdDownload(TCliContext& c) { return RunResCommand(c, rwtDownload); }
