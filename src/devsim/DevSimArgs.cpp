/*
 * Turns the simulator's command line into a TDevSimCmdLine with its TDevSimOptions, and the text
 * of a --fault option into TDevSimFaults. ParseDevSimArgs reads the arguments as option/value
 * pairs and collects the --fault entries. It applies them only after the loop: every "*" spec
 * first onto DefaultFaults, then each per-IP spec onto a copy of those defaults. A unit's own spec
 * therefore adds to the general one whatever the order on the command line. Every numeric value
 * passes through ToInt.
 */
#include "devsim/DevSimArgs.h"

#include <limits>
#include <sstream>

#include "net/Bytes.h"

// Accepts only decimal digits, one to ten of them, so signs, blanks and empty text fail and stoll
// cannot overflow; the result must lie in min..max inclusive, and out is left unchanged on failure
// (e.g. "65536" with max 65535 fails).
static bool ToInt(const std::string& s, int min, int max, int& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  long long v = std::stoll(s);
  if (v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

const char* DevSimUsage() {
  return "usage: kvdazoviz-devsim (--project P.pf | --unit IP ...) [options]\n"
         "  --project P.pf        simulate every unit of the project whose address is in 127.0.0.0/8\n"
         "  --unit IP             simulate one more unit (door station and monitor unit)\n"
         "  --factory-unit SERIAL[@IP]  a factory-fresh door station and monitor unit (node ID 0,\n"
         "                        default address 127.254.0.N); needs --discovery\n"
         "  --store DIR           keep received resources in DIR/<unit IP>/<resource ID>_<file name>\n"
         "                        and written property values in DIR/<unit IP>/values.txt\n"
         "  --log FILE            log every datagram the units receive\n"
         "  --devtype IP=TYPE     device type (property 2) of a unit\n"
         "  --lib DIR             device library whose views give types and default properties\n"
         "                        (each unit is the library's model of its kind)\n"
         "                        (default: the Lib folder beside the program's bin folder)\n"
         "  --fault [IP:]SPEC     faults of a unit (of all without IP, or with *:), comma-separated;\n"
         "                        seeded, so runs repeat:\n"
         "                        loss=PERCENT[%] (or drop=), seed=N, delay=MS, delay-ack=MS,\n"
         "                        dup[=PERCENT], reorder[=PERCENT], vanish-after=N, restart-after=N[:MS],\n"
         "                        error-reply=CODE[@COUNT] (CODE: hex code and sub-code, e.g. 3002),\n"
         "                        refuse-req=CODE, refuse-pack=CODE[@PACKET], refuse-end=CODE,\n"
         "                        install-delay=MS, no-finish, bad-version, bad-length, bad-md5, absent,\n"
         "                        keep-values\n"
         "                        (N counts new commands, not resent copies; delays and down times\n"
         "                        at most 60000 ms)\n"
         "  --online-port N       port of the online check (25000)\n"
         "  --res-port N          port of files, upgrades and properties (25008)\n"
         "  --threads N           worker threads (default: one per unit, at most 4)\n"
         "  --duration SEC        stop after SEC seconds (default: run until interrupted)\n"
         "  --discovery ADDR      answer discovery for every unit on ADDR port 25007; 0.0.0.0 with\n"
         "                        --allow-non-loopback also joins the multicast group\n"
         "  --allow-non-loopback  also simulate units outside 127.0.0.0/8 (network namespaces only)\n";
}

// Items are split at commas and empty items are skipped; the key is the text before the first '=',
// and a bare key has an empty value. Flag keys ignore any value. Fields not named keep what f
// already holds, so specs add up. Parsing stops at the first unknown key or bad value, and the
// items before it stay applied.
bool ParseFaultSpec(const std::string& spec, TDevSimFaults& f, std::string& error) {
  std::stringstream ss(spec);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) continue;
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    bool ok = true;
    int n = 0;
    if (key == "no-finish") f.NoFinishedReport = true;
    else if (key == "bad-version") f.WrongVersion = true;
    else if (key == "bad-length") f.WrongLength = true;
    else if (key == "bad-md5") f.WrongMD5 = true;
    else if (key == "absent") f.Absent = true;
    else if (key == "keep-values") f.KeepValues = true;
    else if (key == "drop" || key == "loss") {
      // A trailing percent sign is allowed: "loss=5%" gives 5.
      if (!value.empty() && value.back() == '%') value.pop_back();
      ok = ToInt(value, 0, 100, f.DropPercent);
    } else if (key == "dup" || key == "reorder") {
      if (!value.empty() && value.back() == '%') value.pop_back();
      int& pct = key == "dup" ? f.DupPercent : f.ReorderPercent;
      // A bare "dup" or "reorder" means 100 percent, while "dup=" with nothing after the '=' is
      // rejected; "reorder=30%" gives 30.
      ok = value.empty() ? (pct = 100, eq == std::string::npos) : ToInt(value, 0, 100, pct);
    } else if (key == "delay-ack") ok = ToInt(value, 0, TDevSimFaults::kMaxDelayMs, f.AckDelayMs);
    else if (key == "vanish-after") ok = ToInt(value, 0, std::numeric_limits<int>::max(), f.VanishAfter);
    else if (key == "restart-after") {
      // "restart-after=5:2000" restarts after 5 commands with 2000 ms down; without a colon the
      // whole value is the count and RestartDownMs keeps its earlier value.
      size_t colon = value.find(':');
      ok = ToInt(value.substr(0, colon), 0, std::numeric_limits<int>::max(), f.RestartAfter);
      if (ok && colon != std::string::npos) ok = ToInt(value.substr(colon + 1), 0, TDevSimFaults::kMaxDelayMs, f.RestartDownMs);
    } else if (key == "error-reply") {
      size_t at = value.find('@');
      const std::string code = value.substr(0, at);
      // Exactly four hex digits, code then sub-code: "3002" becomes 0x3002. Zero is refused
      // because an ErrorReplyCode of 0 means no error reply. An "@N" count must be at least 1;
      // without one, the earlier count (by default -1, every time) stays.
      ok = code.size() == 4 && code.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
      if (ok) f.ErrorReplyCode = static_cast<uint16_t>(std::stoul(code, nullptr, 16));
      ok = ok && f.ErrorReplyCode != 0;
      if (ok && at != std::string::npos) ok = ToInt(value.substr(at + 1), 1, std::numeric_limits<int>::max(), f.ErrorReplyCount);
    }
    else if (key == "seed") ok = ToInt(value, 0, std::numeric_limits<int>::max(), n), f.Seed = static_cast<uint32_t>(n);
    else if (key == "delay") ok = ToInt(value, 0, TDevSimFaults::kMaxDelayMs, f.AnswerDelayMs);
    else if (key == "install-delay") ok = ToInt(value, 0, 3600000, f.InstallDelayMs);
    else if (key == "refuse-req") ok = ToInt(value, 1, 255, f.RefuseRequest);
    else if (key == "refuse-end") ok = ToInt(value, 1, 255, f.RefuseEnd);
    else if (key == "refuse-pack") {
      size_t at = value.find('@');
      // "refuse-pack=CODE@PACKET" limits the refusal to one packet number, where packet 0 is
      // allowed; without '@' the earlier RefusePacketNo stays.
      ok = ToInt(value.substr(0, at), 1, 255, f.RefusePacket);
      if (ok && at != std::string::npos) ok = ToInt(value.substr(at + 1), 0, std::numeric_limits<int>::max(), f.RefusePacketNo);
    } else {
      error = "unknown fault '" + key + "'";
      return false;
    }
    if (!ok) {
      error = "bad value in fault '" + item + "'";
      return false;
    }
  }
  return true;
}

