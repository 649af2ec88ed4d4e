// Ten parameter items applied to 200 simulated units by the bulk apply (device
// type check, write and read-back of each item, at most 32 units at once), as a
// ratio to the same writes made by a bare loop of property writes over the
// transport, one after the other, measured in the same iteration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "library/DevicePage.h"
#include "library/ForwardingExchange.h"
#include "library/LibRuntime.h"
#include "library/ParamTransceiverExchange.h"
#include "model/IPNode.h"
#include "model/ParamValueStore.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/BulkParamApply.h"

namespace {

const std::string kSys = "127.46.255.250";
constexpr uint16_t kOnlinePort = 43300, kResPort = 43301;
constexpr int kUnits = 200;
const std::string kView = "4C537C56FD0452DDADE1E8F33A1C48F4";  // the DS & IM unit
const std::vector<int32_t> kItems{100, 101, 102, 104, 110, 111, 112, 113, 120, 121};
using Clock = std::chrono::steady_clock;

std::string UnitIP(int i) { return "127.46.0." + std::to_string(10 + i); }

// CPU seconds of the whole process, user and system: the simulated units run
// in it too, so this is the work both sides of every exchange cost.
double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TEnv {
  TEnv() {
    Lib.LoadLibrary(std::string(KV_SOURCE_DIR) + "/Lib/");
    TDevSimOptions o;
    o.OnlinePort = kOnlinePort;
    o.ResPort = kResPort;
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(std::string(KV_SOURCE_DIR) + "/Lib/"));
    for (int i = 0; i < kUnits; ++i) {
      TDevSimUnitConfig c;
      c.IP = UnitIP(i);
      c.NodeID = i + 1;
      c.IPNodeType = ipntDSandIM;
      Sim->AddUnit(c);
      auto n = std::make_unique<TIPNode>();
      n->ID = "U" + std::to_string(i);
      n->NodeID = i + 1;
      n->IP = c.IP;
      n->ViewID = kView;
      n->SetIPNodeType(ipntDSandIM);
      Nodes.push_back(std::move(n));
    }
    if (!Sim->Start()) std::fprintf(stderr, "simulator cannot bind 127.46.0.x\n");
    Rt = std::make_unique<TNetRuntime>(TNetOptions{kSys, "", ""});
    Transceiver = std::make_unique<TParamTransceiver>(kResPort, kResPort);
    Exchange = std::make_unique<TParamTransceiverExchange>(*Transceiver);
    TDevicePage page(ptParameter);
    page.SetViewID(kView);
    page.LoadContent();
    Source = ApplySourceOf(page, kItems);
    for (const TApplyItem& i : Source.Items) Bytes.push_back(page.Values().GetItemByID(i.ID)->GetCommValueStr());
  }
  ~TEnv() { Sim->Stop(); }
  TLibRuntime Lib;
  std::unique_ptr<TDevSim> Sim;
  std::vector<std::unique_ptr<TIPNode>> Nodes;
  std::unique_ptr<TNetRuntime> Rt;
  std::unique_ptr<TParamTransceiver> Transceiver;
  std::unique_ptr<TParamTransceiverExchange> Exchange;
  TApplySource Source;
  std::vector<std::string> Bytes;
};

// Counts the exchanges the bulk apply sees fail and then sends again: an ack
// later than the transport's 500 ms (a unit or the receiving thread not run
// for that long) costs its device a whole ack time-out.
class TCountingExchange : public TForwardingExchange {
public:
  using TForwardingExchange::TForwardingExchange;
  TCmdReturnStatus CheckPropertyRead(int h, std::string& d) override { return Count(FInner.CheckPropertyRead(h, d)); }
  TCmdReturnStatus CheckPropertyWrite(int h) override { return Count(FInner.CheckPropertyWrite(h)); }
  int Failed = 0;

private:
  TCmdReturnStatus Count(TCmdReturnStatus s) {
    Failed += s != crsNone && s != crsExecSucc;
    return s;
  }
};

TEnv& Env() {
  static TEnv env;
  return env;
}

// The baseline: each write started and waited for, unit after unit.
double BareLoop(TEnv& e, int& failures) {
  const auto t0 = Clock::now();
  for (int u = 0; u < kUnits; ++u) {
    for (size_t k = 0; k < e.Source.Items.size(); ++k) {
      const int h = e.Exchange->StartPropertyWrite(UnitIP(u), 65535, e.Source.Items[k].ID, 0, e.Bytes[k]);
      TCmdReturnStatus st = h ? crsNone : crsSendError;
      while (st == crsNone) {
        st = e.Exchange->CheckPropertyWrite(h);
        if (st == crsNone) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (h) e.Exchange->Release(h);
      failures += st != crsExecSucc;
    }
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_BulkApply10ItemsTo200Units(benchmark::State& st) {
  TEnv& e = Env();
  std::vector<TIPNode*> units;
  for (const auto& n : e.Nodes) units.push_back(n.get());
  for (auto _ : st) {
    int failures = 0;
    const double cpu0 = ProcessCpu();
    const double bare = BareLoop(e, failures);
    const double cpu1 = ProcessCpu();
    TValueStoreManager stores;
    TCountingExchange counting(*e.Exchange);
    TBulkParamApply apply(counting, &stores);
    const auto t0 = Clock::now();
    apply.Start(e.Source, ApplyTargetsOf(units, false));
    while (apply.Running()) {
      apply.Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double bulk = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu2 = ProcessCpu();
    st.SetIterationTime(bulk);
    // Where no core is idle, the wall-time ratio tends to the ratio of CPU work.
    st.counters["bare_cpu_s"] = cpu1 - cpu0;
    st.counters["bulk_cpu_s"] = cpu2 - cpu1;
    st.counters["cpu_ratio"] = (cpu2 - cpu1) / (cpu1 - cpu0);
    st.counters["bare_s"] = bare;
    st.counters["bulk_s"] = bulk;
    st.counters["ratio_to_bare"] = bulk / bare;
    st.counters["bare_failures"] = failures;
    st.counters["bulk_failed_exchanges"] = counting.Failed;
    st.counters["bulk_not_verified"] = 0;
    for (const TApplyRow& r : apply.Rows()) st.counters["bulk_not_verified"] += !r.Ok();
  }
}
BENCHMARK(BM_BulkApply10ItemsTo200Units)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
