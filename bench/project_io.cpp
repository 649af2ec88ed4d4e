// Project file load and save against pugixml alone on the same large file.
// Prints each figure as a ratio to the bare library measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "model/Project.h"
#include "model/Utility.h"

namespace {

std::string gDir;
std::string FileIn() { return gDir + "/large.pf"; }
std::string FileOut() { return gDir + "/out.pf"; }

// 500 DS & IM units with 4 door stations, 32 monitors and 24 video resources each,
// 32 common-station units, 32 guard units, 20 buildings.
std::unique_ptr<TProject> LargeProject() {
  auto p = std::make_unique<TProject>();
  p->Name = "Large installation";
  p->Description = "Benchmark\nproject";
  std::vector<std::string> buildings;
  for (int b = 1; b <= 20; ++b) {
    auto x = std::make_unique<TBuilding>();
    x->ID = GetGUIDStr();
    x->BuildingNo = std::to_string(b);
    x->Name = "Building " + std::to_string(b);
    buildings.push_back(x->ID);
    p->Buildings.SortAdd(std::move(x));
  }
  auto unit = [&](int nodeID, uint8_t type, const std::string& name) {
    auto n = std::make_unique<TIPNode>();
    n->ID = GetGUIDStr();
    n->NodeID = nodeID;
    n->SetIPNodeType(type);
    n->Name = name;
    n->IP = "10." + std::to_string(nodeID / 250) + "." + std::to_string(nodeID % 250) + ".1";
    n->NetMask = "255.255.255.0";
    n->Gateway = "10.0.0.200";
    n->Building = buildings[static_cast<size_t>(nodeID) % buildings.size()];
    return n;
  };
  for (int i = 1; i <= 32; ++i) {
    auto n = unit(i, ipntCS, "CS_" + WideStr_z(i, 2));
    for (int a = 1; a <= 4; ++a) {
      auto c = std::make_unique<TCSNode>();
      c->ID = GetGUIDStr();
      c->Addr = WideStr_z(a, 2);
      c->Name = "Common station " + std::to_string(a);
      c->Input = "90" + std::to_string(a);
      n->CSNodes()->Add(std::move(c));
    }
    p->IPNodes.SortAdd(std::move(n));
  }
  for (int i = 1; i <= 500; ++i) {
    int id = 32 + i;
    auto n = unit(id, ipntDSandIM, "Unit_" + WideStr_z(id, 3));
    n->Input = std::to_string(i);
    for (int a = 1; a <= 4; ++a) {
      auto d = std::make_unique<TDSNode>();
      d->ID = GetGUIDStr();
      d->Addr = WideStr_z(a, 2);
      d->Name = "Door " + std::to_string(a);
      d->Input = WideStr_z(a, 2);
      n->DSNodes()->Add(std::move(d));
    }
    for (int a = 1; a <= 32; ++a) {
      auto m = std::make_unique<TIMNode>();
      m->ID = GetGUIDStr();
      m->Addr = WideStr_z(a, 2);
      m->Name = "Resident M\xC3\xBCller " + std::to_string(a);
      m->Uni_Name = m->Name;
      m->Input = "1" + WideStr_z(a, 2);
      n->IMNodes()->Add(std::move(m));
    }
    for (int r = 1; r <= 24; ++r) {
      auto v = std::make_unique<TVideoResource>();
      v->ID = GetGUIDStr();
      v->ResID = r;
      v->Name = "Camera " + std::to_string(r);
      v->ResType = r <= 4 ? rtDS : r <= 20 ? rtCAM : rtQSW;
      v->ResProp = rpPublic;
      v->Enabled = true;
      n->VideoResources.Add(std::move(v));
    }
    p->IPNodes.SortAdd(std::move(n));
  }
  for (int i = 1; i <= 32; ++i) p->IPNodes.SortAdd(unit(600 + i, ipntGL, "GU_" + std::to_string(600 + i)));
  return p;
}

// Loading is timed from an empty object to a filled one; freeing the result
// afterwards is left out on both sides.
void BM_PugiLoad(benchmark::State& state) {
  const std::string file = FileIn();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<pugi::xml_document>();
    state.ResumeTiming();
    if (!doc->load_file(file.c_str())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc->first_child());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}

void BM_ProjectLoad(benchmark::State& state) {
  const std::string file = FileIn();
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<TProject>();
    state.ResumeTiming();
    if (!p->LoadFromFile(file)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(p->IPNodes.Count());
    state.PauseTiming();
    p.reset();
    state.ResumeTiming();
  }
}

void BM_PugiSave(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_file(FileIn().c_str());
  for (auto _ : state) {
    if (!doc.save_file(FileOut().c_str(), "  ", pugi::format_indent, pugi::encoding_utf8))
      state.SkipWithError("save failed");
  }
}

void BM_ProjectSave(benchmark::State& state) {
  TProject p;
  p.LoadFromFile(FileIn());
  for (auto _ : state) p.SaveToFile(FileOut());
}

BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the real and CPU time per iteration of each run for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, std::pair<double, double>> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) Times[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/kvbench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  gDir = tmpl;
  LargeProject()->SaveToFile(FileIn());
  std::printf("project file: %.1f MB\n", static_cast<double>(std::filesystem::file_size(FileIn())) / 1e6);

  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto ratio = [&](const char* ours, const char* base) {
    auto a = reporter.Times.find(ours), b = reporter.Times.find(base);
    if (a == reporter.Times.end() || b == reporter.Times.end() || b->second.first <= 0) return;
    std::printf("%s / %s: real time %.2fx, CPU time %.2fx (goal <= 2.0x)\n", ours, base,
                a->second.first / b->second.first, a->second.second / b->second.second);
  };
  ratio("BM_ProjectLoad", "BM_PugiLoad");
  ratio("BM_ProjectSave", "BM_PugiSave");
  std::filesystem::remove_all(gDir);
  return 0;
}
