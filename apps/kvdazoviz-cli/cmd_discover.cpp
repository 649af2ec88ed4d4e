// kvdazoviz-cli discover [--seconds N]
// kvdazoviz-cli set-ip --node-id N --ip IP --mask MASK --gateway GW [--seconds N]
// kvdazoviz-cli set-ip PROJECT.pf [--nodes LIST] [--seconds N]
// kvdazoviz-cli set-node-id (--node-id N | --serial SN) --new-id M [--seconds N]
//
// Discovery and network set-up over port 25007. On a LAN these packets go to
// the multicast group; with --bind on a loopback address they go only to
// --discovery-target, and without one nothing is sent.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "Commands.h"
#include "ProjectFile.h"
#include "engines/DownloadPlan.h"
#include "net/Bytes.h"
#include "net/IPNodeSearch.h"
#include "net/NetRuntime.h"

namespace {

using TClock = std::chrono::steady_clock;

// The search thread's reports, queued for the command's own thread (as a window's queued signals).
class TDiscoverySession {
public:
  // The three callbacks run on the search thread. Each only copies its report into a queue under
  // FLock and wakes waiters, so all handling happens on the command's thread through WaitFor.
  // set-ip passes search false and finds units by SmallSearch; discover, and set-node-id by serial
  // number, pass true.
  explicit TDiscoverySession(bool search) {
    FThread.Search = search;
    FThread.OnNodeFound = [this](const TNetIPNode* n) { Push(FFound, *n); };
    FThread.OnIPSetupReply = [this](TNetIPNode n) { Push(FSetups, std::move(n)); };
    FThread.OnNodeIDReply = [this](uint8_t r, TNetIPNode n) { Push(FIDReplies, std::make_pair(r, std::move(n))); };
  }
  // Stop and Close come first so that no callback can push into the queues while they are
  // destroyed. With FThread declared last, it is also destroyed before the lock and the queues.
  ~TDiscoverySession() {
    FThread.Stop();
    FThread.Close();
  }

  // Empty when the session can run, else why not.
  std::string Open() {
    // Checked before Open and Start are called, so this case starts no search thread.
    if (FThread.Destination().empty())
      return "discovery from a loopback address needs --discovery-target (a loopback address); nothing was sent";
    if (!FThread.Open())
      return "cannot open the discovery port " + std::to_string(FThread.Options().LocalPort) + " (in use?)";
    FThread.Start();
    return "";
  }
  TIPNodeSearchThread& Thread() { return FThread; }

  // Waits until `until` for the first queued report that `match` accepts (others are dropped).
  template <class T, class F>
  std::optional<T> WaitFor(std::deque<T>& q, TClock::time_point until, F match) {
    // Reports that `match` rejects are consumed here and are lost to later waits too; a setup
    // reply for another unit, for example, is discarded.
    std::unique_lock<std::mutex> l(FLock);
    for (;;) {
      while (!q.empty()) {
        T v = std::move(q.front());
        q.pop_front();
        if (match(v)) return v;
      }
      // Returns nullopt only when the deadline has passed and nothing is queued, so a report that
      // arrives right at the deadline is still drained. Spurious wakeups loop back to the drain,
      // and a deadline already past returns at once after one drain.
      if (FCv.wait_until(l, until) == std::cv_status::timeout && q.empty()) return std::nullopt;
    }
  }

  // These queues are public so that a caller can name the one to wait on. They are read only
  // through WaitFor, which holds FLock just as Push does.
  std::deque<TNetIPNode> FFound, FSetups;
  std::deque<std::pair<uint8_t, TNetIPNode>> FIDReplies;

private:
  template <class Q, class T>
  void Push(Q& q, T v) {
    {
      std::lock_guard<std::mutex> l(FLock);
      q.push_back(std::move(v));
    }
    // Notified after the lock is released, so the woken waiter does not block on it again.
    FCv.notify_all();
  }

