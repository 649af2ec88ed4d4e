// The download and firmware engines against the simulator over loopback, with
// the communication log on: the gateway table of a large project to 200 units at
// once, and a 2 MiB firmware package to 16 units at once. Each figure is a ratio
// to a raw stop-and-wait transfer of the same bytes, with the same number of
// parallel streams, measured in the same iteration. Under seeded datagram loss
// (both directions) the figures are outcomes instead: units that ended done,
// and how often each table was stored and each install carried out, counted
// in the simulator's log.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "LargeProject.h"
#include "devsim/DevSim.h"
#include "engines/DevTypeReader.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/ResRun.h"
#include "LargeProject.h"
#include "model/Project.h"
#include "model/Utility.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "net/UdpSocket.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kSys = "127.44.255.250";
constexpr int kUpgradeUnits = 16;
constexpr size_t kPackLen = 1024;
constexpr int kEchoThreads = 4;  // as many as the simulator's workers
constexpr uint16_t kEchoPort = 44000;

fs::path BenchDir() {
  fs::path d = fs::temp_directory_path() / "kv-bench-engines";
  fs::create_directories(d);
  return d;
}

// Unit i of the large project sits on 127.44.<i / 200>.<10 + i % 200>.
std::string UnitIP(int i) { return "127.44." + std::to_string(i / 200) + "." + std::to_string(10 + i % 200); }

// The shared large installation with its units on this benchmark's addresses:
// its gateway table names every unit. An estate of 2000 units gets the project
// of 2000 DS & IM units.
std::unique_ptr<TProject> EngineProject(int units) {
  return LargeProject([](int, int index) { return UnitIP(index); }, units > 500 ? 2000 : 500);
}

// Units 0..count-1 of the large project in `sim`, started; false (the benchmark skipped) when they cannot bind.
bool StartUnits(TDevSim& sim, int count, benchmark::State& st) {
  for (int i = 0; i < count; ++i) {
    TDevSimUnitConfig c;
    c.IP = UnitIP(i);
    c.NodeID = i + 1;
    sim.AddUnit(c);
  }
  if (sim.Start()) return true;
  st.SkipWithError("the simulator cannot bind its units");
  return false;
}

long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

std::string SimLogPath(const char* what, int lossPercent) {
  return (BenchDir() / ("sim-" + std::string(what) + "-" + std::to_string(lossPercent) + ".txt")).string();
}

// What the simulated units did, from their log: "<ip>  stored resource <id> ..."
// per table stored, "<ip>  installing ..." per install carried out.
struct TSimLogCounts {
  std::map<std::string, int> Stored;    // by "<ip> <resource id>"
  std::map<std::string, int> Installs;  // by unit
  int TablesStored = 0, StoredTwice = 0, MaxInstalls = 0;
};

TSimLogCounts CountSimLog(const std::string& path) {
  TSimLogCounts n;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    for (const char* mark : {"  stored resource ", "  installing "}) {
      const size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      const size_t ipAt = line.rfind("  ", at - 1);
      const std::string ip = line.substr(ipAt == std::string::npos ? 0 : ipAt + 2, at - (ipAt == std::string::npos ? 0 : ipAt + 2));
      if (mark[2] == 's') {
        const std::string rest = line.substr(at + std::strlen(mark));
        ++n.Stored[ip + " " + rest.substr(0, rest.find(' '))];
      } else {
        ++n.Installs[ip];
      }
    }
  }
  for (const auto& [key, count] : n.Stored) {
    n.TablesStored += count;
    n.StoredTwice += count > 1;
  }
  for (const auto& [ip, count] : n.Installs) n.MaxInstalls = std::max(n.MaxInstalls, count);
  return n;
}

