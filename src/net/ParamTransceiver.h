#pragma once
// Property reads and writes of a device address behind an IP node, over the
// transport of port 25008 (shared with the file transceiver).
//
// Polled exchanges: a starting operation hands out the command; the caller asks
// the matching check operation about it until a status other than crsNone comes
// back, then frees it. When starting fails the command is already gone.
// Blocking reads (the device type, presence) wait at most 1.5 s for the ack and
// the return time-out for the return. The transceiver keeps no state between
// calls, so worker threads may share one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/UDPCmd.h"

class TUDPCmdTransfer;

constexpr uint16_t DefParamPort = 25008;
constexpr uint16_t kDevTypeProperty = 2;
constexpr uint8_t kDevTypeLen = 18;
constexpr uint16_t kIPNodeDevAddr = 0xFFFF;  // the IP node itself

class TParamTransceiver {
public:
  explicit TParamTransceiver(uint16_t localPort = DefParamPort, uint16_t remotePort = DefParamPort)
      : LocalPort(localPort), RemotePort(remotePort) {}
  TParamTransceiver(const TParamTransceiver&) = delete;
  TParamTransceiver& operator=(const TParamTransceiver&) = delete;

  // Gets the transport of LocalPort from the network runtime; false when the port cannot be bound.
  bool Open();
  void Close() {}  // the transport lives on until the program ends
  TUDPCmdTransfer* Transfer() const;

  bool PropertyValueRead(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID, uint8_t NoOfElem,
                         uint8_t StartIndex, std::unique_ptr<TUDPCmd>& CmdObj);
  // Len on the wire is the byte length of Value (at most 255 bytes).
  bool PropertyValueWrite(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID, uint8_t StartIndex,
                          const std::string& Value, std::unique_ptr<TUDPCmd>& CmdObj);
  // On crsExecSucc PropData holds the element bytes; otherwise it is left as it was.
  // The property ID, count and index are not compared with the return.
  TCmdReturnStatus CheckPropertyReadRet(TUDPCmd& CmdObj, uint16_t PropertyID, uint8_t NoOfElem, uint8_t StartIndex,
                                        std::string& PropData);
  TCmdReturnStatus CheckPropertyWriteRet(TUDPCmd& CmdObj, uint16_t PropertyID, uint8_t NoOfElem,
                                         uint8_t StartIndex);

  // One blocking read: 0 (success), 255 when the exchange failed, 254 for a
  // return of another kind, else the device's refusal code. PropData takes the
  // return's element bytes whenever a property-read return arrived.
  int ReadProperty(const std::string& IP, uint16_t DeviceAddr, uint16_t PropertyID, uint8_t NoOfElem,
                   uint8_t StartIndex, std::string& PropData);
  // True when a property-read return for property 2 arrived, whatever its code.
  bool CheckDevOnline(const std::string& IP, uint16_t DevAddr);
  // The device type, trimmed of blanks and control characters; "" without a return.
  std::string GetDevType(const std::string& IP, uint16_t DevAddr);

  const uint16_t LocalPort;
  const uint16_t RemotePort;
  int ReturnTimeOut = 5000;  // ms
  int ReplyTimeOut = 500;    // ms for the ack (blocking reads: after each of the three sends)

private:
  // A command carrying `body` under a fresh ID, with this transceiver's time-outs.
  template <class S>
  std::unique_ptr<TUDPCmd> MakeCmd(S& body) const;
  TCmdStatus Poll(TUDPCmd& cmd) const;

  mutable std::mutex FOpenLock;
  mutable TUDPCmdTransfer* FTransfer = nullptr;
};

// Maps a finished polled exchange to what the transceivers report (shared with
// the device transceiver): crsNone while waiting.
TCmdReturnStatus MapCmdStatus(TCmdStatus s);

// The program-wide instance, owned by the network runtime alive (std::logic_error without one).
TParamTransceiver& ParameterTransceiver();
