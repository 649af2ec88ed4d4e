// kvdazoviz-cli params upload|download-all|download-modified --ip IP --addr N
//   [--view VIEWID] [--file PARAMS.pvf] [--properties] [--lib DIR]
// Runs the parameter page's transfer (or the property page's with
// --properties) headless against a device. Upload writes what it read to the
// parameter file when one is given; the downloads take their values (and the
// view) from it, else they write the view's defaults.
#include <chrono>
#include <iomanip>
#include <ostream>
#include <thread>

#include "Commands.h"
#include "LibCommon.h"
#include "i18n/Lang.h"
#include "library/DevicePage.h"
#include "library/LibRuntime.h"
#include "library/ParamTransceiverExchange.h"
#include "model/Utility.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

int CmdParams(TCliContext& c) {
  if (!c.Args.empty() && c.Args[0] == "apply") return CmdParamsApply(c);
  if (!c.Args.empty() && c.Args[0] == "diff") return CmdParamsDiff(c);
  TCliArgs args(c.Args, {"--ip", "--addr", "--view", "--file", "--lib"}, {"--properties"});
  args.RequirePos(1, 1);
  const std::string op = args.Pos(0);
  if (op != "upload" && op != "download-all" && op != "download-modified")
    throw TCliUsageError("unknown params operation '" + op + "'");
  const std::string ip = args.ReqOpt("--ip");
  if (!IsValidIP(ip)) throw TCliUsageError("--ip needs an IPv4 address, not '" + ip + "'");
  const int addr = static_cast<int>(args.IntOpt("--addr", 65535, 0, 65535));
  const std::string file = args.Opt("--file", "");
  const bool upload = op == "upload";
  if (args.Opt("--view", "").empty() && (upload || file.empty()))
    throw TCliUsageError("option --view is required");

  TCliMessageBoxes boxes(c.Err);
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TLibRuntime lib;
  lib.LoadLibrary(CliLibPath(args), CliUserLibPath(args));
  TParamTransceiverExchange exchange(ParameterTransceiver());

  TDevicePage page(args.Flag("--properties") ? ptProperty : ptParameter);
  page.FDevIP = ip;
  page.FDevAddr = addr;
  page.FExchange = &exchange;
  std::string final;
  page.OnMessage = [&](const std::string& m) { final = m; };
  // download-all from a view without a file writes the library's defaults: what was asked for, said aloud.
  page.ConfirmDefaults = [&](int count) {
    c.Err << "note: " << count << " item(s) are written with the library's defaults\n";
    return true;
  };
  try {
    if (!upload && !file.empty()) {
      page.LoadParamFile(file);
    } else {
      page.SetViewID(args.Opt("--view", ""));
      if (!page.LoadContent()) {
        c.Err << "the library has no view with the ID " << args.Opt("--view", "") << "\n";
        return kExitFailed;
      }
    }
  } catch (const EAbort&) {
    return kExitFailed;
  }

  if (upload) page.StartUpload();
  else if (op == "download-all") page.StartDownloadAll();
  else page.StartDownloadModified();
  c.Out << page.DeviceModel() << " at " << ip << " address " << addr << ": " << op << " of "
        << page.ProgressMax() << " entries\n";
  // Every exchange ends by the transport's own limits; the bound only guards
  // against a device that keeps the page waiting for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  while (page.Running() && std::chrono::steady_clock::now() < deadline) {
    page.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(page.State() == tsWait || page.State() == tsCheckWait ? 5 : 0));
  }
  page.Stop();
  const bool ok = final == LangStr(upload ? "DM_TIP_Up_Succ" : "DM_TIP_Down_Succ");
  (ok ? c.Out : c.Err) << (final.empty() ? std::string("transfer did not finish") : final) << "\n";
  if (!ok) return kExitFailed;

  if (upload) {
    for (const auto& r : page.Rows())
      if (!r->IsGroup)
        c.Out << std::left << std::setw(6) << r->Item->FID << std::setw(34) << r->Row->Caption << r->Value->ValueStr()
              << "\n";
    if (!file.empty()) page.SaveParamFile(file);
  }
  return kExitOk;
}
