// kvdazoviz-cli params diff PROJECT.pf --node NODEID [--addr N] [--file F.pvf]
//   [--format text|json] [--lib DIR]
// Reads a device's parameters and prints the items where the device, the
// project's stored values and (with --file) the file differ: ID, caption,
// device, project, file, tab-separated (or as a JSON array). --addr picks a
// station behind the unit by its device address (65535: the unit itself).
#include <cstdio>
#include <ostream>

#include "Commands.h"
#include "LibCommon.h"
#include "ProjectFile.h"
#include "library/LibRuntime.h"
#include "library/ParamTransceiverExchange.h"
#include "model/Project.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/ParamCompare.h"

namespace {
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\', out += static_cast<char>(ch);
    else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else out += static_cast<char>(ch);
  }
  return out + "\"";
}
}  // namespace

int CmdParamsDiff(TCliContext& c) {
  TCliArgs args(c.Args, {"--node", "--addr", "--file", "--format", "--lib"});
  args.RequirePos(2, 2);
  // The 0 default is never used for the lookup, because a missing --node is rejected a few lines
  // down before the project is loaded.
  const int32_t nodeID = static_cast<int32_t>(args.IntOpt("--node", 0, 0, 2147483647));
  const int addr = static_cast<int>(args.IntOpt("--addr", 65535, 0, 65535));
  const std::string format = args.Opt("--format", "text");
  if (format != "text" && format != "json") throw TCliUsageError("--format is text or json, not '" + format + "'");
  if (!args.Opt("--node")) throw TCliUsageError("option --node is required");

  TCliMessageBoxes boxes(c.Err);
  auto project = LoadProjectOrFail(args.Pos(1));
  TIPNode* unit = project->IPNodes.GetNodeByNodeID(nodeID);
  if (!unit) {
    c.Err << "the project has no unit with the NodeID " << nodeID << "\n";
    return kExitFailed;
  }
  // Passing false lists only the unit itself, which is what address 65535 asks for; any other
  // address lists the stations behind the unit and is matched by Addr below.
  const std::vector<TApplyTarget> devices = ApplyTargetsOf({unit}, addr != 65535);
  const TApplyTarget* target = nullptr;
  // If several stations share the address, the last one listed is the one used.
  for (const TApplyTarget& t : devices)
    if (t.Addr == addr) target = &t;
  if (!target) {
    c.Err << "unit " << nodeID << " has no station with the device address " << addr << "\n";
    return kExitFailed;
  }
  TLibRuntime lib;
  lib.LoadLibrary(CliLibPath(args));
  TNetRuntime net({c.Globals.Bind, c.Globals.LogFile, c.Globals.DiscoveryTarget});
  TParamTransceiverExchange exchange(ParameterTransceiver());
  TParamCompare compare(exchange, &project->ValueStoreManager);
  // Load fails when the target's ViewID is not in the loaded library; nothing has been read from
  // the device at that point.
  if (!compare.Load(*target)) {
    c.Err << "the library has no view with the ID '" << target->ViewID << "'\n";
    return kExitFailed;
  }
  // The file column is filled only with --file; a file that LoadApplySource rejects stops the
  // command before any read, with the file name in front of its reason.
  if (const auto file = args.Opt("--file")) {
    try {
      compare.SetFile(LoadApplySource(*file));
    } catch (const std::exception& e) {
      c.Err << *file << ": " << e.what() << "\n";
      return kExitFailed;
    }
  }
  compare.Start();
  // 30 * 60 * 1000 ms is a 30-minute bound; the exchanges are expected to end well before it.
  compare.RunToEnd(30 * 60 * 1000);
  if (!compare.Succeeded()) {
    c.Err << (compare.Message().empty() ? std::string("the read did not finish") : compare.Message()) << "\n";
    return kExitFailed;
  }
  // first stays true until a differing row is printed; it picks the separator before each JSON
  // object and the form of the closing bracket.
  bool first = true;
  if (format == "json") c.Out << "[";
  for (const TCompareRow& r : compare.Rows()) {
    // Rows where all the sources agree are not printed in either format.
    if (!r.Differs) continue;
    if (format == "json") {
      // project_stored is false when the project holds only the default for the item; file is null
      // when the row has no file value.
      c.Out << (first ? "\n" : ",\n") << "  {\"id\": " << r.ID << ", \"caption\": " << Json(r.Caption)
            << ", \"device\": " << Json(r.Device) << ", \"project\": " << Json(r.Project)
            << ", \"project_stored\": " << (r.ProjectIsDefault ? "false" : "true")
            << ", \"file\": " << (r.File ? Json(*r.File) : std::string("null")) << "}";
    } else {
      // Without a file value the last column is left empty, so each line still has five
      // tab-separated fields.
      c.Out << r.ID << "\t" << r.Caption << "\t" << r.Device << "\t" << r.Project << "\t" << r.File.value_or("") << "\n";
    }
    first = false;
  }
  // No differing rows gives "[]" on one line; otherwise the closing bracket goes on its own line
  // after the last object.
  if (format == "json") c.Out << (first ? "]\n" : "\n]\n");
  // Any difference makes the exit code kExitSomeNodesFailed, so a script can test for agreement
  // from the exit code alone.
  return compare.DiffCount() ? kExitSomeNodesFailed : kExitOk;
}
