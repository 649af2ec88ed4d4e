// kvdazoviz-cli table PROJECT.pf KIND [--building ID] [--node ID] [--output FILE]:
// the exact bytes of one device table, to a file or to standard output.
#include <ostream>
#include <stdexcept>
#include <string>

#include "Commands.h"
#include "ProjectFile.h"
#include "model/TextFile.h"
#include "tables/GenerateTable.h"
#include "tables/ResourceTable.h"

namespace {

std::string KindList() {
  std::string s;
  for (const auto& t : ResourceTables()) s += std::string(t.KindName) + ", ";
  return s + "export";
}

}  // namespace

int CmdTable(TCliContext& c) {
  TCliArgs args(c.Args, {"--building", "--node", "--output"});
  args.RequirePos(2, 2);
  const std::string kind = args.Pos(1);
  const TResourceTableEntry* table = FindResourceByKind(kind);
  if (!table && kind != "export") throw TCliUsageError("unknown table kind '" + kind + "'; kinds: " + KindList());
  const unsigned takes = table ? table->Args : taNone;
  if (args.Opt("--building") && !(takes & taBuilding))
    throw TCliUsageError("table '" + kind + "' takes no --building");
  if (args.Opt("--node") && !(takes & taNode)) throw TCliUsageError("table '" + kind + "' takes no --node");

  auto p = LoadProjectOrFail(args.Pos(0));
  // The whole table is built before anything is written, so a failure leaves no partial output.
  const std::string bytes = table ? GenerateTable(*p, *table, args.Opt("--building", ""), args.Opt("--node", ""))
                                  : ExportNameListBytes(*p);
  if (auto out = args.Opt("--output")) {
    WriteFileAtomic(*out, bytes);
  } else {
    c.Out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    c.Out.flush();
    if (!c.Out) throw std::runtime_error("cannot write the table to standard output");
  }
  return kExitOk;
}
