#pragma once
// Bodies of the online check (0x20) and the property commands (0x11).
// Every class packs and parses its own layout, so the simulator can use the
// same classes for the other side of the exchange.
#include <cstdint>
#include <string>

#include "net/BaseParse.h"

constexpr uint8_t RetCode_Succ = 0;

class TParse_CheckOnline_S : public TBaseParse {
public:
  TParse_CheckOnline_S() : TBaseParse(typeid(TParse_CheckOnline_S)) {}
  std::string IP;  // the device the command is sent to, dotted
  uint16_t DeviceAddr = 0;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_CheckOnline_R : public TBaseParse {
public:
  TParse_CheckOnline_R() : TBaseParse(typeid(TParse_CheckOnline_R)) {}
  std::string IP;
  uint16_t DeviceAddr = 0;
  uint8_t Status = 0;   // 0 online; kMalformedReturn for a short body
  bool Online = false;  // Status is 0
  void DoPacking() override;
  void DoParse() override;
};

class TParse_ReadProperty_S : public TBaseParse {
public:
  TParse_ReadProperty_S() : TBaseParse(typeid(TParse_ReadProperty_S)) {}
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;  // elements to read
  uint8_t StartPos = 0;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_ReadProperty_R : public TBaseParse {
public:
  TParse_ReadProperty_R() : TBaseParse(typeid(TParse_ReadProperty_R)) {}
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;
  uint8_t StartPos = 0;
  uint8_t ReturnCode = 0;  // kMalformedReturn for a body shorter than 8 bytes
  std::string PropData;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_WriteProperty_S : public TBaseParse {
public:
  TParse_WriteProperty_S() : TBaseParse(typeid(TParse_WriteProperty_S)) {}
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;  // byte length of PropData, not an element count
  uint8_t StartPos = 0;
  std::string PropData;
  void DoPacking() override;
  void DoParse() override;
};

class TParse_WriteProperty_R : public TBaseParse {
public:
  TParse_WriteProperty_R() : TBaseParse(typeid(TParse_WriteProperty_R)) {}
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;
  uint8_t StartPos = 0;
  uint8_t ReturnCode = 0;  // 1 for a body shorter than 8 bytes
  void DoPacking() override;
  void DoParse() override;
};

class TParse_ResetProperty_S : public TBaseParse {
public:
  TParse_ResetProperty_S() : TBaseParse(typeid(TParse_ResetProperty_S)) {}
  void DoPacking() override { CmdData.clear(); }
};

class TParse_ResetProperty_R : public TBaseParse {
public:
  TParse_ResetProperty_R() : TBaseParse(typeid(TParse_ResetProperty_R)) {}
};
