// Device table generation on a large project: the DS and IM name lists for every
// unit as receiving unit, and every unit's video resource table. Reported as a
// ratio to a floor that walks the same model and appends the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LargeProject.h"
#include "model/Project.h"
#include "model/Utility.h"

namespace {

// 564 units with mapping: 32 guard units, 32 common-station units, 250
// door-station-and-monitor units, 250 indoor-monitor units, in 10 buildings;
// monitors mapped to guard units and video resources mapped across units.
std::unique_ptr<TProject> BuildMappedProject() {
  auto p = std::make_unique<TProject>();
  for (int b = 0; b < 10; ++b) {
    auto bld = std::make_unique<TBuilding>();
    bld->ID = GetGUIDStr();
    bld->BuildingNo = std::to_string(b + 1);
    bld->Name = "Building " + bld->BuildingNo;
    p->Buildings.Add(std::move(bld));
  }
  auto addr = [](int i) { return i < 10 ? "0" + std::to_string(i) : std::to_string(i); };
  auto station = [&](std::unique_ptr<TBaseDeviceNode> d, int i, const std::string& name) {
    d->ID = GetGUIDStr();
    d->Addr = addr(i);
    d->Input = std::to_string(100 + i);
    d->Name = name + " " + std::to_string(i);
    return d;
  };
  int nodeID = 1;
  auto unit = [&](uint8_t type, int n) {
    auto u = std::make_unique<TIPNode>();
    u->ID = GetGUIDStr();
    u->SetIPNodeType(type);
    u->NodeID = nodeID++;
    u->Name = "Unit " + std::to_string(u->NodeID);
    u->Input = std::to_string(u->NodeID);
    u->IP = "127.0." + std::to_string(u->NodeID / 250) + "." + std::to_string(u->NodeID % 250 + 1);
    u->Building = p->Buildings[static_cast<size_t>(n / 57)]->ID;
    return u;
  };
  const int kGuards = 32, kCS = 32, kDSIM = 250, kIM = 250;
  int n = 0;
  std::vector<std::unique_ptr<TIPNode>> units;
  for (int i = 0; i < kCS; ++i, ++n) {
    auto u = unit(ipntCS, n);
    for (int a = 1; a <= 4; ++a) u->CSNodes()->Add(station(std::make_unique<TCSNode>(), a, "Entrance"));
    units.push_back(std::move(u));
  }
  auto monitors = [&](TIPNode& u, int count, int mapped) {
    for (int a = 1; a <= count; ++a) {
      auto m = std::make_unique<TIMNode>();
      if (a <= mapped) m->VirtualAddr = std::to_string(1000 + (a % kGuards));
      u.IMNodes()->Add(station(std::move(m), a, a <= mapped ? "Concierge" : "Flat"));
    }
  };
  for (int i = 0; i < kDSIM; ++i, ++n) {
    auto u = unit(ipntDSandIM, n);
    for (int a = 1; a <= 2; ++a) u->DSNodes()->Add(station(std::make_unique<TDSNode>(), a, "Door"));
    monitors(*u, 8, 2);
    units.push_back(std::move(u));
  }
  for (int i = 0; i < kIM; ++i, ++n) {
    auto u = unit(IpntIM, n);
    monitors(*u, 24, 4);
    units.push_back(std::move(u));
  }
  nodeID = 1000;
  for (int i = 0; i < kGuards; ++i, ++n) units.push_back(unit(ipntGL, n));
  for (auto& u : units) p->IPNodes.Add(std::move(u));
  // Eight video resources per unit, half of them mapped to another unit's first resource.
  const size_t count = p->IPNodes.Count();
  for (size_t i = 0; i < count; ++i)
    for (int r = 1; r <= 8; ++r) {
      auto v = std::make_unique<TVideoResource>();
      v->ID = GetGUIDStr();
      v->ResID = r;
      v->Name = "Camera " + std::to_string(r);
      v->ResType = rtCAM;
      v->Enabled = r != 8;
      p->IPNodes[i]->VideoResources.Add(std::move(v));
    }
  for (size_t i = 0; i < count; ++i)
    for (int r = 1; r <= 4; ++r) {
      const TIPNode* other = p->IPNodes[(i * 7 + static_cast<size_t>(r) * 31) % count];
      TVideoResource* v = p->IPNodes[i]->VideoResources[static_cast<size_t>(r - 1)];
      v->MapNodeID = other->ID;
      v->MapResID = other->VideoResources[0]->ID;
      v->ResProp = rpMap;
    }
  return p;
}

TProject& Large(int which) {
  static std::unique_ptr<TProject> projects[2];
  if (!projects[which]) {
    setenv("KVDAZOVIZ_ANSI_CODEPAGE", "1252", 1);
    projects[which] = which == 0 ? LargeProject() : BuildMappedProject();
  }
  return *projects[which];
}

size_t GenerateAll(TProject& p) {
  size_t bytes = 0;
  for (const auto& u : p.IPNodes) {
    bytes += p.GenDSNameList("", u->ID).size();
    bytes += p.GenIMNameList("", u->ID).size();
    bytes += p.GenVResTable(u->ID).size();
  }
  return bytes;
}

// Sizes of the three tables per unit, so the floor appends exactly as many bytes.
const std::vector<size_t>& TableSizes(int which) {
  static std::vector<size_t> sizes[2];
  if (sizes[which].empty()) {
    TProject& p = Large(which);
    for (const auto& u : p.IPNodes) {
      sizes[which].push_back(p.GenDSNameList("", u->ID).size());
      sizes[which].push_back(p.GenIMNameList("", u->ID).size());
      sizes[which].push_back(p.GenVResTable(u->ID).size());
    }
  }
  return sizes[which];
}

// The floor: the same walks over the model, appending names and inputs, then
// filling up to the table's size.
size_t FloorAll(TProject& p, const std::vector<size_t>& sizes) {
  size_t k = 0, bytes = 0;
  std::string out;
  auto finish = [&](size_t size) {
    if (out.size() < size) out.append(size - out.size(), ' ');
    out.resize(size);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  };
  for (const auto& receiver : p.IPNodes) {
    for (int list = 0; list < 2; ++list) {
      out.clear();
      for (const auto& u : p.IPNodes) {
        const TDeviceNodes* ims = u->IMNodes();
        if (!ims) continue;
        for (const auto& m : *ims) {
          out += m->Input;
          out += m->Name;
          out += m->Addr;
        }
      }
      finish(sizes[k++]);
    }
    out.clear();
    for (const auto& u : p.IPNodes)
      if (u.get() == receiver.get())
        for (const auto& v : u->VideoResources) out += v->Name;
    finish(sizes[k++]);
  }
  return bytes;
}

// Argument 0: the project-file benchmark's project; 1: the mapped project.
void BM_TablesFloor(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  TProject& p = Large(which);
  const auto& sizes = TableSizes(which);
  size_t bytes = 0;
  for (auto _ : state) bytes = FloorAll(p, sizes);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TablesFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TablesGenerate(benchmark::State& state) {
  TProject& p = Large(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) bytes = GenerateAll(p);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TablesGenerate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ratio of the generation to the floor after the usual report.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration) {
        // "BM_TablesFloor/0/min_time:2.000" -> kind "BM_TablesFloor", project "0"
        const std::string name = r.benchmark_name();
        const size_t a = name.find('/'), b = name.find('/', a + 1);
        FTimes[name.substr(a + 1, b - a - 1)][name.substr(0, a)] = r.GetAdjustedRealTime();
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& [project, t] : FTimes)
      if (t.count("BM_TablesFloor") && t.count("BM_TablesGenerate") && t["BM_TablesFloor"] > 0)
        std::printf("tables, %s project: generation / floor = %.2f (goal <= 3)\n",
                    project == "0" ? "project-file" : "mapped", t["BM_TablesGenerate"] / t["BM_TablesFloor"]);
  }

private:
  std::map<std::string, std::map<std::string, double>> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
