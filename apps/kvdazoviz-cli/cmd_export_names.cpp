// kvdazoviz-cli export-names PROJECT.pf OUT.csv: the name table as "Export Name
// List" writes it (ANSI bytes, no byte-order mark); import-names reads it back.
#include "Commands.h"
#include "ProjectFile.h"
#include "tables/GenerateTable.h"

int CmdExportNames(TCliContext& c) {
  TCliArgs args(c.Args, {});
  args.RequirePos(2, 2);
  auto p = LoadProjectOrFail(args.Pos(0));
  ExportNameList(*p, args.Pos(1));
  return kExitOk;
}
