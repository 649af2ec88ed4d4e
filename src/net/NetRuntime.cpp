/*
 * Installs one TNetRuntime as the process-wide instance through an atomic pointer, builds its
 * parts in order, and routes the free accessor and log functions to whichever runtime is alive.
 */
#include "net/NetRuntime.h"

#include <atomic>
#include <stdexcept>

#include "net/Bytes.h"
#include "net/ParamTransceiver.h"

static std::atomic<TNetRuntime*> GRuntime{nullptr};

TNetRuntime::TNetRuntime(TNetOptions options) : FOptions(std::move(options)) {
  // Addresses are validated before anything is built, so a bad one throws with nothing to undo.
  if (!FOptions.BindAddress.empty() && !IsDottedIPv4(FOptions.BindAddress))
    throw std::invalid_argument("bind address '" + FOptions.BindAddress + "' is not an IPv4 address");
  if (!FOptions.DiscoveryTarget.empty() && !IsDottedIPv4(FOptions.DiscoveryTarget))
    throw std::invalid_argument("discovery target '" + FOptions.DiscoveryTarget + "' is not an IPv4 address");
  RegisterAllParse(FParse);
  FTransfers = std::make_unique<TUDPCmdTransferManager>(&FLog, &FParse, FOptions.BindAddress);
  FParamTransceiver = std::make_unique<TParamTransceiver>();
  if (!FOptions.LogFile.empty() && !FLog.StartLog(FOptions.LogFile))
    throw std::runtime_error("cannot create the log file '" + FOptions.LogFile + "'");
  TNetRuntime* expected = nullptr;
  // Registration comes last, so any earlier throw leaves the global pointer untouched; a second
  // runtime throws here and tears down its own members without affecting the live one.
  if (!GRuntime.compare_exchange_strong(expected, this))
    throw std::logic_error("a network runtime is already alive");
}

TNetRuntime::~TNetRuntime() {
  FLog.StopLog();
  FParamTransceiver.reset();
  FTransfers.reset();  // stops and joins every receiving thread
  TNetRuntime* self = this;
  // The pointer is cleared only when it still names this object.
  GRuntime.compare_exchange_strong(self, nullptr);
}

TNetRuntime* TNetRuntime::Current() { return GRuntime.load(); }

// Backs the accessors that must return a reference, so they throw without a runtime; the log
// functions test Current instead and do nothing.
static TNetRuntime& Need() {
  TNetRuntime* rt = TNetRuntime::Current();
  if (!rt) throw std::logic_error("no network runtime is alive");
  return *rt;
}

TParseManager& ParseManager() { return Need().Parse(); }
TUDPCmdTransferManager& UDPCmdTransferManager() { return Need().Transfers(); }
int GetNextCmdID() { return Need().CmdIDs().GetNextCmdID(); }
TParamTransceiver& ParameterTransceiver() { return Need().ParamTransceiver(); }

bool StartLog(const std::string& fileName) {
  TNetRuntime* rt = TNetRuntime::Current();
  return rt && rt->Log().StartLog(fileName);
}
void StopLog() {
  if (TNetRuntime* rt = TNetRuntime::Current()) rt->Log().StopLog();
}
void WriteLog(const std::string& message) {
  if (TNetRuntime* rt = TNetRuntime::Current()) rt->Log().WriteLog(message);
}
bool LogEnabled() {
  TNetRuntime* rt = TNetRuntime::Current();
  return rt && rt->Log().Enabled();
}
