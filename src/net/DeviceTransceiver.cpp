/*
 * Checks whether a device address behind an IP node answers. ASynCheckDevOnline sends a
 * check-online body and hands the command to the caller, who then polls CheckOnlineRet with it.
 * Both reach the network through one transport, fetched lazily under FOpenLock and kept
 * afterwards.
 */
#include "net/DeviceTransceiver.h"

#include "net/DataParse.h"
#include "net/Frame.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "net/UDPCmdTransfer.h"

bool TDeviceTransceiver::Open() { return Transfer() != nullptr; }

TUDPCmdTransfer* TDeviceTransceiver::Transfer() const {
  std::lock_guard<std::mutex> l(FOpenLock);
  // The transport is fetched only once a network runtime exists. Before that every call returns
  // null, so Open reports false and later calls try again.
  if (!FTransfer && TNetRuntime::Current()) FTransfer = UDPCmdTransferManager().GetTransfer(LocalPort);
  return FTransfer;
}

bool TDeviceTransceiver::ASynCheckDevOnline(const std::string& IP, uint16_t DevAddr,
                                            std::unique_ptr<TUDPCmd>& CmdObj) {
  // Cleared first so that a failed send leaves the caller nothing to poll.
  CmdObj.reset();
  TUDPCmdTransfer* t = Transfer();
  if (!t) return false;
  TParse_CheckOnline_S body;
  body.IP = IP;
  body.DeviceAddr = DevAddr;
  auto cmd = std::make_unique<TUDPCmd>();
  cmd->Pack(body, static_cast<uint16_t>(GetNextCmdID()));
  cmd->TimeOut = ReturnTimeOut;
  if (!t->SynSendCmd(ResTransCode_Cmd, *cmd, IP, RemotePort)) return false;
  CmdObj = std::move(cmd);
  return true;
}

TCmdReturnStatus TDeviceTransceiver::CheckOnlineRet(TUDPCmd& CmdObj, bool& online) {
  TUDPCmdTransfer* t = Transfer();
  if (!t) return crsNone;
  TCmdReturnStatus s = MapCmdStatus(t->CheckSynCmdReturn(CmdObj));
  if (s != crsExecSucc) return s;
  const auto* r = CmdObj.ReturnOf<TParse_CheckOnline_S>();
  if (!r || r->Malformed) return crsExecError;
  online = r->Online;
  return crsExecSucc;
}
