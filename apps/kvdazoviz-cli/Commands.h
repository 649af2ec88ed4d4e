#pragma once
// Entry points of the commands; each lives in its own cmd_*.cpp.
#include "Cli.h"

int CmdInfo(TCliContext& c);
int CmdResave(TCliContext& c);
int CmdNew(TCliContext& c);
int CmdImportNames(TCliContext& c);