  std::mutex FLock;
  std::condition_variable FCv;
  TIPNodeSearchThread FThread;  // last member: stopped before the queues go
};

// Each command keeps the returned runtime in a local declared before its session, so the session
// is destroyed first.
TNetRuntime MakeNet(const TCliContext& c) { return TNetRuntime({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget}); }

std::string Brief(const TNetIPNode& n) {
  return "mac=" + n.Mac + "; sn=" + n.Serialno + "; type=" + n.DevType + "; mask=" + n.Mask + "; gateway=" +
         n.Gateway + "; canchangeip=" + (n.Canmodifyip ? "yes" : "no");
}

// Finds a unit by node ID with small searches, one a second, until `until`.
std::optional<TNetIPNode> FindByNodeID(TDiscoverySession& s, int nodeID, TClock::time_point until) {
  // Only Nodeid is set in the query record; the other fields keep their defaults.
  TNetIPNode ask;
  ask.Nodeid = nodeID;
  for (;;) {
    s.Thread().SmallSearch(ask);
    // Each pass waits at most one second before the small search is repeated; with --seconds 5
    // that is up to five searches. Replies for other node IDs are dropped by the match.
    auto next = std::min(until, TClock::now() + std::chrono::seconds(1));
    if (auto f = s.WaitFor(s.FFound, next, [&](const TNetIPNode& n) { return n.Nodeid == nodeID; })) return f;
    // Checked after a failed wait, so the last wait, shortened to `until`, still counts.
    if (TClock::now() >= until) return std::nullopt;
  }
}

struct TSetIPResult {
  bool Ok = false;
  std::string Brief;
};

// Writes a new IP configuration into the unit with `nodeID`, as Update IP does:
// find it, check it accepts a new address, send the set-up, wait for its answer.
TSetIPResult SetUnitIP(TDiscoverySession& s, int nodeID, const std::string& ip, const std::string& mask,
                       const std::string& gateway, int seconds) {
  // One deadline covers both finding the unit and waiting for its confirmation: if finding takes 4
  // of 5 seconds, one second is left for the set-up.
  const auto until = TClock::now() + std::chrono::seconds(seconds);
  auto found = FindByNodeID(s, nodeID, until);
  if (!found) return {false, "no unit with this node ID answered"};
  if (!found->Canmodifyip) return {false, "the unit does not accept a new IP configuration"};
  TNetIPNode rec = *found;
  // The found address goes into Oldip before IP is overwritten, and the success brief reports it
  // as the old address.
  rec.Oldip = found->IP;
  rec.IP = ip;
  rec.Mask = mask;
  rec.Gateway = gateway;
  // The set-up is sent again each second until a matching answer arrives or the deadline passes.
  for (;;) {
    s.Thread().SetupNode(rec);
    auto next = std::min(until, TClock::now() + std::chrono::seconds(1));
    auto answer = s.WaitFor(s.FSetups, next, [&](const TNetIPNode& n) {
      WriteLog("setup return:" + n.Serialno + " " + std::to_string(n.Nodeid));
      // Every reply is logged, matched or not. A reply matches only when both its serial number
      // and its node ID agree.
      return n.Serialno == rec.Serialno && n.Nodeid == rec.Nodeid;
    });
    // The mask and gateway shown are the ones the unit answered with, not the ones requested.
    if (answer) return {true, "was " + rec.Oldip + "; mask=" + answer->Mask + "; gateway=" + answer->Gateway};
    if (TClock::now() >= until) return {false, "the unit did not confirm the new configuration"};
  }
}

void RequireIPv4(const std::string& opt, const std::string& v) {
  if (!IsDottedIPv4(v)) throw TCliUsageError(opt + " needs a dotted IPv4 address, not '" + v + "'");
}

}  // namespace

