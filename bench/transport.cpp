// Blocking exchanges per second between the transport and the simulator over
// loopback, single-threaded and with 64 parallel senders, with the log on and
// off; each as a ratio to a raw UDP request/answer loop measured in the same run.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "devsim/DevSim.h"
#include "net/DataParse.h"
#include "net/NetRuntime.h"
#include "net/UdpSocket.h"

namespace {

const std::string kSys = "127.23.0.1", kEcho = "127.23.0.2", kUnit = "127.23.0.10";
constexpr uint16_t kOnlinePort = 43100, kResPort = 43101, kEchoPort = 43102;

// The floor: one thread answering every datagram at once.
struct TEchoServer {
  // Opens the socket before the thread starts polling it; each wake-up echoes every queued
  // datagram back to its sender before it polls again.
  TEchoServer() {
    Sock.Open(kEcho, kEchoPort);
    Thread = std::thread([this] {
      std::string d, from;
      uint16_t port = 0;
      pollfd fds[2] = {{Sock.Fd(), POLLIN, 0}, {Waker.Fd(), POLLIN, 0}};
      // The loop ends when poll fails or the waker becomes readable; a -1 time-out makes poll wait
      // with no limit.
      while (poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN))
        while (Sock.ReceiveNow(d, from, &port)) Sock.SendTo(d, from, port);
    });
  }
  // Waking must come before join: the thread waits in poll with no time-out and would otherwise
  // never return.
  ~TEchoServer() {
    Waker.Wake();
    Thread.join();
  }
  TUdpSocket Sock;
  TWaker Waker;
  std::thread Thread;
};

// Members are built before the body runs, so the echo floor is already answering when the
// simulator and the transport start; a failed bind is only printed.
struct TEnv {
  TEnv() {
    TDevSimOptions o;
    o.OnlinePort = kOnlinePort;
    o.ResPort = kResPort;
    Sim = std::make_unique<TDevSim>(o);
    TDevSimUnitConfig c;
    c.IP = kUnit;
    Sim->AddUnit(c);
    if (!Sim->Start()) std::fprintf(stderr, "simulator cannot bind %s\n", kUnit.c_str());
    Rt = std::make_unique<TNetRuntime>(TNetOptions{kSys, "", ""});
    Transfer = UDPCmdTransferManager().GetTransfer(kResPort);
    if (!Transfer) std::fprintf(stderr, "transport cannot bind %s:%d\n", kSys.c_str(), kResPort);
    LogFile = (std::filesystem::temp_directory_path() / "kv-bench-translog.txt").string();
  }
  TEchoServer Echo;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TNetRuntime> Rt;
  TUDPCmdTransfer* Transfer = nullptr;
  std::string LogFile;
};

// A function-local static is built once on first use, even when 64 benchmark threads reach it
// together, and all of them share it.
TEnv& Env() {
  static TEnv env;
  return env;
}

// Setup and Teardown hooks run once per run, outside the threads, so the log state is fixed before
// any sender starts.
void LogOff(const benchmark::State&) { Env().Rt->Log().StopLog(); }
void LogOn(const benchmark::State&) { Env().Rt->Log().StartLog(Env().LogFile); }

void BM_RawUdp(benchmark::State& state) {
  Env();
  // Each thread has its own socket on a system-chosen port, so every echo returns to the thread
  // that sent it.
  TUdpSocket s;
  s.Open(kSys, 0);
  std::string req(20, 'q'), got, from;
  for (auto _ : state) {
    s.SendTo(req, kEcho, kEchoPort);
    if (s.Receive(got, from, 1000) != TRecvResult::Data) state.SkipWithError("echo lost");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Transport(benchmark::State& state) {
  TEnv& env = Env();
  TParse_ReadProperty_S body;
  // The body is packed once; each iteration copies the packed bytes into a new command, so packing
  // is not timed.
  body.DeviceAddr = 0xFFFF;
  body.PropertyID = 2;
  body.Len = 18;
  body.DoPacking();
  int64_t failed = 0;
  for (auto _ : state) {
    TUDPCmd cmd(body.CmdCode, body.SubCode);
    cmd.CmdID = static_cast<uint16_t>(GetNextCmdID());
    cmd.CmdData = body.CmdData;
    cmd.WantReturn = true;
    // A failed exchange is counted rather than ending the run, so lost exchanges appear in the
    // "failed" counter.
    if (!env.Transfer->SendCmd(0xF1, cmd, kUnit, kResPort)) ++failed;
  }
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failed));
  state.SetItemsProcessed(state.iterations());
}

// Each Threads call adds one run; real time is used because with 64 threads the rate must follow
// wall-clock time.
BENCHMARK(BM_RawUdp)->Name("RawUdp")->UseRealTime()->Threads(1)->Threads(64);
BENCHMARK(BM_Transport)->Name("Transport/log:off")->Setup(LogOff)->UseRealTime()->Threads(1)->Threads(64);
BENCHMARK(BM_Transport)->Name("Transport/log:on")->Setup(LogOn)->Teardown(LogOff)->UseRealTime()->Threads(1)->Threads(64);

// Keeps each run's exchanges per second to print the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      auto it = r.counters.find("items_per_second");
      // The full run name is the key, for example "Transport/log:on/real_time/threads:64", which
      // main matches on.
      if (it != r.counters.end()) Rates[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* threads : {"threads:1", "threads:64"}) {
    double floor = 0;
    for (const auto& [name, rate] : reporter.Rates)
      if (name.find("RawUdp") == 0 && name.find(threads) != std::string::npos) floor = rate;
    if (floor <= 0) continue;
    std::printf("\n%s  raw UDP floor %.0f exchanges/s\n", threads, floor);
    for (const auto& [name, rate] : reporter.Rates)
      if (name.find("Transport") == 0 && name.find(threads) != std::string::npos)
        std::printf("  %-40s %9.0f /s  ratio %.2f\n", name.c_str(), rate, rate / floor);
  }
  for (const char* log : {"log:off", "log:on"}) {
    double one = 0, many = 0;
    for (const auto& [name, rate] : reporter.Rates) {
      if (name.find(log) == std::string::npos) continue;
      // 9 is the length of "threads:1", so this matches only names that end there and not a longer
      // count such as "threads:16".
      if (name.find("threads:1") != std::string::npos && name.find("threads:1") + 9 == name.size()) one = rate;
      if (name.find("threads:64") != std::string::npos) many = rate;
    }
    // A ratio above 1 means 64 parallel senders reach more exchanges per second than one.
    if (one > 0 && many > 0) std::printf("Transport %s: 64 senders / 1 sender = %.2f\n", log, many / one);
  }
  benchmark::Shutdown();
  return 0;
}
