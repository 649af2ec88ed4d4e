// kvdazoviz-cli params apply PROJECT.pf --file F.pvf --nodes NODEID,...|all
//   [--stations] [--items ID,...] [--parallel N] [--lib DIR]
// Writes the parameter file's items to every chosen unit (with --stations: to
// the stations behind them) whose view holds them, reads each back, and keeps
// what was verified in the project, which is saved. One line per device:
// NODEID ADDR IP OK|message.
#include <charconv>
#include <ostream>
#include <sstream>

#include "Commands.h"
#include "LibCommon.h"
#include "ProjectFile.h"
#include "engines/DownloadPlan.h"
#include "library/LibRuntime.h"
#include "library/ParamTransceiverExchange.h"
#include "model/Project.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/BulkParamApply.h"

std::vector<int32_t> ParseItemList(const std::string& list) {
  std::vector<int32_t> ids;
  std::stringstream ss(list);
  std::string part;
  while (std::getline(ss, part, ',')) {
    int32_t id = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size())
      throw TCliUsageError("--items needs item IDs separated by commas, not '" + list + "'");
    ids.push_back(id);
  }
  return ids;
}

int CmdParamsApply(TCliContext& c) {
  TCliArgs args(c.Args, {"--file", "--nodes", "--items", "--parallel", "--lib"}, {"--stations"});
  args.RequirePos(2, 2);
  const std::string projectFile = args.Pos(1);
  const std::string file = args.ReqOpt("--file");
  const std::string list = args.ReqOpt("--nodes");
  const std::vector<int32_t> only = ParseItemList(args.Opt("--items", ""));
  const int parallel = static_cast<int>(args.IntOpt("--parallel", TBulkParamApply::kDefaultMaxParallel, 1, 256));

  TCliMessageBoxes boxes(c.Err);
  auto project = LoadProjectOrFail(projectFile);
  std::vector<TIPNode*> units;
  if (!SelectNodesOrReport(*project, list, units, c.Err)) return kExitFailed;
  TLibRuntime lib;
  lib.LoadLibrary(CliLibPath(args));
  TApplySource source;
  try {
    source = LoadApplySource(file, only);
  } catch (const std::exception& e) {
    c.Err << file << ": " << e.what() << "\n";
    return kExitFailed;
  }
  if (source.Items.empty()) {
    c.Err << file << ": no parameter items to apply\n";
    return kExitFailed;
  }

  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TParamTransceiverExchange exchange(ParameterTransceiver());
  TBulkParamApply apply(exchange, &project->ValueStoreManager);
  apply.MaxParallel = parallel;
  bool stored = false;
  apply.OnProjectChange = [&] { stored = true; };
  std::vector<TApplyTarget> targets = ApplyTargetsOf(units, args.Flag("--stations"));
  if (targets.empty()) {
    c.Err << "the chosen units have no " << (args.Flag("--stations") ? "stations" : "devices") << " to apply to\n";
    return kExitSomeNodesFailed;
  }
  apply.Start(std::move(source), std::move(targets));
  // Every exchange ends by the transport's own limits; the bound only guards
  // against a device that keeps the run waiting for ever.
  apply.RunToEnd(30 * 60 * 1000);
  for (const TApplyRow& r : apply.Rows())
    c.Out << r.Target.NodeID << " " << r.Target.Addr << " " << r.Target.IP << " " << TBulkParamApply::RowText(r) << "\n";
  if (stored) {
    project->Modifyed = true;
    try {
      project->SaveToFile(projectFile);
    } catch (const std::exception& e) {
      c.Err << projectFile << ": " << e.what() << "\n";
      return kExitFailed;
    }
  }
  return apply.AllVerified() ? kExitOk : kExitSomeNodesFailed;
}
