#pragma once
// The wire encoding of property and parameter values, chosen by the data type
// ID of the item (DataType.xml). Multi-byte numbers are big-endian. Encoding a
// text that cannot be converted either gives no bytes or throws EConvertError,
// as each type defines; a reply too short for its type throws EConvertError
// (never a read past the end).
#include <cstdint>
#include <string>

enum TDPTypeID : int32_t {
  DPT1_Boolean = 0,
  DPT1_1BitControled = 1,
  DPT1_3BitControled = 2,
  DPT1_CharSet = 3,
  DPT1_8BitUnsigned = 4,
  DPT1_8BitSigned = 5,
  DPT2_UnsignedValue = 6,
  DPT2_SignedValue = 7,
  DPT2_FloatedValue = 8,
  DPT2_Version = 9,
  DPT3_Time = 10,
  DPT3_Date = 11,
  DPT4_UnsignedValue = 12,
  DPT4_SignedValue = 13,
  DPT4_FloatedValue = 14,
  DPT4_Access = 15,
  DPT8_DateTime = 16,
  DPT8_ShortString = 17,
  DPT14_String = 18,
  DPT8_Data = 19,
  DPT15_IP = 25,
  DPT17_Mac = 26,
};

// True for the IDs that have an encoding.
bool IsKnownDPTypeID(int32_t id);
// Text -> wire bytes.
std::string EncodeDPTValue(int32_t id, const std::string& text);
// Wire bytes -> text; `current` is returned for IDs without a decoding.
std::string DecodeDPTValue(int32_t id, const std::string& bytes, const std::string& current);

// The individual conversions, exposed for the tests and the simulator.
std::string EncodeDPT2Float(const std::string& text);
std::string DecodeDPT2Float(const std::string& bytes);
std::string EncodeDPTVersion(const std::string& text);
std::string DecodeDPTVersion(const std::string& bytes);
std::string EncodeDPTIP(const std::string& text);
std::string DecodeDPTIP(const std::string& bytes);
// A number with two decimals, a digit before the point ("0.50"), and the user's decimal separator.
std::string FormatFloat00(double value);
