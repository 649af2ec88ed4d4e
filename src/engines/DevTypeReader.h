#pragma once
// How the firmware engine learns a device's type: a blocking read of property 2.
// The property transceiver serves it on the wire; tests script it.
#include <cstdint>
#include <string>

class TParamTransceiver;

class IDevTypeReader {
public:
  virtual ~IDevTypeReader() = default;
  // The type text, trimmed; "" when the device did not answer.
  virtual std::string GetDevType(const std::string& IP, uint16_t DevAddr) = 0;
};

// The property transceiver as a device-type source (not owned).
class TParamDevTypeReader : public IDevTypeReader {
public:
  explicit TParamDevTypeReader(TParamTransceiver& t) : FTransceiver(t) {}
  std::string GetDevType(const std::string& IP, uint16_t DevAddr) override;

private:
  TParamTransceiver& FTransceiver;
};
