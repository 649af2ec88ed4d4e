// kvdazoviz-cli online PROJECT.pf [--nodes LIST]
// Asks every chosen unit whether it answers (device address 0, as the IP node
// grid does), all at once, and prints NODEID, IP, Online/Offline and why.
#include <chrono>
#include <memory>
#include <thread>

#include "Commands.h"
#include "ProjectFile.h"
#include "engines/DownloadPlan.h"
#include "net/DeviceTransceiver.h"
#include "net/NetRuntime.h"

namespace {

// One row per chosen unit; Cmd holds the pending request from the send until its result is read,
// and is then released.
struct TOnlineRow {
  TIPNode* Node = nullptr;
  std::unique_ptr<TUDPCmd> Cmd;
  bool Done = false, Online = false;
  std::string Brief;
};

// Only non-success statuses come here; any status not listed falls to "no result".
std::string FailureBrief(TCmdReturnStatus s) {
  switch (s) {
    case crsSendError: return "no answer";
    case crsTimeout: return "acknowledged but no return in time";
    case crsExecError: return "refused or malformed return";
    default: return "no result";
  }
}

}  // namespace

int CmdOnline(TCliContext& c) {
  TCliArgs args(c.Args, {"--nodes"});
  args.RequirePos(1, 1);
  auto project = LoadProjectOrFail(args.Pos(0));
  std::vector<TIPNode*> nodes;
  if (!SelectNodesOrReport(*project, args.Opt("--nodes", "all"), nodes, c.Err)) return kExitFailed;

  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TDeviceTransceiver transceiver;
  if (!transceiver.Open()) {
    c.Err << "Can't open UDP transfer port!\n";
    return kExitFailed;
  }
  // Rows keep the order of the selection, so stdout lists units in the order --nodes chose them.
  std::vector<TOnlineRow> rows(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    TOnlineRow& r = rows[i];
    r.Node = nodes[i];
    // Units outside loopback reach are marked done before any send and are never polled.
    if (!ReachableFromBind(c.Globals.Bind, r.Node->IP)) {
      r.Done = true;
      r.Brief = "not contacted: " + r.Node->IP + " is outside 127.0.0.0/8 and the bind address is loopback";
    } else if (!transceiver.ASynCheckDevOnline(r.Node->IP, 0, r.Cmd)) {
      r.Done = true;
      r.Brief = "request not sent";
    }
  }
  // Every polled exchange ends by itself (no ack in 0.5 s, no return in 5 s); the bound is a backstop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // A pass ends the loop when no row is still pending; rows still pending at the 15 s deadline
  // keep Done false and are printed with "no result".
  for (bool busy = true; busy && std::chrono::steady_clock::now() < deadline;) {
    busy = false;
    for (TOnlineRow& r : rows) {
      if (r.Done) continue;
      bool online = false;
      TCmdReturnStatus s = transceiver.CheckOnlineRet(*r.Cmd, online);
      // crsNone means the exchange has not finished yet; the row is polled again on the next pass.
      if (s == crsNone) {
        busy = true;
        continue;
      }
      r.Done = true;
      // Online needs both a successful exchange and the device's own report that it is present.
      r.Online = s == crsExecSucc && online;
      r.Brief = s == crsExecSucc ? (online ? "answered" : "the device reports it is not present") : FailureBrief(s);
      r.Cmd.reset();
      c.Err << r.Node->NodeID << " " << r.Node->IP << " " << (r.Online ? "online" : "offline") << "\n";
    }
    // The pause only happens while something is pending, so the last pass does not wait.
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  // Any offline row, including ones never contacted, makes the exit code kExitSomeNodesFailed; an
  // empty selection gives kExitOk.
  bool allOnline = true;
  for (const TOnlineRow& r : rows) {
    allOnline = allOnline && r.Online;
    c.Out << r.Node->NodeID << "\t" << r.Node->IP << "\t" << (r.Online ? "Online" : "Offline") << "\t"
          << (r.Done ? r.Brief : "no result") << "\n";
  }
  c.Out.flush();
  return allOnline ? kExitOk : kExitSomeNodesFailed;
}
