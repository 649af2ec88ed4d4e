/*
 * Adapts the property transceiver to the pages' polled exchange interface. A start call checks
 * that each argument fits its wire field and asks the transceiver to send the command. On success
 * it stores the command, with its request fields, under a new handle. The check calls look the
 * handle up and hand the stored command and fields back to the transceiver, and Release drops the
 * entry. FLock guards the handle map and the counter across all of these calls.
 */
#include "library/ParamTransceiverExchange.h"

#include "net/ParamTransceiver.h"

TParamTransceiverExchange::TParamTransceiverExchange(TParamTransceiver& transceiver) : FTransceiver(transceiver) {}

TParamTransceiverExchange::~TParamTransceiverExchange() = default;

// Wire fields are narrower than the interface's ints: out-of-range values are refused, never wrapped.
static bool Fits(int v, int max) { return v >= 0 && v <= max; }

// Handles count up from 1. If the counter ever becomes 0 or negative it restarts at 1, so 0 keeps
// meaning that nothing was started.
int TParamTransceiverExchange::Keep(std::unique_ptr<TUDPCmd> cmd, int propertyID, int noOfElem, int startIndex) {
  std::lock_guard<std::mutex> l(FLock);
  int h = FNextHandle++;
  if (FNextHandle <= 0) FNextHandle = 1;
  FPending[h] = TPending{std::move(cmd), propertyID, noOfElem, startIndex};
  return h;
}

int TParamTransceiverExchange::StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem,
                                                 int startIndex) {
  // The limits follow the casts below: a 16-bit device address and property ID, and one byte each
  // for the count and the start index. A devAddr of 70000 therefore returns 0 instead of reaching
  // the wire as 4464.
  if (!Fits(devAddr, 0xFFFF) || !Fits(propertyID, 0xFFFF) || !Fits(noOfElem, 255) || !Fits(startIndex, 255))
    return 0;
  std::unique_ptr<TUDPCmd> cmd;
  if (!FTransceiver.PropertyValueRead(ip, static_cast<uint16_t>(devAddr), static_cast<uint16_t>(propertyID),
                                      static_cast<uint8_t>(noOfElem), static_cast<uint8_t>(startIndex), cmd))
    return 0;
  return Keep(std::move(cmd), propertyID, noOfElem, startIndex);
}

int TParamTransceiverExchange::StartPropertyWrite(const std::string& ip, int devAddr, int propertyID,
                                                  int startIndex, const std::string& value) {
  if (!Fits(devAddr, 0xFFFF) || !Fits(propertyID, 0xFFFF) || !Fits(startIndex, 255)) return 0;
  std::unique_ptr<TUDPCmd> cmd;
  if (!FTransceiver.PropertyValueWrite(ip, static_cast<uint16_t>(devAddr), static_cast<uint16_t>(propertyID),
                                       static_cast<uint8_t>(startIndex), value, cmd))
    return 0;
  // The value's byte length is stored as the element count that the write check passes back to the
  // transceiver.
  return Keep(std::move(cmd), propertyID, static_cast<int>(value.size()), startIndex);
}

TCmdReturnStatus TParamTransceiverExchange::CheckPropertyRead(int handle, std::string& propData) {
  std::lock_guard<std::mutex> l(FLock);
  auto it = FPending.find(handle);
  // An unknown or already released handle reads as still pending.
  if (it == FPending.end()) return crsNone;
  const TPending& p = it->second;
  return FTransceiver.CheckPropertyReadRet(*p.Cmd, static_cast<uint16_t>(p.PropertyID),
                                           static_cast<uint8_t>(p.NoOfElem), static_cast<uint8_t>(p.StartIndex),
                                           propData);
}

TCmdReturnStatus TParamTransceiverExchange::CheckPropertyWrite(int handle) {
  std::lock_guard<std::mutex> l(FLock);
  auto it = FPending.find(handle);
  if (it == FPending.end()) return crsNone;
  const TPending& p = it->second;
  return FTransceiver.CheckPropertyWriteRet(*p.Cmd, static_cast<uint16_t>(p.PropertyID),
                                            static_cast<uint8_t>(p.NoOfElem), static_cast<uint8_t>(p.StartIndex));
}

void TParamTransceiverExchange::Release(int handle) {
  std::unique_ptr<TUDPCmd> cmd;
  {
    std::lock_guard<std::mutex> l(FLock);
    auto it = FPending.find(handle);
    if (it == FPending.end()) return;
    // The command is moved out of the map so that it is destroyed only after the lock has been
    // released.
    cmd = std::move(it->second.Cmd);
    FPending.erase(it);
  }
}
