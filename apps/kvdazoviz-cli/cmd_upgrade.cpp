// kvdazoviz-cli upgrade PROJECT.pf --firmware PKG.zip --nodes LIST [--timeout SECONDS] [--retries N]
//   [--pilot N] [--skip-current]
// Upgrades the firmware of the chosen units in parallel, as the firmware window
// does. The package is checked before any unit is contacted. A progress line per
// state change goes to stderr; one line per unit to stdout: NODEID, IP, STATUS
// (Finished, Failed, Skipped or Held), BRIEF (tab-separated). Ctrl-C stops the upgrades (a
// download in progress is cancelled, an ordered install goes on in the unit)
// and exits 1. The failed units end as a --nodes list on stderr. With --pilot N the first N units go alone and the rest only
// when all of them finished; a failed pilot stops the run there (exit 3).
// --skip-current leaves out units whose version check reports the package's
// version (status Skipped).
#include <chrono>
#include <ostream>
#include <thread>

#include "Commands.h"
#include "Interrupt.h"
#include "ProjectFile.h"
#include "engines/DevTypeReader.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/EngineText.h"
#include "engines/FirmwarePackage.h"
#include "engines/RolloutStages.h"
#include "model/Project.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

int CmdUpgrade(TCliContext& c) {
  TCliArgs args(c.Args, {"--firmware", "--nodes", "--timeout", "--retries", "--pilot"}, {"--skip-current"});
  args.RequirePos(1, 1);
  const std::string package = args.ReqOpt("--firmware");
  const std::string list = args.ReqOpt("--nodes");
  // Bound of the restart-report wait and of the "still installing" answers.
  const long long timeoutSec = args.IntOpt("--timeout", 600, 1, 24 * 3600);
  const int pilots = static_cast<int>(args.IntOpt("--pilot", 0, 0, 100000));

  TFirmwarePackageInfo info;
  std::string why;
  if (!ReadFirmwarePackage(package, info, &why)) {
    c.Err << EngineText("DM_ERR_BadFirmware", "Bad firmware file!") << "\n" << package << ": " << why << "\n";
    return kExitFailed;
  }
  auto project = LoadProjectOrFail(args.Pos(0));
  std::vector<TIPNode*> nodes;
  if (!SelectNodesOrReport(*project, list, nodes, c.Err)) return kExitFailed;

  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TEngineOptions options;
  options.RebootWaitTimeoutMs = options.InstallWaitTimeoutMs = static_cast<int>(timeoutSec * 1000);
  options.DownloadAttempts = static_cast<int>(args.IntOpt("--retries", options.DownloadAttempts, 1, 100));
  TEngineRuntime engines(options);
  // The firmware window's own pair of transceivers, shared by all its upgrades.
  TFileTransceiver fileTransceiver;
  TParamTransceiver paramTransceiver;
  if (!fileTransceiver.Open() || !paramTransceiver.Open()) {
    c.Err << EngineText("DM_ERR_CANT_OPEN_RES_PORT", "Can't open resource transfer port!") << "\n";
    return kExitFailed;
  }
  TParamDevTypeReader devTypes(paramTransceiver);

  struct TUnit {
    TIPNode* Node;
    TFirmDownloadThread* Thread = nullptr;
    int LastState = -1, LastPercent = -1, LastAttempt = 1;
    bool Skipped = false, Staged = false;
  };
  std::vector<TUnit> units;
  std::vector<std::string> staged;
  for (TIPNode* n : nodes) {
    TUnit u{n};
    if (ReachableFromBind(c.Globals.Bind, n->IP)) {
      if (args.Flag("--skip-current")) {
        uint8_t code = 1;
        std::string version, md5;
        uint32_t length = 0;
        u.Skipped = fileTransceiver.Upgrade_Check(n->IP, 0, code, version, length, md5) && code == 0 &&
                    AtPackageVersion(version, info.FirmVersion);
      }
      u.Staged = !u.Skipped;
      if (u.Staged) staged.push_back(n->ID);
    }
    units.push_back(u);
  }
  TRolloutStages stages(staged, pilots);
  TInterruptGuard interrupt;  // before any worker starts
  auto startDue = [&] {
    for (const std::string& id : stages.Due()) {
      for (TUnit& u : units) {
        if (u.Node->ID != id) continue;
        u.Thread = engines.NewFirmDownload();
        TFirmDownloader& d = *u.Thread->Downloader();
        d.SetFirmFile(package);
        d.IP = u.Node->IP;
        d.RefID = u.Node->ID;
        d.PackLen = 1024;
        d.FileTransceiver = &fileTransceiver;
        d.ParamTransceiver = &devTypes;
        d.DevType = info.DevType;
        d.FirmVersion = info.FirmVersion;
        u.Thread->Start();
      }
    }
  };
  bool interrupted = false;
  startDue();

  for (bool busy = true; busy;) {
    busy = false;
    for (TUnit& u : units) {
      if (!u.Thread) continue;
      TFirmDownloader& d = *u.Thread->Downloader();
      TFirmDownloaderState s = d.State;
      int pct = d.TransPercent();
      if (s != fdsDone && s != fdsError) busy = true;
      else if (u.LastState != fdsDone && u.LastState != fdsError) stages.Finished(u.Node->ID, s == fdsDone);
      const int attempt = d.Retry.Attempt;
      if (s == u.LastState && pct == u.LastPercent && attempt == u.LastAttempt) continue;
      u.LastState = s;
      u.LastPercent = pct;
      u.LastAttempt = attempt;
      c.Err << u.Node->NodeID << " " << u.Node->IP << " " << (s == fdsError ? 0 : pct) << "% "
            << (s == fdsError ? d.ErrorStr : FirmStateText(s));
      if (s != fdsError && attempt > 1) c.Err << " " << RetryBrief(attempt, d.Retry.Attempts);
      c.Err << "\n";
    }
    if (!busy) {
      if (stages.Held()) {
        c.Err << EngineText("DM_ERR_PilotFailed", "A pilot unit failed: the other units are held.") << "\n";
        stages.Cancel();
      }
      startDue();
      for (const TUnit& u : units) busy = busy || (u.Thread && u.LastState == -1);
    }
    if (!busy) break;
    if (TInterruptGuard::Interrupted()) {
      c.Err << "interrupted: stopping the upgrades\n";
      // All are told at once, then each is waited for and cancelled as the firmware window's Remove does.
      for (TUnit& u : units)
        if (u.Thread) u.Thread->RequestStop();
      for (TUnit& u : units)
        if (u.Thread) u.Thread->Stop();
      interrupted = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  bool allGood = true;
  std::vector<int> failed;
  for (const TUnit& u : units) {
    std::string status = "Failed", brief;
    if (u.Skipped) {
      status = "Skipped";
      brief = EngineText("DM_TIP_SkipCurrent", "Skipped: already at this version");
    } else if (!u.Thread && u.Staged) {
      status = "Held";
      brief = EngineText("DM_ERR_PilotFailed", "A pilot unit failed: the other units are held.");
    } else if (!u.Thread) {
      brief = NotContactedBrief(u.Node->IP);
    } else if (u.Thread->Downloader()->State == fdsDone) {
      status = "Finished";
      brief = FirmStateText(fdsDone);
    } else if (u.Thread->Downloader()->State == fdsError) {
      brief = u.Thread->Downloader()->ErrorStr;
    } else {
      brief = "stopped: " + FirmStateText(u.Thread->Downloader()->State);
    }
    allGood = allGood && (status == "Finished" || status == "Skipped");
    if (status != "Finished" && status != "Skipped") failed.push_back(u.Node->NodeID);
    c.Out << u.Node->NodeID << "\t" << u.Node->IP << "\t" << status << "\t" << brief << "\n";
  }
  c.Out.flush();
  ReportFailedNodes(c.Err, failed);
  ReportLogWriteError(c.Err, c.Globals.LogFile);
  if (interrupted) {
    c.Err << "interrupted: upgrades not finished were stopped\n";
    return kExitFailed;
  }
  return allGood ? kExitOk : kExitSomeNodesFailed;
}
