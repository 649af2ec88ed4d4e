// The desktop program with an estate of 2000 DS & IM units (2064 in all, about
// 74,000 stations), offscreen: open to an interactive window against the bare
// project load, page and unit switches against one plain QTableView fill of the
// same rows, and the share of one core a table download window's 100-ms timer
// takes while it downloads to every unit of the estate.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "../tests/ui/UiFixture.h"  // the throw-away installation and the silent devices
#include "LargeProject.h"
#include "devsim/DevSim.h"
#include "i18n/Language.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "model/Project.h"
#include "shell/AppPath.h"
#include "shell/Runtime.h"
#include "library/DevicePage.h"
#include "ui/device/BulkApplyForm.h"
#include "ui/device/DeviceExchange.h"
#include "ui/download/BaseResDownloadForm.h"
#include "ui/project/ContentFrame.h"
#include "ui/project/ProjectViewFrame.h"
#include "ui/shell/MainWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEstateUnits = 2000;  // DS & IM units
const std::string kSys = "127.46.255.250";

// Unit i of the estate on 127.46.<i / 200>.<10 + i % 200>, where the simulator serves it.
std::string EstateIP(int, int index) {
  return "127.46." + std::to_string(index / 200) + "." + std::to_string(10 + index % 200);
}

struct TEstate {
  std::unique_ptr<TUiInstall> Inst;
  std::string Root, File;
  TAppPaths Paths;
  IMessageBoxes* Boxes = nullptr;
};
TEstate gEstate;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Until nothing is left to do: queued content frames, layouts, paints.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void BM_ProjectLoad(benchmark::State& st) {
  for (auto _ : st) {
    auto p = std::make_unique<TProject>();
    auto t0 = Clock::now();
    if (!p->LoadFromFile(gEstate.File)) st.SkipWithError("load failed");
    st.SetIterationTime(Seconds(t0));
  }
}

// File > Open until the tree is built and the project's page is shown and painted.
void BM_OpenToInteractiveWindow(benchmark::State& st) {
  for (auto _ : st) {
    auto w = std::make_unique<TDM_MainForm>(gEstate.Paths);
    w->Create();
    w->show();
    Settle();
    auto t0 = Clock::now();
    w->OpenProjectFile(gEstate.File);
    while (!w->ProjectFrame() || !w->ProjectFrame()->ContentFrame()) QApplication::processEvents();
    Settle();
    st.SetIterationTime(Seconds(t0));
    st.counters["tree_units"] = w->ProjectFrame()->Tree().Root()->Count();
  }
}

// The floor: a plain QTableView over a QStandardItemModel with `rows` rows of
// the IP node grid's texts, shown and painted.
void BM_TableViewFill(benchmark::State& st) {
  const int rows = static_cast<int>(st.range(0));
  TProject p;
  p.LoadFromFile(gEstate.File);
  QTableView view;
  view.resize(900, 600);
  view.show();
  Settle();
  for (auto _ : st) {
    auto t0 = Clock::now();
    auto* model = new QStandardItemModel(rows, 9, &view);
    for (int r = 0; r < rows; ++r) {
      const TIPNode* n = p.IPNodes[static_cast<size_t>(r % static_cast<int>(p.IPNodes.Count()))];
      const QString cells[9] = {QString::number(n->NodeID), QString::fromStdString(n->Name),
                                QString::fromStdString(n->IP), QString::fromStdString(n->NetMask),
                                QString::fromStdString(n->Gateway), QString::number(n->IPNodeType),
                                QString::fromStdString(n->Building), QString::fromStdString(n->Input), QString()};
      for (int c = 0; c < 9; ++c) model->setItem(r, c, new QStandardItem(cells[c]));
    }
    QAbstractItemModel* old = view.model();
    view.setModel(model);
    Settle();
    st.SetIterationTime(Seconds(t0));
    delete old;
  }
}

// Page and unit switches in the open window, each until the new content is painted.
struct TOpenWindow {
  TOpenWindow() : W(gEstate.Paths) {
    W.Create();
    W.show();
    W.OpenProjectFile(gEstate.File);
    while (!W.ProjectFrame() || !W.ProjectFrame()->ContentFrame()) QApplication::processEvents();
    Settle();
  }
  TProjectViewFrame& Frame() { return *W.ProjectFrame(); }
  TPagedContentFrame* Content() { return qobject_cast<TPagedContentFrame*>(Frame().ContentFrame()); }
  // The DS & IM unit with this index among the tree's units.
  TTreeNode* Unit(int index) { return Frame().Tree().Root()->Child(32 + index); }
  double Select(TTreeNode* node, const char* page) {
    auto t0 = Clock::now();
    Frame().SelectNode(node);
    while (Frame().Tree().Selected() != node || !Frame().ContentFrame()) QApplication::processEvents();
    if (page && Content()) Content()->SetActivePage(page);
    Settle();
    return Seconds(t0);
  }
  TDM_MainForm W;
};

