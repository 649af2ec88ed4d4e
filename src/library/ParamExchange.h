#pragma once
// The polled property exchanges that the property and parameter pages drive:
// start a read or write, then ask about it on every timer tick until a final
// status comes back, then release it. The program's property transceiver
// implements this; tests use a fake.
#include <string>

#include "net/UDPCmd.h"  // TCmdReturnStatus

class IParamExchange {
public:
  virtual ~IParamExchange() = default;
  // A handle (> 0) for the exchange, or 0 when the request could not be sent.
  virtual int StartPropertyRead(const std::string& ip, int devAddr, int propertyID, int noOfElem,
                                int startIndex) = 0;
  virtual int StartPropertyWrite(const std::string& ip, int devAddr, int propertyID, int startIndex,
                                 const std::string& value) = 0;
  // crsNone while pending; on crsExecSucc `propData` holds the element bytes.
  virtual TCmdReturnStatus CheckPropertyRead(int handle, std::string& propData) = 0;
  virtual TCmdReturnStatus CheckPropertyWrite(int handle) = 0;
  // Frees the exchange (after a final status, or when a transfer is stopped).
  virtual void Release(int handle) = 0;
};
