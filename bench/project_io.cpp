// Project file load and save against pugixml alone on the same large file.
// Prints each figure as a ratio to the bare library measured in the same run.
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
std::string FileIn() { return gDir + "/large.pf"; }
std::string FileOut() { return gDir + "/out.pf"; }

// Loading is timed from an empty object to a filled one; freeing the result
// afterwards is left out on both sides. A cold load meets memory as a freshly
// started program does: the freed memory goes back to the system first, so
// every page is faulted in again.
template <class TObject, class TLoad>
void TimedLoads(benchmark::State& state, bool cold, TLoad load) {
  const std::string file = FileIn();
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

BENCHMARK(BM_PugiLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PugiLoadCold)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ProjectLoadCold)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
  auto ratio = [&](const char* ours, const char* base, const char* goal) {
    auto a = reporter.Times.find(ours), b = reporter.Times.find(base);
    if (a == reporter.Times.end() || b == reporter.Times.end() || b->second.first <= 0) return;
    std::printf("%s / %s: real time %.2fx, CPU time %.2fx (%s)\n", ours, base, a->second.first / b->second.first,
                a->second.second / b->second.second, goal);
  };
  ratio("BM_ProjectLoad", "BM_PugiLoad", "goal <= 2.0x");
  ratio("BM_ProjectLoadCold", "BM_PugiLoadCold", "for information");
  ratio("BM_ProjectSave", "BM_PugiSave", "goal <= 2.0x");
  std::filesystem::remove_all(gDir);
  return 0;
}
