// kvdazoviz-cli devtype --ip IP [--addr N]
// Reads the device type (property 2) of a unit or of a device behind it.
#include "Commands.h"
#include "engines/DownloadPlan.h"
#include "net/Bytes.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

int CmdDevType(TCliContext& c) {
  TCliArgs args(c.Args, {"--ip", "--addr"});
  args.RequirePos(0, 0);
  const std::string ip = args.ReqOpt("--ip");
  if (!IsDottedIPv4(ip)) throw TCliUsageError("--ip needs a dotted IPv4 address, not '" + ip + "'");
  // Without --addr the unit itself is asked. Values above 65535 are refused before the cast, so
  // the cast never truncates.
  const auto addr = static_cast<uint16_t>(args.IntOpt("--addr", kIPNodeDevAddr, 0, 0xFFFF));
  // Checked before the runtime and the port are opened, so a refused address sends nothing.
  if (!ReachableFromBind(c.Globals.Bind, ip)) {
    c.Err << ip << " is outside 127.0.0.0/8 and the bind address is loopback: not contacted\n";
    return kExitFailed;
  }
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TParamTransceiver& p = ParameterTransceiver();
  if (!p.Open()) {
    c.Err << "Can't open UDP transfer port!\n";
    return kExitFailed;
  }
  std::string data;
  const int rc = p.ReadProperty(ip, addr, kDevTypeProperty, kDevTypeLen, 0, data);
  std::string brief;
  // Code 0 is success, and the returned bytes are shown after TrimCtl. Codes 255 and 254 get their
  // own wording, and every other code is reported as a refusal with its number.
  if (rc == 0)
    brief = TrimCtl(data);
  else if (rc == 255)
    brief = "no answer";
  else if (rc == 254)
    brief = "missing or malformed return";
  else
    brief = "refused by the device (code " + std::to_string(rc) + ")";
  // "-" fills the node ID column, which this command does not know, keeping the four tab-separated
  // columns of the other device commands.
  c.Out << "-\t" << ip << "\t" << (rc == 0 ? "OK" : "Failed") << "\t" << brief << "\n";
  c.Out.flush();
  return rc == 0 ? kExitOk : kExitSomeNodesFailed;
}
