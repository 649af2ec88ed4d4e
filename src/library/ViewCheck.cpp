/*
 * Checks a device definition's properties and parameters against what the wire encoding and the
 * row editors can handle. It returns the first problem as a message naming the item, or an empty
 * string when there is none. Each item's data type length is first tested against the type's fixed
 * wire length and the one-byte count. Then its default and bounds are tested against its editor
 * kind.
 */
#include "library/ViewCheck.h"

#include <algorithm>
#include <cctype>

#include "library/DPTypeUnit.h"
#include "library/DeviceDefine.h"
#include "library/ValueCodec.h"
#include "model/Utility.h"

namespace {

std::string Upper(std::string s) {
  // Upper-cases byte by byte, so view type names compare without regard to case.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsHex(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Byte length of each type's encoding, or 0 for types whose length the definition decides.
// DPT15_IP's 15 matches the dotted text with three digits per octet.
int FixedWireLength(int id) {
  switch (id) {
    case DPT1_Boolean: case DPT1_1BitControled: case DPT1_3BitControled: case DPT1_CharSet:
    case DPT1_8BitUnsigned: case DPT1_8BitSigned:
      return 1;
    case DPT2_UnsignedValue: case DPT2_SignedValue: case DPT2_FloatedValue: case DPT2_Version:
      return 2;
    case DPT3_Time: case DPT3_Date:
      return 3;
    case DPT4_UnsignedValue: case DPT4_SignedValue: case DPT4_FloatedValue: case DPT4_Access:
      return 4;
    case DPT8_DateTime: return 6;
    case DPT8_ShortString: return 8;
    case DPT14_String: return 14;
    case DPT15_IP: return 15;
    default: return 0;
  }
}

std::string CheckItemUsable(const TBaseParam& p) {
  const std::string what = (p.FParamType == ptProperty ? "Property " : "Parameter ") + std::to_string(p.FID) + ": ";
  if (p.FDPType) {
    const int len = FixedWireLength(p.FDPType->FID);
    if (len && p.FDPType->FDataLen != len)
      return what + "the wire encoding of data type " + std::to_string(p.FDPType->FID) + " has length " +
             std::to_string(len) + ", \"DataType.xml\" gives " + std::to_string(p.FDPType->FDataLen);
    // The length must fit the one-byte element count of a property command, 0..255.
    if (p.FDPType->FDataLen < 0 || p.FDPType->FDataLen > 255)
      return what + "data type length " + std::to_string(p.FDPType->FDataLen) + " does not fit a property command";
    // A DPT8_Data default may be shorter than the type, but it holds at most two hex digits per
    // byte. With length 4, "0A0B0C0D" passes and "0A0B0C0D0E" fails.
    if (p.FDPType->FID == DPT8_Data && !p.FDefaultValue.empty() &&
        (!IsHex(p.FDefaultValue) || p.FDefaultValue.size() > 2 * static_cast<size_t>(p.FDPType->FDataLen)))
      return what + "DefaultValue " + Quoted(p.FDefaultValue) + " is not " + std::to_string(p.FDPType->FDataLen) +
             " bytes of hexadecimal digits";
  }
  // A read-only item is shown as a plain label: its editor never runs.
  if (!p.FViewType || p.FReadOnly) return {};
  const std::string kind = Upper(p.FViewType->FName);
  int32_t v = 0;
  // The lambda writes the parsed number into v as a side effect, so each call must be followed by
  // reading v before the next call overwrites it.
  auto whole = [&](const char* field, const std::string& text) -> std::string {
    if (TryStrToInt(text, v)) return {};
    return what + field + " " + Quoted(text) + " is not a whole number";
  };
  if (kind == "SPINEDIT") {
    int32_t lo = 0, hi = 0;
    if (auto m = whole("MinValue", p.FMinValue); !m.empty()) return m;
    lo = v;
    if (auto m = whole("MaxValue", p.FMaxValue); !m.empty()) return m;
    hi = v;
    if (lo > hi) return what + "MinValue " + p.FMinValue + " is above MaxValue " + p.FMaxValue;
    if (!p.FDefaultValue.empty()) {
      if (auto m = whole("DefaultValue", p.FDefaultValue); !m.empty()) return m;
      if (v < lo || v > hi)
        return what + "DefaultValue " + p.FDefaultValue + " is outside " + p.FMinValue + " to " + p.FMaxValue;
    }
  } else if (kind == "CHECKBOX") {
    if (!p.FDefaultValue.empty() && p.FDefaultValue != "0" && p.FDefaultValue != "1")
      return what + "DefaultValue " + Quoted(p.FDefaultValue) + " of a check box is neither 0 nor 1";
  } else if (kind == "COMBOBOX") {
    // A combo box without a default is checked as if it chose 0, so 0 must then be in its list.
    const std::string def = p.FDefaultValue.empty() ? "0" : p.FDefaultValue;
    if (auto m = whole("DefaultValue", def); !m.empty()) return m;
    const int32_t wanted = v;
    bool found = false;
    for (int i = 0; i < p.FValueList.ValueCount(); ++i) {
      const std::string& value = p.FValueList.GetValues(i)->FValue;
      // Every list entry must be a whole number, even after the default has been found.
      if (!TryStrToInt(value, v)) return what + "list value " + Quoted(value) + " is not a whole number";
      found = found || v == wanted;
    }
    if (!found) return what + "DefaultValue " + def + " is not in its value list";
  }
  return {};
}

std::string CheckDefineUsable(const TDeviceDefine& d) {
  // Properties are checked before parameters, and the first message returned ends the scan.
  for (const auto& p : d.FProperties)
    if (std::string m = CheckItemUsable(*p); !m.empty()) return m;
  for (const auto& p : d.FParameters)
    if (std::string m = CheckItemUsable(*p); !m.empty()) return m;
  return {};
}
