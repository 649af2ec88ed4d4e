// kvdazoviz-cli commission PROJECT.pf --node NODEID (--serial SN | --mac MAC) [--firmware PKG.zip]
//   [--skip-params] [--from-step NAME] [--seconds N] [--wait SECONDS] [--lib DIR]
// Puts a unit found on the network in the place of the project's unit NODEID:
// node ID, IP configuration, waiting for it at its new address, all six
// tables, the stored properties and parameters of the unit and its stations,
// the firmware package if given, and a check of all tables. The unit is found
// by a scan of --seconds (5) and refused, before anything is written, when it
// is of another kind, its serial number answers twice, or it is another unit
// of the project. One line per step on stdout: NAME, STATE, MESSAGE
// (tab-separated). Exit 0 when every step succeeded; 3 when a step failed (its
// name and message on stderr, with the --from-step to go on from); 1 for bad
// arguments, a refused unit, or Ctrl-C.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <ostream>
#include <thread>

#include "Commands.h"
#include "Interrupt.h"
#include "LibCommon.h"
#include "ProjectFile.h"
#include "engines/EngineRuntime.h"
#include "engines/EngineText.h"
#include "library/LibRuntime.h"
#include "library/ParamTransceiverExchange.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/ReplaceCandidates.h"
#include "shell/ReplaceDiscovery.h"
#include "shell/UnitReplacement.h"

