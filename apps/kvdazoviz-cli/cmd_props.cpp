// kvdazoviz-cli props read  --ip IP --addr N --id ID --len N [--start N]
// kvdazoviz-cli props write --ip IP --addr N --id ID --hex BYTES [--start N]
// One polled property exchange, as the property pages make it; the read prints
// the element bytes in hex.
#include <cctype>
#include <chrono>
#include <thread>

#include "Commands.h"
#include "engines/DownloadPlan.h"
#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

namespace {

// Hex digits in pairs; blanks, ':' and '-' between bytes are allowed.
std::string ParseHexBytes(const std::string& text) {
  // Separators are dropped before the digit check, so "0a:1B-ff" keeps "0a1Bff". Any other
  // character, a tab included, rejects the whole argument.
  std::string digits;
  for (char ch : text) {
    if (ch == ' ' || ch == ':' || ch == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(ch)))
      throw TCliUsageError("--hex takes hexadecimal digits, not '" + text + "'");
    digits.push_back(ch);
  }
  // The count is taken after the separators are stripped, so "abc" and "a b c" are both refused as
  // a dangling half byte.
  if (digits.size() % 2) throw TCliUsageError("--hex needs two digits per byte");
  std::string out;
  // Each pair is read in base 16 as one byte, e.g. "0a1B" gives 0x0A then 0x1B. Every character
  // already passed isxdigit, so stoi has only valid pairs to read.
  for (size_t i = 0; i < digits.size(); i += 2) out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Builds the short text printed in the result row for any poll status other than success.
std::string FailureBrief(TCmdReturnStatus s, const TUDPCmd& cmd) {
  switch (s) {
    case crsSendError: return "no answer";
    case crsTimeout: return "acknowledged but no return in time";
    case crsExecError: {
      int code = -1;
      // Both return kinds are tried on the command. Whichever is present supplies the device's
      // code; -1 remains when neither is.
      if (auto* r = cmd.ReturnOf<TParse_ReadProperty_S>()) code = r->ReturnCode;
      if (auto* w = cmd.ReturnOf<TParse_WriteProperty_S>()) code = w->ReturnCode;
      return code < 0 ? "error reply or unexpected return" : "refused by the device (code " + std::to_string(code) + ")";
    }
    default: return "no result";
  }
}

}  // namespace

int CmdProps(TCliContext& c) {
  TCliArgs args(c.Args, {"--ip", "--addr", "--id", "--len", "--hex", "--start"});
  args.RequirePos(1, 1);
  const std::string op = args.Pos(0);
  if (op != "read" && op != "write") throw TCliUsageError("props needs read or write, not '" + op + "'");
  const std::string ip = args.ReqOpt("--ip");
  if (!IsDottedIPv4(ip)) throw TCliUsageError("--ip needs a dotted IPv4 address, not '" + ip + "'");
  if (!args.Opt("--addr")) throw TCliUsageError("option --addr is required");
  if (!args.Opt("--id")) throw TCliUsageError("option --id is required");
  // Both options were checked for presence above, so IntOpt's default 0 never stands in for a
  // missing value. Each value is bounded to 16 bits.
  const auto addr = static_cast<uint16_t>(args.IntOpt("--addr", 0, 0, 0xFFFF));
  const auto id = static_cast<uint16_t>(args.IntOpt("--id", 0, 0, 0xFFFF));
  // --start is optional and defaults to element 0.
  const auto start = static_cast<uint8_t>(args.IntOpt("--start", 0, 0, 255));
  std::string value;
  uint8_t len = 0;
  if (op == "read") {
    if (args.Opt("--hex")) throw TCliUsageError("--hex belongs to props write");
    if (!args.Opt("--len")) throw TCliUsageError("option --len is required");
    // 1 to 255 is the range that fits the 8-bit length passed to the read and to its return check.
    len = static_cast<uint8_t>(args.IntOpt("--len", 1, 1, 255));
  } else {
    if (args.Opt("--len")) throw TCliUsageError("--len belongs to props read; write sends the bytes of --hex");
    value = ParseHexBytes(args.ReqOpt("--hex"));
    // The byte count is later narrowed to uint8_t for CheckPropertyWriteRet, so more than 255
    // bytes could not be described.
    if (value.empty() || value.size() > 255) throw TCliUsageError("--hex needs 1 to 255 bytes");
  }
  // Ends before any socket is opened.
  if (!ReachableFromBind(c.Globals.Bind, ip)) {
    c.Err << ip << " is outside 127.0.0.0/8 and the bind address is loopback: not contacted\n";
    return kExitFailed;
  }

  // This local lives until return, so the runtime built from the global bind, log and discovery
  // settings covers the whole exchange.
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TParamTransceiver& p = ParameterTransceiver();
  if (!p.Open()) {
    c.Err << "Can't open UDP transfer port!\n";
    return kExitFailed;
  }
  std::unique_ptr<TUDPCmd> cmd;
  // cmd is filled by the call. It is dereferenced below only when sent is true.
  const bool sent = op == "read" ? p.PropertyValueRead(ip, addr, id, len, start, cmd)
                                 : p.PropertyValueWrite(ip, addr, id, start, value, cmd);
  // This starting value means an unsent request can never be reported as OK.
  TCmdReturnStatus s = crsSendError;
  std::string data;
  if (sent) {
    // The exchange ends by itself within the return time-out; the bound is a backstop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // crsNone means the exchange is still pending. If the 15 s bound passes while it is still
    // crsNone, FailureBrief falls to its default "no result".
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      s = op == "read" ? p.CheckPropertyReadRet(*cmd, id, len, start, data)
                       : p.CheckPropertyWriteRet(*cmd, id, static_cast<uint8_t>(value.size()), start);
    } while (s == crsNone && std::chrono::steady_clock::now() < deadline);
  }
  std::string brief;
  if (!sent)
    brief = "request not sent";
  else if (s == crsExecSucc)
    brief = op == "read" ? HexUpper(data) : "written " + std::to_string(value.size()) + " bytes";
  else
    brief = FailureBrief(s, *cmd);
  // The first column is a "-". The line is tab-separated as IP, OK or Failed, then the brief.
  c.Out << "-\t" << ip << "\t" << (s == crsExecSucc ? "OK" : "Failed") << "\t" << brief << "\n";
  c.Out.flush();
  // A failed exchange exits with kExitSomeNodesFailed. Setup failures returned kExitFailed
  // earlier.
  return s == crsExecSucc ? kExitOk : kExitSomeNodesFailed;
}