int CmdDiscover(TCliContext& c) {
  TCliArgs args(c.Args, {"--seconds"});
  args.RequirePos(0, 0);
  const int seconds = static_cast<int>(args.IntOpt("--seconds", 5, 1, 600));
  TNetRuntime net = MakeNet(c);
  TDiscoverySession s(true);
  if (std::string why = s.Open(); !why.empty()) {
    c.Err << why << "\n";
    return kExitFailed;
  }
  // Listens for the whole --seconds. Each report ends one wait and the loop starts another with
  // the same deadline; WaitFor returns nothing only once that deadline is reached.
  const auto until = TClock::now() + std::chrono::seconds(seconds);
  std::vector<TNetIPNode> found;
  while (auto n = s.WaitFor(s.FFound, until, [](const TNetIPNode&) { return true; })) {
    WriteLog("On IP Node Find");
    c.Err << "found " << n->Nodeid << " " << n->IP << "\n";
    found.push_back(*n);
  }
  // Stopped once the listening time is over; the session's destructor calls Stop again later.
  s.Thread().Stop();
  // Reports are not merged, so a unit that answers several times appears once per report.
  // stable_sort keeps those repeats in arrival order under their node ID.
  std::stable_sort(found.begin(), found.end(), [](const TNetIPNode& a, const TNetIPNode& b) { return a.Nodeid < b.Nodeid; });
  for (const TNetIPNode& n : found) c.Out << n.Nodeid << "\t" << n.IP << "\tFound\t" << Brief(n) << "\n";
  c.Out.flush();
  // Finding no unit gives exit 3, the same code as a unit that failed.
  return found.empty() ? kExitSomeNodesFailed : kExitOk;
}

int CmdSetIP(TCliContext& c) {
  TCliArgs args(c.Args, {"--node-id", "--ip", "--mask", "--gateway", "--nodes", "--seconds"});
  args.RequirePos(0, 1);
  const int seconds = static_cast<int>(args.IntOpt("--seconds", 5, 1, 600));
  struct TJob {
    int NodeID;
    std::string IP, Mask, Gateway, Problem;
  };
  std::vector<TJob> jobs;
  // Without a project there is one job, from --node-id, --ip, --mask and --gateway. With a project
  // there is one job per chosen unit, using the addresses the project holds.
  if (args.PosCount() == 0) {
    if (args.Opt("--nodes")) throw TCliUsageError("--nodes needs a project file");
    TJob j;
    // Parsed before the presence check, so a malformed value is reported as such. A missing
    // --node-id gives 0 here and is refused on the next line.
    j.NodeID = static_cast<int>(args.IntOpt("--node-id", 0, 0, 0xFFFF));
    if (!args.Opt("--node-id")) throw TCliUsageError("option --node-id is required");
    j.IP = args.ReqOpt("--ip");
    j.Mask = args.ReqOpt("--mask");
    j.Gateway = args.ReqOpt("--gateway");
    RequireIPv4("--ip", j.IP);
    RequireIPv4("--mask", j.Mask);
    RequireIPv4("--gateway", j.Gateway);
    jobs.push_back(j);
  } else {
    // Mixing is refused both ways: --nodes without a project, and the single-unit options with
    // one.
    for (const char* o : {"--node-id", "--ip", "--mask", "--gateway"})
      if (args.Opt(o)) throw TCliUsageError(std::string(o) + " is not used with a project file");
    auto project = LoadProjectOrFail(args.Pos(0));
    std::vector<TIPNode*> nodes;
    if (!SelectNodesOrReport(*project, args.Opt("--nodes", "all"), nodes, c.Err)) return kExitFailed;
    for (TIPNode* n : nodes) {
      // A unit with unusable addresses still gets a job with Problem set. It is then listed as
      // Failed and included in the failed list without being contacted.
      TJob j{n->NodeID, n->IP, n->NetMask, n->Gateway, ""};
      // A unit is never given an address, mask or gateway that the project does not really hold.
      if (!IsDottedIPv4(j.IP) || !IsDottedIPv4(j.Mask) || !IsDottedIPv4(j.Gateway))
        j.Problem = "the project gives no valid IP, mask and gateway for this unit";
      jobs.push_back(j);
    }
  }
  TNetRuntime net = MakeNet(c);
  // Search is off; set-ip finds each unit through FindByNodeID's small searches.
  TDiscoverySession s(false);
  if (std::string why = s.Open(); !why.empty()) {
    c.Err << why << "\n";
    return kExitFailed;
  }
  bool allOk = true;
  std::vector<int> failed;
  for (const TJob& j : jobs) {
    // A job with a Problem starts as failed, with Problem as its brief, and skips the network.
    TSetIPResult r{false, j.Problem};
    if (j.Problem.empty()) {
      c.Err << "setting " << j.NodeID << " to " << j.IP << "\n";
      r = SetUnitIP(s, j.NodeID, j.IP, j.Mask, j.Gateway, seconds);
    }
    // Every job runs even after a failure, and the exit code is 3 if any job failed.
    allOk = allOk && r.Ok;
    if (!r.Ok) failed.push_back(j.NodeID);
    c.Out << j.NodeID << "\t" << j.IP << "\t" << (r.Ok ? "Updated" : "Failed") << "\t" << r.Brief << "\n";
    c.Out.flush();
  }
  if (args.PosCount() > 0) ReportFailedNodes(c.Err, failed);  // a --nodes list needs the project
  return allOk ? kExitOk : kExitSomeNodesFailed;
}

