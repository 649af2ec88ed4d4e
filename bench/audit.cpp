// The project check and the installation audit, each as a ratio to what it is
// held against, measured in the same iteration:
//  - validating the large project / one generation pass (every table kind once
//    over all units: room and gateway tables, both name lists for one receiving
//    unit, every unit's video table and monitor map); goal <= 1;
//  - auditing 200 simulated units / checking all six tables on the same units
//    with the check engine (TResRun); goal <= 1.5. Units sit on 127.46.x.y, the
//    program on 127.46.255.250; every exchange ends by the transport's limits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "LargeProject.h"
#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/ResRun.h"
#include "library/LibRuntime.h"
#include "library/ViewDefaults.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/InstallationAudit.h"
#include "shell/ProjectValidation.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kSys = "127.46.255.250";
constexpr int kAuditUnits = 200;
const std::string kLib = std::string(KV_SOURCE_DIR) + "/Lib/";

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

size_t GenerationPass(TProject& p) {
  size_t bytes = p.GenBuildingRoomTable("").size() + p.GenGatewayTable().size();
  const std::string receiver = p.IPNodes[0]->ID;
  bytes += p.GenDSNameList("", receiver).size() + p.GenIMNameList("", receiver).size();
  for (const auto& u : p.IPNodes) bytes += p.GenVResTable(u->ID).size() + p.GenIMMapGL(u->ID).size();
  return bytes;
}

void BM_ValidateVsGeneration(benchmark::State& st) {
  setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
  auto p = LargeProject();
  size_t findings = 0;
  double gen = 0, val = 0;  // totals over the iterations
  for (auto _ : st) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(GenerationPass(*p));
    gen += Seconds(t0);
    t0 = Clock::now();
    findings = ValidateProject(*p).size();
    const double v = Seconds(t0);
    val += v;
    st.SetIterationTime(v);
  }
  st.counters["findings"] = static_cast<double>(findings);
  st.counters["ratio_to_generation"] = val / gen;
}
BENCHMARK(BM_ValidateVsGeneration)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

std::string UnitIP(int i) { return "127.46." + std::to_string(i / 200) + "." + std::to_string(10 + i % 200); }

// Argument: stored values compared per unit (0: units without a view, as the large project has).
void BM_AuditVsCheck(benchmark::State& st) {
  const int stored = static_cast<int>(st.range(0));
  auto project = LargeProject([](int, int index) { return UnitIP(index); });
  std::string view;
  for (const auto& d : LoadViewDefaults(kLib))
    if (d.DeviceClass == "IPG") view = d.ViewID;
  TDevSimOptions o;
  o.StoreDir = (fs::temp_directory_path() / "kv-bench-audit").string();
  TDevSim sim(o);
  sim.SetPropertyDefaults(LibraryDefaults(kLib));
  std::vector<TIPNode*> nodes;
  for (int i = 0; i < kAuditUnits; ++i) {
    TIPNode* n = project->IPNodes[static_cast<size_t>(i)];
    TDevSimUnitConfig c;
    c.IP = n->IP;
    c.NodeID = n->NodeID;
    c.IPNodeType = ipntDSandIM;
    sim.AddUnit(c);
    if (stored > 0) {
      n->ViewID = view;
      TDeviceValueStore* s = project->ValueStoreManager.CreateNew(n->ID);
      for (int k = 0; k < stored; ++k) s->ParamValues.SetValueByID(100 + k, "1");
    }
    nodes.push_back(n);
  }
  if (!sim.Start()) {
    st.SkipWithError("the simulator cannot bind its units");
    return;
  }
  TNetRuntime net({kSys, "", ""});
  TEngineRuntime engines;
  TLibRuntime lib;
  lib.LoadLibrary(kLib);
  TFileTransceiver ft;
  ft.Open();
  ParameterTransceiver().Open();
  {
    // The units hold their tables, as after commissioning: the check then runs every table's
    // query instead of ending at the first table a unit lacks.
    TDownloadPlanner plan(*project);
    TResRun run(plan, ft, AllResourcesChain());
    run.Start(rwtDownload, nodes);
    const auto until = Clock::now() + std::chrono::minutes(5);
    while (run.Tick() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& r : run.Rows())
      if (r.Sync != svSynchronized) {
        st.SkipWithError(("download failed: " + r.Brief).c_str());
        return;
      }
  }
  double check = 0, audit = 0, start = 0;  // totals over the iterations
  for (auto _ : st) {
    TDownloadPlanner plan(*project);
    TResRun run(plan, ft, AllResourcesChain());
    auto t0 = Clock::now();
    run.Start(rwtCheck, nodes);
    while (run.Tick()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    check += Seconds(t0);

    TAuditOptions options;
    options.Bind = kSys;
    TInstallationAudit a(*project, ft, ParameterTransceiver(), options);
    t0 = Clock::now();
    a.Start(nodes);
    start += Seconds(t0);
    while (a.Tick()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double t = Seconds(t0);
    audit += t;
    for (const auto& u : a.Units())
      if (!u.Online) st.SkipWithError("a simulated unit did not answer");
    st.SetIterationTime(t);
  }
  st.counters["check_s"] = check / static_cast<double>(st.iterations());
  st.counters["ratio_to_check"] = audit / check;
  st.counters["start_share"] = start / audit;  // preparing: the tables' bytes, the views' items
}
BENCHMARK(BM_AuditVsCheck)->Arg(0)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