void BM_SwitchToProjectUnitGrid(benchmark::State& st) {
  TOpenWindow o;
  for (auto _ : st) {
    o.Select(o.Unit(0), nullptr);
    st.SetIterationTime(o.Select(o.Frame().Tree().Root(), "Page_IPNode"));
  }
  st.counters["rows"] = static_cast<double>(o.Frame().Tree().Root()->Count());
}

void BM_SwitchBetweenUnits(benchmark::State& st) {
  TOpenWindow o;
  o.Select(o.Unit(0), "Page_IMConfig");
  int k = 0;
  for (auto _ : st) st.SetIterationTime(o.Select(o.Unit(++k % 2), "Page_IMConfig"));
}

// The gateway table to all 2064 units, served by the simulator: the main
// thread's CPU time over the run's wall time is the share of one core the
// window's timer (tick, grid refresh, paint) takes.
void BM_DownloadWindowTimer(benchmark::State& st) {
  TDevSimOptions o;
  o.StoreDir = gEstate.Root + "store";
  TDevSim sim(o);
  std::string why;
  if (!sim.LoadProject(gEstate.File, &why) || !sim.Start(&why)) {
    st.SkipWithError(("simulator: " + why).c_str());
    return;
  }
  TProject p;
  p.LoadFromFile(gEstate.File);
  for (auto _ : st) {
    TGTDownloadForm f;
    f.SetProject(&p);
    f.show();
    f.SelectAll(true);
    Settle();
    // The project check at Start may warn (a generated estate is not a
    // finished installation): download anyway, as the user would.
    TScriptedMessageBoxes boxes;
    boxes.QueueAnswer(TYNCAnswer::Yes);
    SetMessageBoxes(&boxes);
    // The timer's own work, measured around each tick: the form's tick and
    // the repaint of the grid's cells in view (Qt would repaint only the
    // changed ones among them).
    QObject::disconnect(&f.Timer(), &QTimer::timeout, &f, nullptr);
    double tickCpu = 0;
    int ticks = 0;
    // The main thread sleeps in the event loop between ticks, as in the
    // program (processEvents with a time-out returns at once when nothing is
    // waiting: a loop of it spins and would be measured instead).
    QEventLoop loop;
    QObject::connect(&f.Timer(), &QTimer::timeout, &f, [&] {
      const double c0 = ThreadCpuSeconds();
      f.TimerTick();
      f.Grid()->viewport()->repaint();
      tickCpu += ThreadCpuSeconds() - c0;
      ++ticks;
      if (!f.Timer().isActive()) loop.quit();
    });
    const double cpu0 = ThreadCpuSeconds();
    auto t0 = Clock::now();
    f.StartClicked();
    const double startCpu = ThreadCpuSeconds() - cpu0;
    SetMessageBoxes(gEstate.Boxes);
    if (!f.Timer().isActive()) {
      for (const auto& t : boxes.Texts()) std::printf("%s\n", t.c_str());
      st.SkipWithError("the download did not start");
      return;
    }
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = Seconds(t0), cpu = ThreadCpuSeconds() - cpu0;
    if (f.Timer().isActive()) {
      f.StopClicked();
      st.SkipWithError("the run did not end within 300 s");
    }
    int done = 0;
    for (int r = 0; r < f.Grid()->rowCount(); ++r)
      done += f.Grid()->item(r, TBaseResDownloadForm::colSync)->text() == "Synchronized";
    st.SetIterationTime(wall);
    st.counters["main_thread_pct"] = 100.0 * cpu / wall;  // everything: Start, ticks, the event loop
    st.counters["start_ms"] = 1000.0 * startCpu;         // starting the 2064 workers
    st.counters["timer_pct"] = 100.0 * tickCpu / wall;
    st.counters["ms_per_tick"] = ticks ? 1000.0 * tickCpu / ticks : 0;
    st.counters["rows"] = f.Grid()->rowCount();
    st.counters["synchronized"] = done;
  }
}

