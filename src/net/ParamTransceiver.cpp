/*
 * Builds property read and write commands and runs them over the UDP transport of LocalPort, which
 * is fetched on first use under FOpenLock and then kept. The polled operations start an exchange
 * with SynSendCmd and hand the command to the caller. The check operations poll that command, map
 * the transport state through MapCmdStatus, and read the typed return only once it has arrived.
 * ReadProperty blocks in SendCmd instead and folds failures into the codes 255 and 254, which the
 * presence and device-type queries build on.
 */
#include "net/ParamTransceiver.h"

#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/Frame.h"
#include "net/NetRuntime.h"
#include "net/UDPCmdTransfer.h"

// ReadProperty returns this when there is no transport or SendCmd fails, and CheckDevOnline treats
// it as no answer.
static constexpr int kExchangeFailed = 255;
// ReadProperty returns this when the exchange succeeded but its return was not a property-read
// return.
static constexpr int kOtherReturn = 254;

// Only csReturend counts as finished well; csSendWait and csRetWait fall to crsNone, so callers
// keep polling.
TCmdReturnStatus MapCmdStatus(TCmdStatus s) {
  switch (s) {
    // No ack arrived within the reply time-out, so the command never got through.
    case csReplyTimeout:
      return crsSendError;
    case csExecTimeOut:
      return crsTimeout;
    case csReturend:
      return crsExecSucc;  // the caller decides by the return
    default:
      return crsNone;
  }
}

bool TParamTransceiver::Open() { return Transfer() != nullptr; }

TUDPCmdTransfer* TParamTransceiver::Transfer() const {
  std::lock_guard<std::mutex> l(FOpenLock);
  // Without a runtime, or when binding fails, FTransfer stays null and every later call tries
  // again.
  if (!FTransfer && TNetRuntime::Current())
    FTransfer = UDPCmdTransferManager().GetTransfer(LocalPort);
  return FTransfer;
}

template <class S>
std::unique_ptr<TUDPCmd> TParamTransceiver::MakeCmd(S& body) const {
  auto cmd = std::make_unique<TUDPCmd>();
  // Only the low 16 bits of the next ID are kept, the width of CmdID.
  cmd->Pack(body, static_cast<uint16_t>(GetNextCmdID()));
  cmd->TimeOut = ReturnTimeOut;
  cmd->ReplyTimeOut = ReplyTimeOut;
  return cmd;
}

bool TParamTransceiver::PropertyValueRead(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID,
                                          uint8_t NoOfElem, uint8_t StartIndex, std::unique_ptr<TUDPCmd>& CmdObj) {
  // CmdObj is emptied first, so a failed start leaves the caller nothing to poll or free.
  CmdObj.reset();
  TUDPCmdTransfer* t = Transfer();
  if (!t) return false;
  TParse_ReadProperty_S body;
  body.DeviceAddr = DeviceAddr;
  body.PropertyID = PropertyID;
  body.Len = NoOfElem;
  body.StartPos = StartIndex;
  auto cmd = MakeCmd(body);
  // A failed SynSendCmd has already unregistered the command, so the local cmd can be destroyed
  // here.
  if (!t->SynSendCmd(ResTransCode_Cmd, *cmd, IP, RemotePort)) return false;
  CmdObj = std::move(cmd);
  return true;
}

bool TParamTransceiver::PropertyValueWrite(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID,
                                           uint8_t StartIndex, const std::string& Value,
                                           std::unique_ptr<TUDPCmd>& CmdObj) {
  CmdObj.reset();
  TUDPCmdTransfer* t = Transfer();
  // Len is one byte: a longer value would be announced with a wrong length.
  if (!t || Value.size() > 255) return false;
  TParse_WriteProperty_S body;
  body.DeviceAddr = DeviceAddr;
  body.PropertyID = PropertyID;
  body.Len = static_cast<uint8_t>(Value.size());
  body.StartPos = StartIndex;
  body.PropData = Value;
  auto cmd = MakeCmd(body);
  if (!t->SynSendCmd(ResTransCode_Cmd, *cmd, IP, RemotePort)) return false;
  CmdObj = std::move(cmd);
  return true;
}

TCmdStatus TParamTransceiver::Poll(TUDPCmd& cmd) const {
  TUDPCmdTransfer* t = Transfer();
  // Without a transport the state stays csSendWait, which MapCmdStatus turns into crsNone.
  return t ? t->CheckSynCmdReturn(cmd) : csSendWait;
}

TCmdReturnStatus TParamTransceiver::CheckPropertyReadRet(TUDPCmd& CmdObj, uint16_t, uint8_t, uint8_t,
                                                         std::string& PropData) {
  TCmdReturnStatus s = MapCmdStatus(Poll(CmdObj));
  if (s != crsExecSucc) return s;
  // ReturnOf gives none when the return has another code or class, and that counts as an execution
  // error just as a non-success code does.
  const auto* r = CmdObj.ReturnOf<TParse_ReadProperty_S>();
  if (!r || r->ReturnCode != RetCode_Succ) return crsExecError;
  PropData = r->PropData;
  return crsExecSucc;
}

TCmdReturnStatus TParamTransceiver::CheckPropertyWriteRet(TUDPCmd& CmdObj, uint16_t, uint8_t, uint8_t) {
  TCmdReturnStatus s = MapCmdStatus(Poll(CmdObj));
  if (s != crsExecSucc) return s;
  const auto* r = CmdObj.ReturnOf<TParse_WriteProperty_S>();
  return r && r->ReturnCode == RetCode_Succ ? crsExecSucc : crsExecError;
}

int TParamTransceiver::ReadProperty(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID,
                                    uint8_t NoOfElem, uint8_t StartIndex, std::string& PropData) {
  TUDPCmdTransfer* t = Transfer();
  if (!t) return kExchangeFailed;
  TParse_ReadProperty_S body;
  body.DeviceAddr = DeviceAddr;
  body.PropertyID = PropertyID;
  body.Len = NoOfElem;
  body.StartPos = StartIndex;
  auto cmd = MakeCmd(body);
  // Pack set WantReturn, so a true result here means ReturnCmd is present.
  if (!t->SendCmd(ResTransCode_Cmd, *cmd, IP, RemotePort)) return kExchangeFailed;
  const auto* r = cmd->ReturnOf<TParse_ReadProperty_S>();
  if (!r) return kOtherReturn;
  PropData = r->PropData;
  // The device's own code is passed back unchanged, whether success or refusal.
  return r->ReturnCode;
}

bool TParamTransceiver::CheckDevOnline(const std::string& IP, uint16_t DevAddr) {
  std::string data;
  int rc = ReadProperty(IP, DevAddr, kDevTypeProperty, kDevTypeLen, 0, data);
  // Any device code, even a refusal, shows that the device answered.
  return rc != kExchangeFailed && rc != kOtherReturn;
}

std::string TParamTransceiver::GetDevType(const std::string& IP, uint16_t DevAddr) {
  std::string data;
  ReadProperty(IP, DevAddr, kDevTypeProperty, kDevTypeLen, 0, data);
  // When no property-read return came, data stays empty and so does the result.
  return TrimCtl(data);
}
