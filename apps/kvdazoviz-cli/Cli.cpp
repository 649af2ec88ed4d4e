/*
 * Runs the command line. CliMain reads the options that stand before the command name into
 * TCliGlobals, handles --version and help, looks the name up in the static table of CliCommands,
 * and hands the remaining words to that command's Run in a TCliContext. Each command parses its
 * own words with TCliArgs, whose accessors throw TCliUsageError. CliMain turns that error into the
 * command's usage line and exit 2, and any other exception into its message and exit 1. The usage
 * listing is printed from the same table, so a command appears there once it is added to the
 * table.
 */
#include "Cli.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "Commands.h"
#include "shell/Version.h"

// Built once, on first call, as a function-local static. The order of entries is the order of the
// usage listing, and CliMain takes the first entry whose Name matches.
const std::vector<TCliCommand>& CliCommands() {
  static const std::vector<TCliCommand> commands = {
      {"info", "info PROJECT.pf", CmdInfo},
      {"resave", "resave IN.pf OUT.pf", CmdResave},
      {"new", "new OUT.pf [--name N] [--segment A.B.C] [--gu N] [--cs N] [--dsim N] [--unicode]", CmdNew},
      {"import-names", "import-names PROJECT.pf NAMES.csv", CmdImportNames},
      {"table", "table PROJECT.pf KIND [--building BUILDING_ID] [--node IPNODE_ID] [--output FILE]  (KIND: room, gateway, ds-names, ds-names-utf8, im-names, im-gu-map, video, export)", CmdTable},
      {"export-names", "export-names PROJECT.pf OUT.csv", CmdExportNames},
      {"download", "download PROJECT.pf --table KIND|all --nodes NODEID,...|all [--retries N]  (KIND: gateway, room, ds-names, im-names, video, im-gu-map)", CmdDownload},
      {"check", "check PROJECT.pf --table KIND|all --nodes NODEID,...|all", CmdCheck},
      {"upgrade", "upgrade PROJECT.pf --firmware PKG.zip --nodes NODEID,...|all [--timeout SECONDS] [--retries N] [--pilot N] [--skip-current]", CmdUpgrade},
      {"online", "online PROJECT.pf [--nodes NODEID,...|all]", CmdOnline},
      {"devtype", "devtype --ip IP [--addr N]  (N default 65535: the unit itself)", CmdDevType},
      {"props", "props read --ip IP --addr N --id ID --len N [--start N] | props write --ip IP --addr N --id ID --hex BYTES [--start N]", CmdProps},
      {"discover", "discover [--seconds N]", CmdDiscover},
      {"set-ip", "set-ip --node-id N --ip IP --mask MASK --gateway GW [--seconds N] | set-ip PROJECT.pf [--nodes NODEID,...|all] [--seconds N]", CmdSetIP},
      {"set-node-id", "set-node-id (--node-id N | --serial SN) --new-id M [--seconds N]  (M: 1 to 500)", CmdSetNodeID},
      {"lib", "lib list | lib import FILE.dvf | lib remove VIEWID  [--lib DIR]", CmdLib},
      {"params", "params upload|download-all|download-modified --ip IP --addr N --view VIEWID [--file PARAMS.pvf] [--properties] [--lib DIR] | params apply PROJECT.pf --file F.pvf --nodes NODEID,...|all [--stations] [--items ID,...] [--parallel N] [--lib DIR] | params diff PROJECT.pf --node NODEID [--addr N] [--file F.pvf] [--format text|json] [--lib DIR]", CmdParams},
      {"validate", "validate PROJECT.pf [--format text|json]", CmdValidate},
      {"audit", "audit PROJECT.pf [--nodes NODEID,...|all] [--format text|csv|json|html] [--output FILE] [--lib DIR]", CmdAudit},
      {"commission", "commission PROJECT.pf --node NODEID (--serial SN | --mac MAC) [--firmware PKG.zip] [--skip-params] [--from-step NAME] [--seconds N] [--wait SECONDS] [--lib DIR]", CmdCommission},
  };
  return commands;
}

// Sorts the words in one pass. A word longer than two characters that starts with "--" must be a
// listed value option, which takes the next word, or a listed flag; every other word is a
// positional. Example: {"a.pf","--nodes","3,7","--unicode"}, with "--nodes" valued and "--unicode"
// a flag, gives Pos {"a.pf"}, Opts {--nodes: "3,7"} and Flags {--unicode}.
TCliArgs::TCliArgs(std::vector<std::string> args, std::vector<std::string> valueOptions,
                   std::vector<std::string> flags) {
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The size test makes a lone "--" a positional, and "-x" is a positional too.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (has(valueOptions, a)) {
        // A value option as the last word has nothing to take, so it is a usage error rather than
        // an empty value.
        if (i + 1 >= args.size()) throw TCliUsageError("option " + a + " needs a value");
        // The next word is taken as the value even when it starts with "--", and a repeated value
        // option keeps its last value.
        FOpts[a] = args[++i];
      } else if (has(flags, a)) {
        // A repeated flag is stored twice; Flag only asks whether it is present.
        FFlags.push_back(a);
      } else {
        throw TCliUsageError("unknown option " + a);
      }
    } else {
      FPos.push_back(a);
    }
  }
}

