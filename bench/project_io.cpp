// Project file load and save against pugixml alone on the same large file, at
// 500 and 2000 DS & IM units. Prints each figure as a ratio to the bare
// library measured in the same run, and the growth of the load's time per unit.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "LargeProject.h"
#include "model/Project.h"
#include "model/Utility.h"

namespace {

std::string gDir;
constexpr int kUnitsSmall = 500, kUnitsEstate = 2000;  // DS & IM units
std::string FileIn(int64_t units = kUnitsSmall) { return gDir + "/large" + std::to_string(units) + ".pf"; }
std::string FileOut() { return gDir + "/out.pf"; }

// Loading is timed from an empty object to a filled one; freeing the result
// afterwards is left out on both sides. A cold load meets memory as a freshly
// started program does: the freed memory goes back to the system first, so
// every page is faulted in again.
template <class TObject, class TLoad>
void TimedLoads(benchmark::State& state, bool cold, TLoad load) {
  const std::string file = FileIn(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) malloc_trim(0);
    auto object = std::make_unique<TObject>();
    state.ResumeTiming();
    if (!load(*object, file)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(object.get());
    state.PauseTiming();
    object.reset();
    state.ResumeTiming();
  }
}

bool PugiLoad(pugi::xml_document& doc, const std::string& file) { return bool(doc.load_file(file.c_str())); }
bool ProjectLoad(TProject& p, const std::string& file) { return p.LoadFromFile(file); }

void BM_PugiLoad(benchmark::State& state) { TimedLoads<pugi::xml_document>(state, false, PugiLoad); }
void BM_ProjectLoad(benchmark::State& state) { TimedLoads<TProject>(state, false, ProjectLoad); }
void BM_PugiLoadCold(benchmark::State& state) { TimedLoads<pugi::xml_document>(state, true, PugiLoad); }
void BM_ProjectLoadCold(benchmark::State& state) { TimedLoads<TProject>(state, true, ProjectLoad); }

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

BENCHMARK(BM_PugiLoad)->Arg(kUnitsSmall)->Arg(kUnitsEstate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectLoad)->Arg(kUnitsSmall)->Arg(kUnitsEstate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PugiLoadCold)->Arg(kUnitsSmall)->Arg(kUnitsEstate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectLoadCold)->Arg(kUnitsSmall)->Arg(kUnitsEstate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PugiSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the real and CPU time per iteration of each run for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, std::pair<double, double>> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred)
        Times[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] = {
            r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/kvbench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  gDir = tmpl;
  for (int units : {kUnitsSmall, kUnitsEstate}) {
    LargeProject(LargeProjectIP, units)->SaveToFile(FileIn(units));
    std::printf("project file, %d DS & IM units: %.1f MB\n", units,
                static_cast<double>(std::filesystem::file_size(FileIn(units))) / 1e6);
  }

  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto ratio = [&](const char* ours, const char* base, const char* goal) {
    auto a = reporter.Times.find(ours), b = reporter.Times.find(base);
    if (a == reporter.Times.end() || b == reporter.Times.end() || b->second.first <= 0) return;
    std::printf("%s / %s: real time %.2fx, CPU time %.2fx (%s)\n", ours, base, a->second.first / b->second.first,
                a->second.second / b->second.second, goal);
  };
  ratio("BM_ProjectLoad/500", "BM_PugiLoad/500", "for information: the warm goal is withdrawn");
  ratio("BM_ProjectLoad/2000", "BM_PugiLoad/2000", "for information");
  ratio("BM_ProjectLoadCold/500", "BM_PugiLoadCold/500", "goal <= 2.0x");
  ratio("BM_ProjectLoadCold/2000", "BM_PugiLoadCold/2000", "goal <= 2.0x");
  ratio("BM_ProjectSave", "BM_PugiSave", "goal <= 2.0x");
  // Linear growth: the load's time per unit at 2000 DS & IM units against 500
  // (each project also has the same 64 other units).
  for (const char* name : {"BM_ProjectLoad", "BM_ProjectLoadCold"}) {
    auto small = reporter.Times.find(std::string(name) + "/500");
    auto big = reporter.Times.find(std::string(name) + "/2000");
    if (small == reporter.Times.end() || big == reporter.Times.end()) continue;
    const double nSmall = kUnitsSmall + kLargeProjectOtherUnits, nBig = kUnitsEstate + kLargeProjectOtherUnits;
    std::printf("%s per unit, 2000 / 500 units: real time %.2fx, CPU time %.2fx (goal <= 1.2x)\n", name,
                big->second.first / nBig / (small->second.first / nSmall),
                big->second.second / nBig / (small->second.second / nSmall));
  }
  std::filesystem::remove_all(gDir);
  return 0;
}