// "Apply to Other Units" from one unit's parameter page on the estate, with a
// view on every DS & IM unit and station: the window built, its 2000 units and
// 76,000 stations listed and painted; then one more item ticked (every target's
// fit worked out again and repainted).
void BM_ApplyToOtherUnitsOpen(benchmark::State& st) {
  TProject p;
  p.LoadFromFile(gEstate.File);
  const std::string unitView = "4C537C56FD0452DDADE1E8F33A1C48F4", doorView = "755799C5DA5F5149A82CD76F67138D45",
                    monitorView = "1EE410C3B25B55B7AEC975CC8AE42178";
  for (const auto& u : p.IPNodes) {
    if (u->IPNodeType != ipntDSandIM) continue;
    u->ViewID = unitView;
    for (const auto& d : *u->DSNodes()) d->ViewID = doorView;
    for (const auto& m : *u->IMNodes()) m->ViewID = monitorView;
  }
  TDevicePage page(ptParameter);
  page.SetViewID(unitView);
  if (!page.LoadContent()) return st.SkipWithError("the unit view did not load");
  page.FDeviceID = p.IPNodes.GetNodeByNodeID(33)->ID;
  TParamValueItem* edited = page.Values().GetItems(0);  // one edit: its item comes ticked
  edited->SetModified(true);
  edited->SetOrigin(TValueOrigin::User);
  double tickSeconds = 0, choiceSeconds = 0;
  for (auto _ : st) {
    auto tc = Clock::now();
    {
      TBulkApplyChoice choice(p, page.FDeviceID);  // the core's part of opening, alone
      choice.FromPage(page);
    }
    choiceSeconds += Seconds(tc);
    auto t0 = Clock::now();
    TBulkApplyForm form(p, page);
    form.show();
    Settle();
    st.SetIterationTime(Seconds(t0));
    QTableWidget* items = form.ItemGrid();
    auto t1 = Clock::now();
    for (int r = 0; r < items->rowCount(); ++r)
      if (items->item(r, 0)->checkState() != Qt::Checked) {
        items->item(r, 0)->setCheckState(Qt::Checked);
        break;
      }
    Settle();
    tickSeconds += Seconds(t1);
    st.counters["targets"] = form.TargetGrid()->model()->rowCount();
  }
  st.counters["tick_ms"] = 1000.0 * tickSeconds / static_cast<double>(st.iterations());
  st.counters["choice_ms"] = 1000.0 * choiceSeconds / static_cast<double>(st.iterations());
}

BENCHMARK(BM_ProjectLoad)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToInteractiveWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewFill)->Arg(kEstateUnits + kLargeProjectOtherUnits)->Arg(32)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToProjectUnitGrid)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchBetweenUnits)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyToOtherUnitsOpen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadWindowTimer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Real;
  std::map<std::string, std::map<std::string, double>> Counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      Real[name] = r.GetAdjustedRealTime();
      for (const auto& [k, c] : r.counters) Counters[name][k] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  gEstate.Inst = std::make_unique<TUiInstall>();  // bin/ with the languages, Lib/, Project/
  gEstate.Root = gEstate.Inst->Root;
  gEstate.Paths = gEstate.Inst->Paths;
  gEstate.File = gEstate.Inst->Project("estate.pf");
  LargeProject(EstateIP, kEstateUnits)->SaveToFile(gEstate.File);
  std::printf("estate project: %.1f MB\n", static_cast<double>(fs::file_size(gEstate.File)) / 1e6);

  TRuntime runtime(TRuntimeOptions{TNetOptions{kSys, "", ""}});
  runtime.Lib.LoadLibrary(gEstate.Paths.LibPath);
  TScriptedMessageBoxes boxes;
  SetMessageBoxes(&boxes);
  gEstate.Boxes = &boxes;
  TSilentDevices devices;
  SetDeviceExchangeOverride(&devices);

  benchmark::Initialize(&argc, argv);
  TRatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();
  auto ratio = [&](const char* ours, const char* base, const char* goal) {
    auto a = rep.Real.find(ours), b = rep.Real.find(base);
    if (a != rep.Real.end() && b != rep.Real.end() && b->second > 0)
      std::printf("%s / %s: %.2fx (%s)\n", ours, base, a->second / b->second, goal);
  };
  ratio("BM_OpenToInteractiveWindow", "BM_ProjectLoad", "goal <= 2x");
  ratio("BM_SwitchToProjectUnitGrid", "BM_TableViewFill/2064", "goal <= 2x");
  ratio("BM_SwitchBetweenUnits", "BM_TableViewFill/32", "goal <= 2x");
  ratio("BM_ApplyToOtherUnitsOpen", "BM_TableViewFill/2064", "74,000 rows against 2064; 27x when each row was a widget item");
  if (auto d = rep.Counters.find("BM_DownloadWindowTimer"); d != rep.Counters.end())
    std::printf("download window, %.0f rows: timer %.1f%% of one core (%.1f ms per tick; goal <= 10%%), main thread "
                "%.1f%% (starting the workers %.0f ms), %.0f synchronized\n",
                d->second["rows"], d->second["timer_pct"], d->second["ms_per_tick"], d->second["main_thread_pct"],
                d->second["start_ms"], d->second["synchronized"]);
  SetDeviceExchangeOverride(nullptr);
  SetMessageBoxes(nullptr);
  gEstate.Inst.reset();
  return 0;
}
