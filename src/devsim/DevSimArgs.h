#pragma once
// Command line of kvdazoviz-devsim, parsed apart from main so it can be tested.
#include <string>
#include <vector>

#include "devsim/DevSim.h"

struct TDevSimCmdLine {
  TDevSimOptions Options;
  std::string Project;             // --project P.pf
  std::vector<std::string> Units;  // --unit IP (units without a project)
  std::vector<std::string> FactoryUnits;  // --factory-unit SERIAL[@IP]
  int DurationSec = 0;             // --duration SEC: stop by itself; 0 = until interrupted
  std::string LibPath;             // --lib DIR: device library whose views give the default properties
  bool Help = false;
};

// False with a message for a usage error.
bool ParseDevSimArgs(const std::vector<std::string>& args, TDevSimCmdLine& out, std::string& error);
// "loss=5%,seed=7,delay=200,delay-ack=800,dup,reorder=50,vanish-after=12,restart-after=8:1500,
//  error-reply=3002@1,refuse-req=3,refuse-pack=4@2,refuse-end=2,install-delay=5000,
//  no-finish,bad-version,bad-length,bad-md5,absent,keep-values" onto `faults` (see DevSimUsage).
bool ParseFaultSpec(const std::string& spec, TDevSimFaults& faults, std::string& error);
const char* DevSimUsage();
