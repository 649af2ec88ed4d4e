// kvdazoviz-cli import-names PROJECT.pf NAMES.csv: take inputs and names from an
// exported name table and save the project in place.
#include <ostream>
#include <stdexcept>

#include "Commands.h"
#include "ProjectFile.h"

int CmdImportNames(TCliContext& c) {
  TCliArgs args(c.Args, {});
  args.RequirePos(2, 2);
  auto p = LoadProjectOrFail(args.Pos(0));
  // A failed import (bad header, bad number) leaves the project file untouched.
  if (!p->ImportNames(args.Pos(1)))
    throw std::runtime_error("\"" + args.Pos(1) +
                             "\" is not a name table: its first line must be ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME "
                             "and at least one line must follow");
  p->SaveToFile(args.Pos(0));
  return kExitOk;
}
