// kvdazoviz-cli check PROJECT.pf --table KIND|all --nodes LIST: whether each unit
// holds the table the project would send now. Shares the run with download.
#include "Commands.h"
#include "engines/ResRun.h"

int CmdCheck(TCliContext& c) { return RunResCommand(c, rwtCheck); }
