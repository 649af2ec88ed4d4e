#pragma once
// Bodies of the online check (0x20) and the property commands (0x11). Each layout is
// one field list (see BodyLayout.h), so the simulator uses the same classes for the
// other side of the exchange.
#include <cstdint>
#include <string>

#include "net/BodyLayout.h"

constexpr uint8_t RetCode_Succ = 0;

struct TCheckOnlineFields {
  std::string IP;  // the device the command is sent to, dotted
  uint16_t DeviceAddr = 0;
  static constexpr auto Fields() {
    using F = TCheckOnlineFields;
    return body::Layout<F>(body::IPv4(&F::IP), body::U16(&F::DeviceAddr), body::Const(0x00));
  }
};

struct TCheckOnlineReturnFields {
  std::string IP;
  uint16_t DeviceAddr = 0;
  uint8_t Status = 0;   // 0 online; kMalformedReturn for a short body
  bool Online = false;  // Status is 0
  static constexpr auto Fields() {
    using F = TCheckOnlineReturnFields;
    return body::Layout<F>(body::IPv4(&F::IP), body::U16(&F::DeviceAddr), body::Code(&F::Status));
  }
  void AfterParse(size_t, bool) { Online = Status == 0; }
};

class TParse_CheckOnline_R final : public TReturnBody<TCheckOnlineReturnFields, 0x2081> {};
class TParse_CheckOnline_S final : public TSendBody<TCheckOnlineFields, 0x2001, TParse_CheckOnline_R> {};

struct TReadPropertyFields {
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;  // elements to read
  uint8_t StartPos = 0;
  static constexpr auto Fields() {
    using F = TReadPropertyFields;
    return body::Layout<F>(body::Const(0x01), body::U16(&F::DeviceAddr), body::U16(&F::PropertyID),
                           body::U8(&F::Len), body::U8(&F::StartPos));
  }
};

struct TReadPropertyReturnFields {
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;
  uint8_t StartPos = 0;
  uint8_t ReturnCode = 0;  // kMalformedReturn for a body shorter than 8 bytes
  std::string PropData;
  static constexpr auto Fields() {
    using F = TReadPropertyReturnFields;
    return body::Layout<F>(body::Const(0x01), body::U16(&F::DeviceAddr), body::U16(&F::PropertyID),
                           body::U8(&F::Len), body::U8(&F::StartPos), body::Code(&F::ReturnCode),
                           body::Rest(&F::PropData));
  }
};

struct TWritePropertyFields {
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;  // byte length of PropData, not an element count
  uint8_t StartPos = 0;
  std::string PropData;
  static constexpr auto Fields() {
    using F = TWritePropertyFields;
    return body::Layout<F>(body::Const(0x02), body::U16(&F::DeviceAddr), body::U16(&F::PropertyID),
                           body::U8(&F::Len), body::U8(&F::StartPos), body::Rest(&F::PropData));
  }
};

struct TWritePropertyReturnFields {
  uint16_t DeviceAddr = 0;
  uint16_t PropertyID = 0;
  uint8_t Len = 0;
  uint8_t StartPos = 0;
  uint8_t ReturnCode = 0;  // 1 for a body shorter than 8 bytes
  static constexpr auto Fields() {
    using F = TWritePropertyReturnFields;
    return body::Layout<F>(body::Const(0x02), body::U16(&F::DeviceAddr), body::U16(&F::PropertyID),
                           body::U8(&F::Len), body::U8(&F::StartPos), body::Code(&F::ReturnCode, 1));
  }
};

struct TNoFields {
  static constexpr auto Fields() { return body::Layout<TNoFields>(); }
};

class TParse_ReadProperty_R final : public TReturnBody<TReadPropertyReturnFields, 0x1181> {};
class TParse_ReadProperty_S final : public TSendBody<TReadPropertyFields, 0x1101, TParse_ReadProperty_R> {};
class TParse_WriteProperty_R final : public TReturnBody<TWritePropertyReturnFields, 0x1182> {};
class TParse_WriteProperty_S final : public TSendBody<TWritePropertyFields, 0x1102, TParse_WriteProperty_R> {};
class TParse_ResetProperty_R final : public TReturnBody<TNoFields, 0x1183> {};
class TParse_ResetProperty_S final : public TSendBody<TNoFields, 0x1103, TParse_ResetProperty_R> {};