int CmdSetNodeID(TCliContext& c) {
  TCliArgs args(c.Args, {"--node-id", "--serial", "--new-id", "--seconds"});
  args.RequirePos(0, 0);
  const bool byNodeID = args.Opt("--node-id").has_value();
  const std::string serial = args.Opt("--serial", "");
  // Exactly one of --node-id and --serial is allowed; both or neither is a usage error. An empty
  // --serial value counts as absent.
  if (byNodeID == !serial.empty()) throw TCliUsageError("give the unit by --node-id or by --serial");
  if (!args.Opt("--new-id")) throw TCliUsageError("option --new-id is required");
  // When the unit is given by --serial, this is 0 and is not used.
  const int oldID = static_cast<int>(args.IntOpt("--node-id", 0, 0, 0xFFFF));
  // The range 1 to 500 is checked before the cast, so the value fits in uint16_t.
  const auto newID = static_cast<uint16_t>(args.IntOpt("--new-id", 1, 1, 500));
  const int seconds = static_cast<int>(args.IntOpt("--seconds", 10, 1, 600));

  TNetRuntime net = MakeNet(c);
  TDiscoverySession s(!byNodeID);  // a serial number is found by full search passes
  if (std::string why = s.Open(); !why.empty()) {
    c.Err << why << "\n";
    return kExitFailed;
  }
  const auto until = TClock::now() + std::chrono::seconds(seconds);
  // By node ID, small searches are repeated each second. By serial number, the first full-search
  // report with that serial number is taken and the others are dropped.
  std::optional<TNetIPNode> unit =
      byNodeID ? FindByNodeID(s, oldID, until)
               : s.WaitFor(s.FFound, until, [&](const TNetIPNode& n) { return n.Serialno == serial; });
  const std::string who = byNodeID ? std::to_string(oldID) : serial;
  if (!unit) {
    c.Out << (byNodeID ? who : "-") << "\t-\tFailed\tno unit " << who << " answered\n";
    return kExitSomeNodesFailed;
  }
  c.Err << "changing " << unit->Serialno << " (" << unit->Nodeid << ") to " << newID << "\n";
  WriteLog(unit->Serialno + " " + unit->DevType + " set nodeid");
  s.Thread().ModifyNodeID(*unit, newID);
  // This wait shares the search's deadline, so a slow find leaves less time for the answer.
  auto answer = s.WaitFor(s.FIDReplies, until, [&](const std::pair<uint8_t, TNetIPNode>& a) {
    WriteLog(a.second.Serialno + " " + a.second.DevType + " set nodeid return");
    // Matched on serial number and device type. The node ID is left out of the match because it is
    // the value being changed.
    return a.second.Serialno == unit->Serialno && a.second.DevType == unit->DevType;
  });
  if (!answer) {
    c.Out << unit->Nodeid << "\t" << unit->IP << "\tFailed\tthe unit did not answer the change\n";
    return kExitSomeNodesFailed;
  }
  // Result 0 is success; any other value is shown as a refusal with its number. Either way, the
  // line gives the node ID and IP from the answer.
  const bool ok = answer->first == 0;
  c.Out << answer->second.Nodeid << "\t" << answer->second.IP << "\t" << (ok ? "Changed" : "Failed") << "\t"
        << (ok ? "was " + std::to_string(unit->Nodeid) : "the unit refused (result " + std::to_string(answer->first) + ")")
        << "\n";
  c.Out.flush();
  return ok ? kExitOk : kExitSomeNodesFailed;
}
