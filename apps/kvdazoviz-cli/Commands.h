#pragma once
// Entry points of the commands; each lives in its own cmd_*.cpp.
#include <cstdint>

#include "Cli.h"

int CmdInfo(TCliContext& c);
int CmdResave(TCliContext& c);
int CmdNew(TCliContext& c);
int CmdImportNames(TCliContext& c);
int CmdTable(TCliContext& c);
int CmdExportNames(TCliContext& c);
int CmdDownload(TCliContext& c);
int CmdCheck(TCliContext& c);
int CmdUpgrade(TCliContext& c);
int CmdLib(TCliContext& c);
int CmdParams(TCliContext& c);
int CmdParamsApply(TCliContext& c);  // params apply, in cmd_params_apply.cpp
int CmdParamsDiff(TCliContext& c);   // params diff, in cmd_params_diff.cpp
// ID,ID,... of --items (usage error otherwise), in cmd_params_apply.cpp.
std::vector<int32_t> ParseItemList(const std::string& list);
// The run shared by download and check (work: 1 download, 2 check), in cmd_download.cpp.
enum TResWorkType : int;
int RunResCommand(TCliContext& c, TResWorkType work);
// A warning on `err` when the communication log could not be written (a full
// disk); the device run itself is unaffected. In cmd_download.cpp.
void ReportLogWriteError(std::ostream& err, const std::string& logFile);
// On `err`, when any failed, "failed units: --nodes 3,7,12": the list to run again. In cmd_download.cpp.
void ReportFailedNodes(std::ostream& err, const std::vector<int>& nodeIDs);
int CmdOnline(TCliContext& c);
int CmdDevType(TCliContext& c);
int CmdProps(TCliContext& c);
int CmdDiscover(TCliContext& c);
int CmdSetIP(TCliContext& c);
int CmdSetNodeID(TCliContext& c);
int CmdValidate(TCliContext& c);
int CmdAudit(TCliContext& c);
int CmdCommission(TCliContext& c);  // in cmd_commission.cpp
