#pragma once
// Fault runs end to end: a copy of the tables fixture project whose units sit
// on 127.71.<n>.10.., served by an in-process simulator with injected faults,
// and the engines driven as the windows drive them, from a system bound to
// 127.71.<n>.250. The waits of the exchanges are shortened through the
// transceivers' and the engines' settings, so a failing run ends in seconds.
// Each test takes its own <n>, so ctest -j runs them together.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Cli.h"
#include "EngineE2E.h"
#include "TestPackage.h"
#include "devsim/DevSim.h"
#include "engines/DevTypeReader.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/FirmwarePackage.h"
#include "engines/ResRun.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

namespace fault {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Threads of this process now (the engines', the transports', the simulator's).
inline int ThreadCount() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// A thread that has been joined can still be counted for a moment, until the
// kernel has reaped it; under load that moment grows. So a count is "back"
// when it has fallen to the baseline or below, waited for up to a second.
inline bool ThreadsBackTo(int baseline) {
  for (int i = 0; i < 100 && ThreadCount() > baseline; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ThreadCount() <= baseline;
}

// Under ThreadSanitizer the runtime adds a thread of its own with the first
// thread a program starts; starting one before counting keeps it out of the
// comparison. The count is read once it holds still for 10 ms, so the joined
// probe is no longer in it.
inline int SettledThreadCount() {
  std::thread([] {}).join();
  int count = ThreadCount();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int now = ThreadCount();
    if (now == count) break;
    count = now;
  }
  return count;
}

inline long long MsSince(TClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - t).count();
}

// The shortened waits, and the longest a single exchange can take with them.
constexpr int kReplyMs = 150;
constexpr int kReturnMs = 600;
constexpr int kRebootMs = 1500;
constexpr int kExchangeMaxMs = 3 * kReplyMs + kReturnMs;
// The pause between a cancelled attempt and the next request, and the attempts (the engines' default).
constexpr int kRetryPauseMs = 100;
constexpr int kAttempts = 3;
// Rounds of a packet or end step (the transceiver's default): such a step takes up to this many exchanges.
constexpr int kStepRounds = 3;

struct TUnitOutcome {
  int Sync = -1;  // TSyncValue (tables) or 1 Finished / 2 Failed (upgrades)
  std::string Brief;
};

// Counted before anything of a rig starts.
struct TThreadBaseline {
  int BaselineThreads = SettledThreadCount();
};

struct TFaultRig : TThreadBaseline, e2e::TSimSite {
  // `system` false: no runtimes of its own, for runs of the command-line front end.
  explicit TFaultRig(int n, const std::function<void(TDevSimOptions&)>& setup = {}, bool system = true)
      : e2e::TSimSite(fs::temp_directory_path() / ("kvfault-" + std::to_string(::getpid()) + "-" + std::to_string(n)),
                      [n](int host) { return Address(n, host); }, std::nullopt, setup),
        N(n) {
    if (!system) return;

    Net = std::make_unique<TNetRuntime>(TNetOptions{Addr(250), (Dir / "translog.txt").string(), ""});
    TEngineOptions eo;
    eo.RebootWaitTimeoutMs = eo.InstallWaitTimeoutMs = 2000;
    eo.RetryPauseMs = kRetryPauseMs;
    Engines = std::make_unique<TEngineRuntime>(eo);
    Files = std::make_unique<TFileTransceiver>();
    Files->ReplyTimeOut = kReplyMs;
    Files->ReturnTimeOut = kReturnMs;
    Files->RebootTimeOut = kRebootMs;
    Params = std::make_unique<TParamTransceiver>();
    Params->ReplyTimeOut = kReplyMs;
    Params->ReturnTimeOut = kReturnMs;
    if (!Files->Open() || !Params->Open()) throw std::runtime_error("cannot open port 25008 on " + Addr(250));
    DevTypes = std::make_unique<TParamDevTypeReader>(*Params);
  }
  ~TFaultRig() { Shutdown(); }
  // Ends everything in the program's order: engines, transports, then the units.
  void Shutdown() {
    Engines.reset();
    DevTypes.reset();
    Params.reset();
    Files.reset();
    Net.reset();
    Sim.reset();
  }
  // True when every thread the rig started has ended (waits a little for joins in flight).
  bool BackToBaselineThreads() const { return ThreadsBackTo(BaselineThreads); }

  static std::string Address(int n, int host) { return "127.71." + std::to_string(n) + "." + std::to_string(host); }
  std::string Addr(int host) const { return Address(N, host); }
  TIPNode* Node(int nodeID) const { return Project->IPNodes.GetNodeByNodeID(nodeID); }
  std::string IPOf(int nodeID) const { return Node(nodeID)->IP; }
  void Heal(int nodeID) const {
    TDevSimFaults f;
    f.InstallDelayMs = 150;
    Sim->SetFaults(IPOf(nodeID), f);
  }
  void SetFaults(int nodeID, const std::function<void(TDevSimFaults&)>& set) const {
    TDevSimFaults f;
    f.InstallDelayMs = 150;
    set(f);
    Sim->SetFaults(IPOf(nodeID), f);
  }

