#pragma once
// Owner of the program-wide network instances: the communication log, the parse
// registry with every registration, the command-ID counter and the transports.
// Constructing a TNetRuntime installs it for the accessor functions below;
// destroying it stops every receiving thread and uninstalls it. One at a time.
//
//   TNetRuntime net({ctx.Globals.Bind, ctx.Globals.LogFile, ctx.Globals.DiscoveryTarget});
#include <memory>
#include <string>

#include "net/BaseParse.h"
#include "net/CmdID.h"
#include "net/CommLog.h"
#include "net/UDPCmdTransfer.h"

class TParamTransceiver;

struct TNetOptions {
  std::string BindAddress;      // local IPv4 every socket binds; "" = any address
  std::string LogFile;          // when set, the log is started on this file
  std::string DiscoveryTarget;  // unicast target for discovery instead of the multicast group
};

class TNetRuntime {
public:
  // Throws std::invalid_argument for a bind or target address that is not dotted IPv4,
  // std::runtime_error when the log file cannot be created, std::logic_error when
  // another runtime is alive.
  explicit TNetRuntime(TNetOptions options = {});
  ~TNetRuntime();
  TNetRuntime(const TNetRuntime&) = delete;
  TNetRuntime& operator=(const TNetRuntime&) = delete;

  static TNetRuntime* Current();

  TCommLog& Log() { return FLog; }
  TParseManager& Parse() { return FParse; }
  TCmdIDCounter& CmdIDs() { return FCmdIDs; }
  TUDPCmdTransferManager& Transfers() { return *FTransfers; }
  const TNetOptions& Options() const { return FOptions; }
  const std::string& BindAddress() const { return FOptions.BindAddress; }
  const std::string& DiscoveryTarget() const { return FOptions.DiscoveryTarget; }
  TParamTransceiver& ParamTransceiver() { return *FParamTransceiver; }

private:
  TNetOptions FOptions;
  TCommLog FLog;
  TParseManager FParse;
  TCmdIDCounter FCmdIDs;
  std::unique_ptr<TUDPCmdTransferManager> FTransfers;
  std::unique_ptr<TParamTransceiver> FParamTransceiver;  // the program-wide ParameterTransceiver
};

// Accessors with the historic names; they use the runtime alive (std::logic_error without one).
TParseManager& ParseManager();
TUDPCmdTransferManager& UDPCmdTransferManager();
int GetNextCmdID();
// The log functions do nothing while no runtime is alive.
bool StartLog(const std::string& fileName);
void StopLog();
void WriteLog(const std::string& message);
bool LogEnabled();
