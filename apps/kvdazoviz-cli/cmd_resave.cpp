// kvdazoviz-cli resave IN.pf OUT.pf: load, then save.
#include "Commands.h"
#include "ProjectFile.h"

int CmdResave(TCliContext& c) {
  TCliArgs args(c.Args, {});
  args.RequirePos(2, 2);
  auto p = LoadProjectOrFail(args.Pos(0));
  p->SaveToFile(args.Pos(1));
  return kExitOk;
}
