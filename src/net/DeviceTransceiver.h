#pragma once
// The online check: does a device address behind an IP node answer? Polled over
// the transport of port 25000; each window that checks devices owns one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/UDPCmd.h"

class TUDPCmdTransfer;

constexpr uint16_t DefLocalPort = 25000;
constexpr uint16_t DefRemotePort = 25000;

class TDeviceTransceiver {
public:
  explicit TDeviceTransceiver(uint16_t localPort = DefLocalPort, uint16_t remotePort = DefRemotePort)
      : LocalPort(localPort), RemotePort(remotePort) {}
  TDeviceTransceiver(const TDeviceTransceiver&) = delete;
  TDeviceTransceiver& operator=(const TDeviceTransceiver&) = delete;

  // Gets the transport of LocalPort from the network runtime; false when the port cannot be bound.
  bool Open();
  void Close() {}
  TUDPCmdTransfer* Transfer() const;

  // True when the request left; the caller polls CheckOnlineRet with CmdObj, then frees it.
  bool ASynCheckDevOnline(const std::string& IP, uint16_t DevAddr, std::unique_ptr<TUDPCmd>& CmdObj);
  // On crsExecSucc `online` holds the device's answer.
  TCmdReturnStatus CheckOnlineRet(TUDPCmd& CmdObj, bool& online);

  const uint16_t LocalPort;
  const uint16_t RemotePort;
  int ReturnTimeOut = 5000;  // ms

private:
  mutable std::mutex FOpenLock;
  mutable TUDPCmdTransfer* FTransfer = nullptr;
};
