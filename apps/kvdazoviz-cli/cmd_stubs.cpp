// Placeholders until the project commands land; each is replaced by its own cmd_*.cpp.
#include "Commands.h"
#include <ostream>
static int NotYet(TCliContext& c) { c.Err << "not available yet\n"; return kExitFailed; }
int CmdInfo(TCliContext& c) { return NotYet(c); }
int CmdResave(TCliContext& c) { return NotYet(c); }
int CmdNew(TCliContext& c) { return NotYet(c); }
int CmdImportNames(TCliContext& c) { return NotYet(c); }