  // A table run over units as a window's timer drives it, until it ends or
  // `limitMs` pass (then it is stopped as the Stop button does). Outcomes by NodeID.
  std::map<int, TUnitOutcome> RunTables(TResWorkType work, const std::vector<TTableKind>& chain,
                                        const std::vector<int>& nodeIDs, int limitMs) {
    TimedOut = false;
    std::vector<TIPNode*> nodes;
    for (int id : nodeIDs) nodes.push_back(Node(id));
    TResRun run(Plan(), *Files, chain);
    const auto start = TClock::now();
    run.Start(work, nodes);
    while (run.Tick()) {
      if (MsSince(start) > limitMs) {
        run.Stop();
        TimedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ElapsedMs = MsSince(start);
    std::map<int, TUnitOutcome> out;
    for (const auto& r : run.Rows()) out[r.Node->NodeID] = {r.Sync, r.Brief};
    return out;
  }

  // The bytes a unit must hold after a download of `kind`.
  TDownloadPlanner& Plan() {
    if (!Planner) Planner = std::make_unique<TDownloadPlanner>(*Project);
    return *Planner;
  }
  std::string Expected(TTableKind kind, int nodeID) { return Plan().Item(kind, *Node(nodeID)).Content; }
  int ResID(TTableKind kind, int nodeID) { return Plan().Item(kind, *Node(nodeID)).Table->ResID; }
  // Frames of a command code and sub-code a unit received, resends included,
  // from the simulator's log; stops the simulator first (call last).
  int Received(uint8_t code, uint8_t sub, int nodeID) {
    const std::string ip = IPOf(nodeID);
    Shutdown();
    std::ifstream in(Dir / "sim.txt", std::ios::binary);
    char want[5];
    std::snprintf(want, sizeof want, "%02X%02X", code, sub);
    const std::string mark = "UDP R:";
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.find(ip + "  ") == std::string::npos) continue;
      size_t at = line.find(mark);
      size_t hex = at == std::string::npos ? at : line.find(' ', at + mark.size());
      if (hex != std::string::npos && line.size() > hex + 21 && line.compare(hex + 1 + 16, 4, want) == 0) ++n;
    }
    return n;
  }
  // kvdazoviz-cli --bind <system address> ARGS... in this process (a rig made without a system).
  int Cli(std::vector<std::string> args) {
    std::vector<std::string> argv = {"kvdazoviz-cli", "--bind", Addr(250)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    int rc = CliMain(argv, out, err);
    Out = out.str();
    Err = err.str();
    return rc;
  }
  // True when the unit holds exactly what the project would send now.
  bool Holds(TTableKind kind, int nodeID) {
    auto held = Sim->Resource(IPOf(nodeID), static_cast<uint16_t>(ResID(kind, nodeID)));
    return held && held->Data == Expected(kind, nodeID);
  }

  // A firmware package for the device type: a ZIP archive of `imageBytes` of
  // incompressible data and an upgrade.ini; its path.
  std::string Package(const std::string& devType, const std::string& version, size_t imageBytes = 6000) {
    std::string path = (Dir / ("fw-" + version + ".zip")).string();
    std::string image(imageBytes, '\0');
    std::mt19937 rng(7);
    for (auto& c : image) c = static_cast<char>(rng());
    testpkg::WritePackage(path, testpkg::UpgradeIni(devType, version), image);
    return path;
  }
  static size_t Packets(const std::string& file) { return (fs::file_size(file) + 1023) / 1024; }

  // Upgrades of units with one package as the firmware window drives them,
  // until all have ended or `limitMs` pass (then they are stopped). Outcomes by NodeID.
  std::map<int, TUnitOutcome> Upgrade(const std::string& package, const std::vector<int>& nodeIDs, int limitMs) {
    // The units read packages with the same library on their own threads; taking
    // their locks around this read orders the two for ThreadSanitizer, which
    // does not see the C library's own lock inside the time-zone code.
    for (int id : nodeIDs) Sim->Version(IPOf(id));
    TFirmwarePackageInfo info;
    if (!ReadFirmwarePackage(package, info)) throw std::runtime_error("package");
    for (int id : nodeIDs) Sim->Version(IPOf(id));
    std::map<int, TFirmDownloadThread*> threads;
    const auto start = TClock::now();
    for (int id : nodeIDs) {
      TFirmDownloadThread* t = Engines->NewFirmDownload();
      TFirmDownloader& d = *t->Downloader();
      d.SetFirmFile(package);
      d.IP = IPOf(id);
      d.RefID = Node(id)->ID;
      d.FileTransceiver = Files.get();
      d.ParamTransceiver = DevTypes.get();
      d.DevType = info.DevType;
      d.FirmVersion = info.FirmVersion;
      d.CheckRetryMs = 50;
      d.RebootPollMs = 20;
      threads[id] = t;
      t->Start();
    }
    for (bool busy = true; busy;) {
      busy = false;
      for (auto& [id, t] : threads) busy = busy || t->IsRunning();
      if (busy && MsSince(start) > limitMs) {
        TimedOut = true;
        break;
      }
      if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ElapsedMs = MsSince(start);
    std::map<int, TUnitOutcome> out;
    for (auto& [id, t] : threads) {
      TFirmDownloader& d = *t->Downloader();
      out[id] = {d.State == fdsDone ? 1 : d.State == fdsError ? 2 : 3, d.State == fdsDone ? "Finished" : d.ErrorStr};
    }
    Engines->FirmDownloads().StopAll();  // the window's timer empties the manager once all have ended
    return out;
  }

  int N;
  std::unique_ptr<TNetRuntime> Net;
  std::unique_ptr<TEngineRuntime> Engines;
  std::unique_ptr<TFileTransceiver> Files;
  std::unique_ptr<TParamTransceiver> Params;
  std::unique_ptr<TParamDevTypeReader> DevTypes;
  std::unique_ptr<TDownloadPlanner> Planner;
  long long ElapsedMs = 0;
  std::string Out, Err;
  bool TimedOut = false;
};

}  // namespace fault
