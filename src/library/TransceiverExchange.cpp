/*
 * Implements the same exchange interface over the transceiver, without a lock. Each started
 * command is kept under an int handle until Release erases it. The check calls pass the stored
 * command back to the transceiver to get its status.
 */
#include "library/TransceiverExchange.h"

#include "net/ParamTransceiver.h"

TTransceiverExchange::~TTransceiverExchange() = default;

int TTransceiverExchange::Keep(std::unique_ptr<TUDPCmd> cmd) {
  // A missing command yields 0, the handle that means no exchange was started.
  if (!cmd) return 0;
  // Handles start at 1, and a counter that would reach 0 or below restarts at 1.
  if (++FNext <= 0) FNext = 1;
  FCmds[FNext] = std::move(cmd);
  return FNext;
}

// The one-byte fields of the commands cannot carry more; such requests fail to start.
int TTransceiverExchange::StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem,
                                            int startIndex) {
  if (noOfElem < 0 || noOfElem > 255 || startIndex < 0 || startIndex > 255) return 0;
  std::unique_ptr<TUDPCmd> cmd;
  if (!FTransceiver.PropertyValueRead(ip, static_cast<uint16_t>(devAddr), static_cast<uint16_t>(propertyID),
                                      static_cast<uint8_t>(noOfElem), static_cast<uint8_t>(startIndex), cmd))
    return 0;
  return Keep(std::move(cmd));
}

int TTransceiverExchange::StartPropertyWrite(const std::string& ip, int devAddr, int propertyID, int startIndex,
                                             const std::string& value) {
  // A value over 255 bytes cannot be described by the one-byte element count, so the write fails
  // to start.
  if (value.size() > 255 || startIndex < 0 || startIndex > 255) return 0;
  std::unique_ptr<TUDPCmd> cmd;
  if (!FTransceiver.PropertyValueWrite(ip, static_cast<uint16_t>(devAddr), static_cast<uint16_t>(propertyID),
                                       static_cast<uint8_t>(startIndex), value, cmd))
    return 0;
  return Keep(std::move(cmd));
}

TCmdReturnStatus TTransceiverExchange::CheckPropertyRead(int handle, std::string& propData) {
  auto it = FCmds.find(handle);
  // An unknown handle reports crsNone, the status of a pending exchange.
  if (it == FCmds.end()) return crsNone;
  return FTransceiver.CheckPropertyReadRet(*it->second, 0, 0, 0, propData);
}

TCmdReturnStatus TTransceiverExchange::CheckPropertyWrite(int handle) {
  auto it = FCmds.find(handle);
  if (it == FCmds.end()) return crsNone;
  return FTransceiver.CheckPropertyWriteRet(*it->second, 0, 0, 0);
}

void TTransceiverExchange::Release(int handle) { FCmds.erase(handle); }