// The floor: each stream sends its bytes in 1024-byte datagrams and waits for a
// 13-byte answer before the next, to echo threads that answer at once.
struct TEchoPool {
  TEchoPool() {
    for (int k = 0; k < kEchoThreads; ++k) {
      auto s = std::make_unique<TUdpSocket>();
      s->Open(Addr(k), kEchoPort);
      TUdpSocket* sock = s.get();
      Socks.push_back(std::move(s));
      Threads.emplace_back([this, sock] {
        std::string d, from;
        uint16_t port = 0;
        const std::string answer(13, '\xA1');
        pollfd fds[2] = {{sock->Fd(), POLLIN, 0}, {Waker.Fd(), POLLIN, 0}};
        while (poll(fds, 2, -1) >= 0 && !(fds[1].revents & POLLIN))
          while (sock->ReceiveNow(d, from, &port)) sock->SendTo(answer, from, port);
      });
    }
  }
  ~TEchoPool() {
    Waker.Wake();
    for (auto& t : Threads) t.join();
  }
  static std::string Addr(int k) { return "127.44.254." + std::to_string(k + 1); }

  // Seconds for `streams` parallel stop-and-wait transfers of `bytes` each.
  double Run(int streams, size_t bytes) {
    const std::string packet(kPackLen, 'r');
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> senders;
    for (int i = 0; i < streams; ++i)
      senders.emplace_back([&, i] {
        TUdpSocket s;
        s.Open(kSys, 0);
        ++ready;
        while (!go) std::this_thread::yield();
        std::string d, from;
        for (size_t sent = 0; sent < bytes; sent += kPackLen) {
          s.SendTo(packet.substr(0, std::min(kPackLen, bytes - sent)), Addr(i % kEchoThreads), kEchoPort);
          if (s.Receive(d, from, 1000) != TRecvResult::Data) sent -= kPackLen;  // lost: send it again
        }
      });
    while (ready < streams) std::this_thread::yield();
    auto t0 = Clock::now();
    go = true;
    for (auto& t : senders) t.join();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }

  TWaker Waker;
  std::vector<std::unique_ptr<TUdpSocket>> Socks;
  std::vector<std::thread> Threads;
};

void Report(benchmark::State& st, double engine, double floor, double payload, long rssGrowthKiB) {
  st.SetIterationTime(engine);
  st.counters["engine_MBps"] = payload / engine / 1e6;
  st.counters["floor_MBps"] = payload / floor / 1e6;
  st.counters["ratio_to_floor"] = floor / engine;
  st.counters["rss_growth_MiB"] = static_cast<double>(rssGrowthKiB) / 1024.0;
}