const std::string& TCliArgs::Pos(size_t i) const {
  if (i >= FPos.size()) throw TCliUsageError("missing argument");
  return FPos[i];
}

void TCliArgs::RequirePos(size_t min, size_t max) const {
  if (FPos.size() < min) throw TCliUsageError("missing argument");
  // FPos[max] is the first surplus word; RequirePos(1,1) with two positionals names the second
  // one.
  if (FPos.size() > max) throw TCliUsageError("unexpected argument " + FPos[max]);
}

std::optional<std::string> TCliArgs::Opt(const std::string& name) const {
  auto it = FOpts.find(name);
  if (it == FOpts.end()) return std::nullopt;
  return it->second;
}

std::string TCliArgs::Opt(const std::string& name, const std::string& def) const {
  return Opt(name).value_or(def);
}

std::string TCliArgs::ReqOpt(const std::string& name) const {
  auto v = Opt(name);
  if (!v) throw TCliUsageError("option " + name + " is required");
  return *v;
}

// When the option is absent, def is returned without being checked against min and max.
long long TCliArgs::IntOpt(const std::string& name, long long def, long long min, long long max) const {
  auto v = Opt(name);
  if (!v) return def;
  size_t used = 0;
  long long n = 0;
  try {
    // stoll throws on non-numeric or out-of-range text, and both cases reset used to 0 so they
    // share the message below. Trailing text leaves used short of the size: "12x" gives used 2 of
    // 3 and is refused.
    n = std::stoll(*v, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != v->size())
    throw TCliUsageError("option " + name + " needs a whole number, not '" + *v + "'");
  // Both bounds are inclusive.
  if (n < min || n > max)
    throw TCliUsageError("option " + name + " must be from " + std::to_string(min) + " to " +
                         std::to_string(max));
  return n;
}

bool TCliArgs::Flag(const std::string& name) const {
  return std::find(FFlags.begin(), FFlags.end(), name) != FFlags.end();
}

static void PrintUsage(std::ostream& err) {
  err << "usage: kvdazoviz-cli [--bind ADDR] [--log FILE] [--discovery-target ADDR] COMMAND ...\n"
         "       kvdazoviz-cli --version\n"
         "commands:\n";
  for (const auto& c : CliCommands()) err << "  " << c.Usage << "\n";
}

// argv[0] is the program name and is skipped by starting at 1.
int CliMain(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  TCliGlobals g;
  size_t i = 1;
  // Global options are taken only before the command name. The loop stops at the first word that
  // is none of the three, which must then be the command, --version or help. A global option
  // written after the command name reaches the command's own arguments instead.
  for (; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    std::string* target = a == "--bind" ? &g.Bind
                          : a == "--log" ? &g.LogFile
                          : a == "--discovery-target" ? &g.DiscoveryTarget
                                                      : nullptr;
    if (!target) break;
    if (i + 1 >= argv.size()) {
      err << "option " << a << " needs a value\n";
      return kExitUsage;
    }
    *target = argv[++i];
  }
  // --version is recognised only right after the global options. It writes to out and returns 0,
  // whereas help goes to err with exit 2.
  if (i < argv.size() && argv[i] == "--version") {
    out << VersionLine("kvdazoviz-cli") << "\n" << LibraryNotices();
    return 0;
  }
  // Giving no command at all is treated the same as asking for help.
  if (i >= argv.size() || argv[i] == "--help" || argv[i] == "-h") {
    PrintUsage(err);
    return kExitUsage;
  }
  const std::string name = argv[i];
  const auto& cmds = CliCommands();
  auto it = std::find_if(cmds.begin(), cmds.end(), [&](const TCliCommand& c) { return name == c.Name; });
  if (it == cmds.end()) {
    err << "unknown command '" << name << "'\n";
    PrintUsage(err);
    return kExitUsage;
  }
  // The command gets only the words after its name, and the globals are copied into the context.
  TCliContext ctx{g, std::vector<std::string>(argv.begin() + i + 1, argv.end()), out, err};
  try {
    return it->Run(ctx);
  } catch (const TCliUsageError& e) {
    err << e.what() << "\nusage: kvdazoviz-cli " << it->Usage << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitFailed;
  }
}
