// kvdazoviz-cli audit PROJECT.pf [--nodes LIST|all] [--format text|csv|json|html]
//   [--output FILE] [--lib DIR]
// Asks every chosen unit, in parallel, whether it answers, what it is, which
// of the six tables it holds as the project would send them now and which
// stored values differ; writes the result in the chosen format (to FILE or
// stdout). Progress goes to stderr. Exit 0 when every unit is online and in
// step, 3 otherwise, 1 when the project does not load.
#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

#include "Commands.h"
#include "Interrupt.h"
#include "LibCommon.h"
#include "ProjectFile.h"
#include "engines/DownloadPlan.h"
#include "library/LibRuntime.h"
#include "model/Utility.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/AuditReport.h"
#include "shell/InstallationAudit.h"

int CmdAudit(TCliContext& c) {
  TCliArgs args(c.Args, {"--nodes", "--format", "--output", "--lib"});
  args.RequirePos(1, 1);
  const std::string format = args.Opt("--format", "text");
  if (format != "text" && format != "csv" && format != "json" && format != "html")
    throw TCliUsageError("unknown format '" + format + "'; formats: text, csv, json, html");
  auto project = LoadProjectOrFail(args.Pos(0));
  std::vector<TIPNode*> nodes;
  if (!SelectNodesOrReport(*project, args.Opt("--nodes", "all"), nodes, c.Err)) return kExitFailed;

  TCliMessageBoxes boxes(c.Err);
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TLibRuntime lib;
  lib.LoadLibrary(CliLibPath(args));
  TFileTransceiver files;
  if (!files.Open() || !ParameterTransceiver().Open()) {
    c.Err << "Can't open resource transfer port!\n";
    return kExitFailed;
  }
  TAuditOptions options;
  options.Bind = c.Globals.Bind;
  TInstallationAudit audit(*project, files, ParameterTransceiver(), options);
  if (!nodes.empty()) {
    TInterruptGuard interrupt;
    audit.Start(nodes);
    std::vector<int> shown(nodes.size(), -1);
    while (audit.Tick()) {
      for (size_t i = 0; i < audit.Units().size(); ++i) {
        const TUnitAudit& u = audit.Units()[i];
        if (u.Progress == shown[i]) continue;
        shown[i] = u.Progress;
        c.Err << u.NodeID << " " << u.IP << " " << u.Progress << "%\n";
      }
      if (TInterruptGuard::Interrupted()) {
        c.Err << "interrupted: stopping the audit\n";
        audit.Stop();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  const auto& units = audit.Units();
  std::string text;
  if (format == "csv") text = AuditToCsv(units);
  else if (format == "json") text = AuditToJson(units);
  else if (format == "html") text = AuditToHtml({project->Name, project->Description, Now()}, units);
  else text = AuditToText(units);
  const std::string output = args.Opt("--output", "");
  if (output.empty()) {
    c.Out << text;
    c.Out.flush();
  } else {
    std::ofstream f(output, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) {
      c.Err << "Cannot write \"" << output << "\"\n";
      return kExitFailed;
    }
  }
  ReportLogWriteError(c.Err, c.Globals.LogFile);
  return AllInStep(units) ? kExitOk : kExitSomeNodesFailed;
}