// Only --help/-h and --allow-non-loopback stand alone; every other argument takes the next one as
// its value. A stray word in the middle is therefore reported as an unknown option together with
// its neighbour consumed.
bool ParseDevSimArgs(const std::vector<std::string>& args, TDevSimCmdLine& out, std::string& error) {
  std::vector<std::pair<std::string, std::string>> faults;  // applied after the defaults
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.Help = true;
      continue;
    }
    if (a == "--allow-non-loopback") {
      out.Options.AllowNonLoopback = true;
      continue;
    }
    // A last argument without a value is reported as an option needing a value when it starts with
    // "--", otherwise as unexpected.
    if (i + 1 >= args.size()) {
      error = a.rfind("--", 0) == 0 ? "option " + a + " needs a value" : "unexpected argument " + a;
      return false;
    }
    const std::string& v = args[++i];
    int n = 0;
    if (a == "--project") out.Project = v;
    else if (a == "--unit") out.Units.push_back(v);
    else if (a == "--factory-unit") out.FactoryUnits.push_back(v);
    else if (a == "--store") out.Options.StoreDir = v;
    else if (a == "--log") out.Options.LogFile = v;
    else if (a == "--discovery") out.Options.DiscoveryAddress = v;
    else if (a == "--lib") out.LibPath = v;
    else if (a == "--devtype") {
      size_t eq = v.find('=');
      // "=TYPE" with no IP is refused; an empty TYPE after the '=' is accepted.
      if (eq == std::string::npos || eq == 0) {
        error = "--devtype needs IP=TYPE";
        return false;
      }
      out.Options.DevTypes[v.substr(0, eq)] = v.substr(eq + 1);
    } else if (a == "--fault") {
      // "IP:SPEC", "*:SPEC", or a bare SPEC for every unit.
      size_t colon = v.find(':');
      const std::string target = colon == std::string::npos ? "" : v.substr(0, colon);
      if (target == "*" || IsDottedIPv4(target))
        faults.emplace_back(target, v.substr(colon + 1));
      else
        faults.emplace_back("*", v);
      if (faults.back().second.empty()) {
        error = "--fault needs [IP:]SPEC";
        return false;
      }
    } else if (a == "--online-port" || a == "--res-port" || a == "--threads" || a == "--duration") {
      // Ports must be 1..65535, threads 0..64 (0 leaves the choice to TDevSim::Start), and
      // duration 0..31536000 seconds, one year.
      if (!ToInt(v, a == "--duration" || a == "--threads" ? 0 : 1, a == "--threads" ? 64 : a == "--duration" ? 86400 * 365 : 65535, n)) {
        error = "bad number for " + a + ": '" + v + "'";
        return false;
      }
      if (a == "--online-port") out.Options.OnlinePort = static_cast<uint16_t>(n);
      else if (a == "--res-port") out.Options.ResPort = static_cast<uint16_t>(n);
      else if (a == "--threads") out.Options.Threads = n;
      else out.DurationSec = n;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  for (const auto& [ip, spec] : faults)
    if (ip == "*" && !ParseFaultSpec(spec, out.Options.DefaultFaults, error)) return false;
  for (const auto& [ip, spec] : faults) {
    if (ip == "*") continue;
    // emplace leaves an existing entry alone, so two --fault options for the same IP apply in
    // order onto one entry seeded from the final defaults.
    auto it = out.Options.Faults.emplace(ip, out.Options.DefaultFaults).first;
    if (!ParseFaultSpec(spec, it->second, error)) return false;
  }
  // --help alone needs no units; otherwise at least one project, unit or factory unit must be
  // given.
  if (!out.Help && out.Project.empty() && out.Units.empty() && out.FactoryUnits.empty()) {
    error = "give --project or --unit";
    return false;
  }
  // A factory unit can be found only through discovery, so it requires a discovery address.
  if (!out.FactoryUnits.empty() && out.Options.DiscoveryAddress.empty()) {
    error = "--factory-unit needs --discovery: a factory-fresh unit is found by discovery";
    return false;
  }
  return true;
}