namespace {
using TClock = std::chrono::steady_clock;

std::string PlainMac(const std::string& mac) {
  std::string out;
  for (char ch : mac)
    if (std::isxdigit(static_cast<unsigned char>(ch))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

const char* StateWord(TStepState s) {
  switch (s) {
    case TStepState::Done: return "Done";
    case TStepState::Failed: return "Failed";
    case TStepState::Stopped: return "Stopped";
    case TStepState::Skipped: return "Skipped";
    case TStepState::Running: return "Running";
    case TStepState::NotRun: break;
  }
  return "Not run";
}

struct TCommissionArgs {
  std::string Project, Serial, Mac;
  int NodeID = 0;
  TReplaceStep From = TReplaceStep::NodeID;
  TReplaceOptions Options;
  int ScanSeconds = 5;
  std::string LibPath;
};

TCommissionArgs ParseArgs(const std::vector<std::string>& raw) {
  TCliArgs args(raw, {"--node", "--serial", "--mac", "--firmware", "--from-step", "--seconds", "--wait", "--lib"},
                {"--skip-params"});
  args.RequirePos(1, 1);
  TCommissionArgs a;
  a.Project = args.Pos(0);
  if (!args.Opt("--node")) throw TCliUsageError("option --node is required");
  a.NodeID = static_cast<int>(args.IntOpt("--node", 0, 1, 0xFFFF));
  a.Serial = args.Opt("--serial", "");
  a.Mac = PlainMac(args.Opt("--mac", ""));
  if (a.Serial.empty() == a.Mac.empty()) throw TCliUsageError("give the new unit by --serial or by --mac");
  if (args.Opt("--mac") && a.Mac.size() != 12) throw TCliUsageError("--mac needs 12 hex digits");
  if (auto step = args.Opt("--from-step"); step && !ReplaceStepByName(*step, a.From))
    throw TCliUsageError("unknown step '" + *step + "'; steps: " + ReplaceStepNames());
  a.Options.FirmwarePackage = args.Opt("--firmware", "");
  a.Options.SkipParams = args.Flag("--skip-params");
  a.Options.ComeBackBoundMs = static_cast<int>(args.IntOpt("--wait", a.Options.ComeBackBoundMs / 1000, 1, 3600) * 1000);
  a.ScanSeconds = static_cast<int>(args.IntOpt("--seconds", a.ScanSeconds, 1, 600));
  a.LibPath = CliLibPath(args);
  return a;
}

// Scans until the unit shows, then a second more so a second unit with its serial number shows too.
std::optional<TNetIPNode> FindUnit(TReplaceDiscovery& d, const TCommissionArgs& a) {
  const auto until = TClock::now() + std::chrono::seconds(a.ScanSeconds);
  auto settled = until;
  std::optional<TNetIPNode> unit;
  while (TClock::now() < std::min(until, settled)) {
    for (const TNetIPNode& n : LatestRecords(d.Found())) {
      if (a.Serial.empty() ? n.Mac != a.Mac : n.Serialno != a.Serial) continue;
      if (!unit) settled = TClock::now() + std::chrono::seconds(1);
      unit = n;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return unit;
}
}  // namespace

int CmdCommission(TCliContext& c) {
  TCommissionArgs a;
  try {
    a = ParseArgs(c.Args);
  } catch (const TCliUsageError& e) {
    // Bad arguments end with 1 here: 3 is kept for a step that failed.
    c.Err << e.what() << "\n";
    for (const TCliCommand& cmd : CliCommands())
      if (std::string(cmd.Name) == "commission") c.Err << "usage: kvdazoviz-cli " << cmd.Usage << "\n";
    return kExitFailed;
  }
  TCliMessageBoxes boxes(c.Err);
  auto project = LoadProjectOrFail(a.Project);
  TIPNode* unit = nullptr;
  for (const auto& n : project->IPNodes)
    if (n->NodeID == a.NodeID) unit = n.get();
  if (!unit) {
    c.Err << "the project has no unit with node ID " << a.NodeID << "\n";
    return kExitFailed;
  }
  TLibRuntime lib;
  lib.LoadLibrary(a.LibPath);
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TEngineRuntime engines;
  TFileTransceiver files;
  if (!files.Open()) {
    c.Err << EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!") << "\n";
    return kExitFailed;
  }
  TParamTransceiverExchange exchange(ParameterTransceiver());
  TReplaceDiscovery discovery(true);
  if (std::string why = discovery.Open(); !why.empty()) {
    c.Err << why << "\n";
    return kExitFailed;
  }
  const std::optional<TNetIPNode> picked = FindUnit(discovery, a);
  if (!picked) {
    c.Err << "no unit with " << (a.Serial.empty() ? "MAC " + a.Mac : "serial number " + a.Serial) << " answered within "
          << a.ScanSeconds << " s\n";
    return kExitFailed;
  }
  a.Options.Bind = c.Globals.Bind;
  TUnitReplacement run(*project, *unit, discovery, exchange, files, a.Options);
  if (!run.Start(*picked, a.From)) {
    c.Err << "refused: " << run.Error() << "\n";
    return kExitFailed;
  }
  c.Err << "unit " << picked->Serialno << " (" << picked->Mac << ", " << picked->IP << ") takes the place of unit "
        << unit->NodeID << " (" << unit->IP << ")\n";

  // Each step's line once it has ended, in the order of the steps.
  size_t shown = 0;
  auto show = [&] {
    for (; shown < run.Steps().size(); ++shown) {
      const TReplaceStepResult& s = run.Steps()[shown];
      const bool pending = s.State == TStepState::Running || (s.State == TStepState::NotRun && s.Step >= a.From);
      if (pending && run.Running()) break;
      c.Out << ReplaceStepName(s.Step) << "\t" << StateWord(s.State) << "\t" << s.Message << "\n";
    }
    c.Out.flush();
  };
  bool interrupted = false;
  {
    TInterruptGuard interrupt;
    while (run.Running()) {
      run.Tick();
      show();
      if (TInterruptGuard::Interrupted() && !interrupted) {
        c.Err << "interrupted: stopping the run\n";
        run.Stop();
        interrupted = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  show();
  ReportLogWriteError(c.Err, c.Globals.LogFile);
  if (interrupted) return kExitFailed;
  if (run.Succeeded()) return kExitOk;
  if (const auto failed = run.FailedStep()) {
    const TReplaceStepResult& s = run.Steps()[static_cast<size_t>(*failed)];
    c.Err << "step " << ReplaceStepName(*failed) << " failed: " << s.Message << "\n"
          << "to go on from there: --from-step " << ReplaceStepName(*failed) << "\n";
  }
  return kExitSomeNodesFailed;
}