void BM_GatewayTableDownload(benchmark::State& st) {
  const int kDownloadUnits = static_cast<int>(st.range(0));
  auto project = EngineProject(kDownloadUnits);
  TDevSimOptions o;
  o.StoreDir = (BenchDir() / "store").string();
  TDevSim sim(o);
  if (!StartUnits(sim, kDownloadUnits, st)) return;
  std::vector<TIPNode*> nodes;
  for (int i = 0; i < kDownloadUnits; ++i) nodes.push_back(project->IPNodes[static_cast<size_t>(i)]);
  TEchoPool echo;
  size_t tableBytes = 0;
  // One runtime for all iterations, as in the program: command IDs keep counting
  // instead of restarting at a random seed that could repeat IDs the units still remember.
  TNetRuntime net({kSys, (BenchDir() / "translog.txt").string(), ""});
  TEngineRuntime engines;
  TFileTransceiver ft;
  ft.Open();
  for (auto _ : st) {
    TDownloadPlanner plan(*project);
    tableBytes = plan.GatewayTable().size();
    const double floor = echo.Run(kDownloadUnits, tableBytes);

    const long rss0 = RssKiB();
    TResRun run(plan, ft, {TTableKind::Gateway});
    auto t0 = Clock::now();
    run.Start(rwtDownload, nodes);
    while (run.Tick()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double engine = std::chrono::duration<double>(Clock::now() - t0).count();
    for (const auto& r : run.Rows())
      if (r.Sync != svSynchronized) st.SkipWithError(("unit failed: " + r.Brief).c_str());
    const long growth = RssKiB() - rss0;
    Report(st, engine, floor, static_cast<double>(tableBytes) * kDownloadUnits, growth);
    // Worker thread, row and the simulated unit's copy of the table, per unit.
    st.counters["rss_per_unit_KiB"] = static_cast<double>(growth) / kDownloadUnits;
  }
  st.counters["table_KiB"] = static_cast<double>(tableBytes) / 1024.0;
}
BENCHMARK(BM_GatewayTableDownload)->Arg(1)->Arg(50)->Arg(200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// An estate: 2000 units at once, the project's own 2064-unit gateway table; one
// iteration keeps the run to a minute on a shared machine.
BENCHMARK(BM_GatewayTableDownload)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

std::string MakePackage(const std::string& devType, size_t imageBytes) {
  std::string path = (BenchDir() / "firmware.zip").string();
  std::string image(imageBytes, '\0');
  std::mt19937 rng(5);
  for (auto& c : image) c = static_cast<char>(rng());
  const std::string ini = "[DEVICE TYPE]\r\n" + devType + "\r\n[FIREWARE VER]\r\nV9.9.9\r\n";
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  zip_int64_t i = zip_file_add(z, "image.bin", zip_source_buffer(z, image.data(), image.size(), 0), 0);
  zip_set_file_compression(z, i, ZIP_CM_STORE, 0);
  zip_file_add(z, "upgrade.ini", zip_source_buffer(z, ini.data(), ini.size(), 0), 0);
  zip_close(z);
  return path;
}

void BM_Firmware2MiBTo16Units(benchmark::State& st) {
  const int lossPercent = static_cast<int>(st.range(0));
  TDevSimOptions o;
  o.StoreDir = (BenchDir() / "store-fw").string();
  o.DefaultFaults.InstallDelayMs = 0;
  o.DefaultFaults.DropPercent = lossPercent;
  o.DefaultFaults.Seed = 7;
  if (lossPercent > 0) o.LogFile = SimLogPath("fw", lossPercent);
  auto sim = std::make_unique<TDevSim>(o);
  TDevSim& simRef = *sim;
  std::vector<std::string> ips;
  for (int i = 0; i < kUpgradeUnits; ++i) {
    TDevSimUnitConfig c;
    c.IP = "127.45.0." + std::to_string(10 + i);
    c.NodeID = i + 1;
    c.IPNodeType = ipntCS;
    ips.push_back(c.IP);
    simRef.AddUnit(c);
  }
  if (!simRef.Start()) {
    st.SkipWithError("the simulator cannot bind its units");
    return;
  }
  const std::string devType = TDevSim::DefaultUnitDevType(ipntCS);
  const std::string package = MakePackage(devType, 2 << 20);
  const size_t packageBytes = fs::file_size(package);
  TEchoPool echo;
  TNetRuntime net({kSys, (BenchDir() / "translog.txt").string(), ""});
  TEngineRuntime engines;
  TFileTransceiver ft;
  TParamTransceiver pt;
  ft.Open();
  pt.Open();
  TParamDevTypeReader types(pt);
  for (auto _ : st) {
    engines.FirmDownloads().Clear();
    const double floor = echo.Run(kUpgradeUnits, packageBytes);

    std::vector<TFirmDownloadThread*> threads;
    for (const auto& ip : ips) {
      TFirmDownloadThread* t = engines.NewFirmDownload();
      TFirmDownloader& d = *t->Downloader();
      d.SetFirmFile(package);
      d.IP = ip;
      d.FileTransceiver = &ft;
      d.ParamTransceiver = &types;
      d.DevType = devType;
      d.FirmVersion = "V9.9.9";
      threads.push_back(t);
    }
    const long rss0 = RssKiB();  // images loaded: what follows is the transfer itself
    auto t0 = Clock::now();
    engines.FirmDownloads().StartAll();
    for (auto* t : threads) t->WaitEnded(600000);
    const double engine = std::chrono::duration<double>(Clock::now() - t0).count();
    int finished = 0;
    for (auto* t : threads) {
      if (t->Downloader()->State == fdsDone) {
        ++finished;
      } else if (lossPercent == 0) {
        st.SkipWithError(("unit failed: " + t->Downloader()->ErrorStr).c_str());
      } else {
        std::fprintf(stderr, "%s: %s\n", t->Downloader()->IP.c_str(), t->Downloader()->ErrorStr.c_str());
      }
    }
    Report(st, engine, floor, static_cast<double>(packageBytes) * kUpgradeUnits, RssKiB() - rss0);
    st.counters["finished"] = finished;
  }
  if (lossPercent > 0) {
    sim.reset();  // its log is complete once it has stopped
    const TSimLogCounts n = CountSimLog(SimLogPath("fw", lossPercent));
    st.counters["installs_max_per_unit"] = n.MaxInstalls;
    st.counters["units_installed"] = static_cast<double>(n.Installs.size());
  }
}
BENCHMARK(BM_Firmware2MiBTo16Units)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Firmware2MiBTo16Units)->Arg(5)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// All six tables of the large project to 200 units at once under seeded loss of
// `range(0)` % of the datagrams in and out, with `range(1)` attempts (the
// engines' default, 3, unless given) and the units' loss seeded with `range(2)`.
// Counters: units Synchronized and not, the run's seconds against the bound of
// the slowest unit (every attempt of every table lost at its end, every step,
// each of its rounds, query and cancel taking its longest), and from the simulator's log the
// tables stored (each table at most once per unit).
void BM_AllTablesUnderLoss(benchmark::State& st) {
  const int lossPercent = static_cast<int>(st.range(0));
  constexpr int kUnits = 200;
  auto project = EngineProject(kUnits);
  std::vector<TIPNode*> nodes;
  for (int i = 0; i < kUnits; ++i) nodes.push_back(project->IPNodes[static_cast<size_t>(i)]);
  const std::string simLog = SimLogPath("tables", lossPercent);
  TNetRuntime net({kSys, (BenchDir() / "translog.txt").string(), ""});
  TEngineOptions options;
  options.DownloadAttempts = static_cast<int>(st.range(1));
  TEngineRuntime engines(options);
  TFileTransceiver ft;
  ft.Open();
  const std::vector<TTableKind>& chain = AllResourcesChain();
  for (auto _ : st) {
    TDownloadPlanner plan(*project);
    double boundSec = 0;
    for (TIPNode* n : nodes) {
      double unitSec = 0;
      for (TTableKind k : chain) {
        const double packets = std::max<size_t>(1, (plan.Item(k, *n).Content.size() + kPackLen - 1) / kPackLen);
        const double exchangeSec = (3 * ft.ReplyTimeOut + ft.ReturnTimeOut) / 1000.0;
        // Request, packets and end (these two every round), query after a lost end, cancel.
        const double exchanges = 1 + (packets + 1) * ft.StepRounds + 2;
        unitSec += engines.Options().DownloadAttempts * (exchanges * exchangeSec + engines.Options().RetryPauseMs / 1000.0);
      }
      boundSec = std::max(boundSec, unitSec);
    }
    int synced = 0;
    std::map<std::string, int> briefs;
    double seconds = 0;
    {
      TDevSimOptions o;
      o.StoreDir = (BenchDir() / "store-loss").string();
      fs::remove_all(o.StoreDir);  // the units start empty: every table is stored in this run
      o.LogFile = simLog;
      o.DefaultFaults.DropPercent = lossPercent;
      o.DefaultFaults.Seed = static_cast<uint32_t>(st.range(2));
      TDevSim sim(o);
      if (!StartUnits(sim, kUnits, st)) return;
      TResRun run(plan, ft, chain);
      const auto t0 = Clock::now();
      run.Start(rwtDownload, nodes);
      while (run.Tick()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seconds = std::chrono::duration<double>(Clock::now() - t0).count();
      for (const auto& r : run.Rows()) {
        if (r.Sync == svSynchronized)
          ++synced;
        else
          ++briefs[r.Brief];
      }
    }
    const TSimLogCounts n = CountSimLog(simLog);
    st.SetIterationTime(seconds);
    st.counters["synchronized"] = synced;
    st.counters["failed"] = kUnits - synced;
    st.counters["seconds"] = seconds;
    st.counters["bound_seconds"] = boundSec;
    st.counters["tables_stored"] = n.TablesStored;
    st.counters["stored_twice"] = n.StoredTwice;
    for (const auto& [brief, count] : briefs) std::fprintf(stderr, "loss %d%%: %d unit(s) \"%s\"\n", lossPercent, count, brief.c_str());
  }
}
BENCHMARK(BM_AllTablesUnderLoss)
    ->Args({1, 3, 7})
    ->Args({5, 3, 7})
    ->Args({20, 3, 7})
    ->Args({20, 3, 8})
    ->Args({20, 3, 9})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
