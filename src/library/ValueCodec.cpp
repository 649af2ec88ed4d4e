/*
 * Converts between the text a page shows and the bytes a property command carries, with one case
 * per data type ID. EncodeDPTValue and DecodeDPTValue dispatch to the helpers in this file.
 * Numbers are parsed with the user's decimal and time separators from FormatSettings. Multi-byte
 * fields are built by Bytes and read by BigEndian, most significant byte first. Decodes that index
 * into the bytes check the reply length first.
 */
#include "library/ValueCodec.h"

#include <arpa/inet.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/Utility.h"
#include "shell/FormatSettings.h"

namespace {

// The user's number and time formats (process-wide, set from the language).
std::string DecimalSep() {
  // An empty setting falls back to the point, so the replacement loops never search for an empty
  // separator.
  std::string s = FormatSettings().DecimalSeparator;
  return s.empty() ? "." : s;
}
std::string TimeSep() {
  std::string s = FormatSettings().TimeSeparator;
  return s.empty() ? ":" : s;
}

std::optional<int64_t> ParseInt64(const std::string& text) {
  size_t i = 0;
  bool neg = false;
  // One leading sign is accepted. An empty text or a bare sign is then rejected by the next check.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  if (i >= text.size()) return std::nullopt;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // The magnitude may reach 2^63 so that "-9223372036854775808" still parses. This check refuses
    // any digit that would pass that bound, and positive values are cut to INT64_MAX below.
    if (v > (UINT64_C(9223372036854775808) - (text[i] - '0')) / 10) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (!neg && v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

std::optional<int32_t> ParseInt32(const std::string& text) {
  auto v = ParseInt64(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(*v);
}

// Decimal number in the user's number format (its decimal separator; a point is
// also taken so that stored values stay readable after a language switch).
std::optional<double> ParseFloat(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  const std::string sep = DecimalSep();
  // With a comma separator, "3,5" becomes "3.5". A grouped "1.234,5" becomes "1.234.5" and is
  // rejected below, because from_chars stops at the second point.
  if (sep != ".")
    for (size_t p = t.find(sep); p != std::string::npos; p = t.find(sep, p + 1)) t.replace(p, sep.size(), ".");
  for (char& c : t) {
    // Only digits, the point, signs and exponent letters pass, so texts such as "inf", "nan" or
    // hex forms are refused before from_chars sees them.
    if (!(c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E' || (c >= '0' && c <= '9')))
      return std::nullopt;
  }
  // from_chars does not depend on the C locale; it takes no leading "+".
  const char* b = t.c_str();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, e, v);
  // The whole text must be consumed and the result must be finite; "1e400" fails as out of range.
  if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

int32_t ReqInt(const std::string& text) {
  auto v = ParseInt32(text);
  if (!v) throw EConvertError("'" + text + "' is not a valid integer value");
  return *v;
}

void NeedBytes(const std::string& bytes, size_t n, const char* type) {
  if (bytes.size() < n)
    throw EConvertError(std::string("malformed reply: ") + type + " needs " + std::to_string(n) +
                        " bytes, got " + std::to_string(bytes.size()));
}

uint64_t BigEndian(const std::string& bytes) {
  uint64_t v = 0;
  // Each byte shifts in at the low end, so "\x01\x00" gives 256.
  for (unsigned char c : bytes) v = (v << 8) | c;
  return v;
}

// Writes the low n bytes of v, most significant first, and drops any higher bits: Bytes(0x12345,
// 2) gives 0x23 0x45.
std::string Bytes(uint64_t v, int n) {
  std::string s(static_cast<size_t>(n), '\0');
  for (int i = n - 1; i >= 0; --i) {
    s[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return s;
}

// Blanks and control bytes (NUL included) off both ends.
std::string TrimBytes(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

std::string FixedString(const std::string& text, size_t len) {
  // Pads with blanks after the ANSI conversion and cuts to len. "Hi" at length 8 becomes "Hi" plus
  // six blanks, and a longer text loses its tail.
  std::string s = UTF8ToAnsi(text) + std::string(len, ' ');
  return s.substr(0, len);
}

// Bytes 129..255 are the negative numbers of two's complement; 0..128 read as
// themselves.
std::string DecodeSignedByte(const std::string& bytes) {
  NeedBytes(bytes, 1, "a 1-byte value");
  int b = static_cast<unsigned char>(bytes[0]);
  return std::to_string(b <= 128 ? b : b - 256);
}

std::string EncodeTime(const std::string& text) {
  std::string t = Trim(text);
  size_t blank = t.rfind(' ');
  // Only the last blank-separated word is read, so a date-and-time text yields just its time.
  if (blank != std::string::npos) t = t.substr(blank + 1);
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::string cur;
  const std::string sep = TimeSep();
  if (sep != ":")
    for (size_t p = t.find(sep); p != std::string::npos; p = t.find(sep, p + 1)) t.replace(p, sep.size(), ":");
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == ':') {
      // Each part needs one or two digits, and at most three parts are taken. "7:05" gives 7, 5
      // and a zero second, while "12:30:15:00" or "123:00" give no bytes.
      if (count >= 3 || cur.empty() || cur.size() > 2) return {};
      auto v = ParseInt32(cur);
      if (!v || *v < 0) return {};
      parts[count++] = *v;
      cur.clear();
    } else if (t[i] >= '0' && t[i] <= '9') {
      cur += t[i];
    } else {
      return {};
    }
  }
  // Hours must be 0..23 and minutes and seconds 0..59; "24:00" gives no bytes.
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return {};
  return std::string{static_cast<char>(parts[0]), static_cast<char>(parts[1]), static_cast<char>(parts[2])};
}

}  // namespace

std::string FormatFloat00(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[400];
  // With two fixed decimals the widest double needs about 313 characters, which the buffer holds.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  // Negative values that round to zero, such as -0.004, show as "0.00".
  if (s == "-0.00") s = "0.00";
  // A digit before the point always: 0.5 shows as "0.50", as a number reads.
  size_t p = s.find('.');
  if (p != std::string::npos) s.replace(p, 1, DecimalSep());
  return s;
}

std::string EncodeDPT2Float(const std::string& text) {
  auto d = ParseFloat(text);
  if (!d) throw EConvertError("'" + text + "' is not a valid floating point value");
  const float x = static_cast<float>(*d);
  if (!std::isfinite(x)) throw EConvertError("'" + text + "' is out of range");
  // The mantissa is taken from the single-precision value: 20.48 lies just
  // below and gives 2047.
  double scaled = std::trunc(static_cast<double>(x) * 100.0);
  int e = 0;
  if (scaled >= 0) {
    double m = scaled;
    // Worked example: 100 scales to 10000 and halves three times to 1250, giving exponent 3. The
    // result is 3*2048+1250 = 0x1CE2. The floor in each halving drops the low bits.
    while (m > 2047) {
      m = std::floor(m / 2);
      ++e;
    }
    if (e > 15) e = 15;
    return Bytes(static_cast<uint64_t>(e) * 2048 + static_cast<uint64_t>(m), 2);
  }
  // Negative values as the standard 2-byte float: sign bit 15, exponent in
  // bits 11..14, the mantissa in 12-bit two's complement.
  double m = scaled;
  while (m < -2048) {
    m = std::floor(m / 2);
    ++e;
  }
  if (e > 15) e = 15;
  // Worked example: -1.00 scales to -100 with no halving, and -100 & 0x7FF = 1948. The bytes are
  // 0x8000 | 1948 = 0x879C.
  const uint32_t mant = static_cast<uint32_t>(static_cast<int32_t>(m)) & 0x7FF;
  return Bytes(0x8000u | (static_cast<uint32_t>(e) << 11) | mant, 2);
}

std::string DecodeDPT2Float(const std::string& bytes) {
  if (bytes.empty()) throw EConvertError("malformed reply: a 2-byte float without data bytes");
  const uint32_t v = static_cast<uint32_t>(BigEndian(bytes) & 0xFFFF);
  const int e = static_cast<int>((v >> 11) & 0x0F);
  int m = static_cast<int>(v & 0x7FF);
  if (v & 0x8000) m -= 2048;  // negative mantissa (12-bit two's complement)
  // The value is mantissa × 0.01 × 2^exponent. So 0x1CE2 gives 1250 × 0.01 × 8 = "100.00", and
  // 0x879C gives -100 × 0.01 = "-1.00".
  const float f = static_cast<float>(m * 0.01 * std::ldexp(1.0, e));
  return FormatFloat00(f);
}

std::string EncodeDPTVersion(const std::string& text) {
  size_t p1 = text.find('.');
  if (p1 == std::string::npos) return {};
  std::string rest = text.substr(p1 + 1);
  size_t p2 = rest.find('.');
  // The text needs two points and something after the second one; "1.2" and "1.2." give no bytes.
  if (p2 == std::string::npos || p2 + 1 == rest.size()) return {};
  auto m = ParseInt32(text.substr(0, p1));
  auto v = ParseInt32(rest.substr(0, p2));
  auto r = ParseInt32(rest.substr(p2 + 1));
  if (!m || !v || !r) return {};
  // The fields are a 5-bit major, a 5-bit minor split across both bytes, and a 6-bit revision.
  // "1.2.3" gives bytes 8 (1*8 + 0) and 131 (2*64 + 3), and wider numbers are masked.
  const int b0 = (*m & 31) * 8 + (*v & 28) / 4;
  const int b1 = (*v & 3) * 64 + (*r & 63);
  return std::string{static_cast<char>(b0), static_cast<char>(b1)};
}

std::string DecodeDPTVersion(const std::string& bytes) {
  NeedBytes(bytes, 2, "a version");
  const int b0 = static_cast<unsigned char>(bytes[0]);
  const int b1 = static_cast<unsigned char>(bytes[1]);
  // Reverses the packing: bytes 8 and 131 give 8/8 = 1, 0*4 + 131/64 = 2 and 131&63 = 3, so
  // "1.2.3".
  return std::to_string(b0 / 8) + "." + std::to_string((b0 & 7) * 4 + b1 / 64) + "." +
         std::to_string(b1 & 63);
}

std::string EncodeDPTIP(const std::string& text) {
  // inet_addr returns INADDR_NONE for a text it cannot read, which comes out as 255 in all four
  // octets.
  const in_addr_t a = inet_addr(text.c_str());
  const uint32_t h = ntohl(a);
  std::string s;
  for (int i = 3; i >= 0; --i) {
    if (i != 3) s += '.';
    // Each octet is written by AnsiStr_z with width 3, matching the three-digit form that
    // ParseDottedDecimal reads back.
    s += AnsiStr_z((h >> (8 * i)) & 0xFF, 3);
  }
  return s;
}

// The devices send each octet as three decimal digits ("010.000.000.001"). Read
// that form as decimal: the system parser would take a leading zero for octal
// and turn 10.0.0.1 into 8.0.0.1, or reject "050" outright. Other texts keep
// the system parser's rules.
static std::optional<uint32_t> ParseDottedDecimal(const std::string& text) {
  uint32_t h = 0;
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    size_t digits = 0;
    uint32_t octet = 0;
    // A fourth digit is still consumed, so "0100.0.0.1" is rejected by the digit count instead of
    // being read as 010 followed by a stray 0.
    while (pos < text.size() && digits < 4 && text[pos] >= '0' && text[pos] <= '9') {
      octet = octet * 10 + static_cast<uint32_t>(text[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0 || digits > 3 || octet > 255) return std::nullopt;
    h = (h << 8) | octet;
  }
  if (pos != text.size()) return std::nullopt;
  return h;
}

std::string DecodeDPTIP(const std::string& bytes) {
  // c_str() ends the text at the first NUL, as the device's padding does.
  const std::string text = bytes.c_str();
  const uint32_t h = ParseDottedDecimal(text).value_or(ntohl(inet_addr(text.c_str())));
  return std::to_string((h >> 24) & 0xFF) + "." + std::to_string((h >> 16) & 0xFF) + "." +
         std::to_string((h >> 8) & 0xFF) + "." + std::to_string(h & 0xFF);
}

// The IDs 0..19, 25 and 26 are exactly those with a case in both switches below.
bool IsKnownDPTypeID(int32_t id) { return (id >= 0 && id <= 19) || id == 25 || id == 26; }

std::string EncodeDPTValue(int32_t id, const std::string& text) {
  switch (id) {
    case DPT1_Boolean:
    case DPT1_1BitControled:
      return std::string(1, text == "0" ? '\0' : '\1');
    case DPT1_3BitControled:
    case DPT1_CharSet:
    case DPT1_8BitUnsigned:
    case DPT1_8BitSigned:
      // A non-integer text throws, and only the low byte is kept: "300" gives 44 and "-1" gives
      // 255.
      return std::string(1, static_cast<char>(ReqInt(text) & 0xFF));
    case DPT2_UnsignedValue: {
      auto v = ParseInt32(text);
      return v && *v >= 0 && *v <= 65535 ? Bytes(static_cast<uint64_t>(*v), 2) : std::string();
    }
    case DPT2_SignedValue: {
      auto v = ParseInt32(text);
      return v && *v >= -32768 && *v <= 32767 ? Bytes(static_cast<uint16_t>(*v), 2) : std::string();
    }
    case DPT2_FloatedValue:
      return EncodeDPT2Float(text);
    case DPT2_Version:
      return EncodeDPTVersion(text);
    case DPT3_Time:
      return EncodeTime(text);
    case DPT3_Date: {
      int y, mo, d, h, mi, s, ms;
      DecodeDateTime(MyStrToDate_EN(text), y, mo, d, h, mi, s, ms);
      return std::string{static_cast<char>(d), static_cast<char>(mo), static_cast<char>(y - 2000)};
    }
    case DPT4_UnsignedValue: {
      auto v = ParseInt64(text);
      // The text is parsed as 64-bit so that values up to 4294967295 pass. A negative text ends in
      // two's complement, so "-1" gives FF FF FF FF.
      return v ? Bytes(static_cast<uint64_t>(*v) & 0xFFFFFFFFu, 4) : std::string();
    }
    case DPT4_SignedValue:
    case DPT4_Access: {
      auto v = ParseInt32(text);
      return v ? Bytes(static_cast<uint32_t>(*v), 4) : std::string();
    }
    case DPT4_FloatedValue: {
      auto d = ParseFloat(text);
      if (!d) return {};
      const float f = static_cast<float>(*d);
      uint32_t u;
      // The float's bits are copied as they lie in memory and sent big-endian, so 1.0 gives 3F 80
      // 00 00.
      std::memcpy(&u, &f, 4);
      return Bytes(u, 4);
    }
    case DPT8_DateTime: {
      int y, mo, d, h, mi, s, ms;
      DecodeDateTime(MyStrToDateTime_EN(text), y, mo, d, h, mi, s, ms);
      return std::string{static_cast<char>(d & 31), static_cast<char>(mo & 15), static_cast<char>(y - 2000),
                         static_cast<char>(h & 31), static_cast<char>(mi & 63), static_cast<char>(s & 63)};
    }
    case DPT8_ShortString:
      return FixedString(text, 8);
    case DPT14_String:
      return FixedString(text, 14);
    case DPT8_Data:
      return AnsiHexStrToStr(text);
    case DPT15_IP:
      return EncodeDPTIP(text);
    case DPT17_Mac:
      return UTF8ToAnsi(text);
    default:
      return {};
  }
}

std::string DecodeDPTValue(int32_t id, const std::string& bytes, const std::string& current) {
  switch (id) {
    case DPT1_Boolean:
    case DPT1_1BitControled:
      // Only a single byte 0x01 decodes as "1"; empty, longer or other replies all read "0".
      return bytes.size() == 1 && bytes[0] == '\1' ? "1" : "0";
    case DPT1_3BitControled:
    case DPT1_8BitUnsigned:
      NeedBytes(bytes, 1, "a 1-byte value");
      return std::to_string(static_cast<unsigned char>(bytes[0]));
    case DPT1_CharSet:
    case DPT1_8BitSigned:
      return DecodeSignedByte(bytes);
    case DPT2_UnsignedValue:
    case DPT4_UnsignedValue:
      if (bytes.empty()) throw EConvertError("malformed reply: a number without data bytes");
      // All bytes are read as one unsigned number, whatever the type's width, so 01 00 gives
      // "256".
      return std::to_string(BigEndian(bytes));
    case DPT2_SignedValue:
      if (bytes.empty()) throw EConvertError("malformed reply: a number without data bytes");
      // Only the last two bytes are read, as a signed 16-bit number, so FF FF gives "-1".
      return std::to_string(static_cast<int16_t>(BigEndian(bytes) & 0xFFFF));
    case DPT2_FloatedValue:
      return DecodeDPT2Float(bytes);
    case DPT2_Version:
      return DecodeDPTVersion(bytes);
    case DPT3_Time: {
      NeedBytes(bytes, 3, "a time");
      return AnsiStr_z(static_cast<unsigned char>(bytes[0]) & 31, 2) + ":" +
             AnsiStr_z(static_cast<unsigned char>(bytes[1]) & 63, 2) + ":" +
             AnsiStr_z(static_cast<unsigned char>(bytes[2]) & 63, 2);
    }
    case DPT3_Date: {
      NeedBytes(bytes, 3, "a date");
      const int d = static_cast<unsigned char>(bytes[0]) & 31;
      const int m = static_cast<unsigned char>(bytes[1]) & 15;
      // The year byte counts from 2000 in 7 bits. A day and month that IsValidDate refuses throws
      // instead of producing a date.
      const int y = 2000 + (static_cast<unsigned char>(bytes[2]) & 127);
      if (!IsValidDate(y, m, d))
        throw EConvertError("malformed reply: " + std::to_string(m) + "/" + std::to_string(d) + "/" +
                            std::to_string(y) + " is not a valid date");
      return MyDateToStr_EN(EncodeDateTime(y, m, d));
    }
    case DPT4_SignedValue:
    case DPT4_Access:
      if (bytes.empty()) throw EConvertError("malformed reply: a number without data bytes");
      return std::to_string(static_cast<int32_t>(BigEndian(bytes) & 0xFFFFFFFFu));
    case DPT4_FloatedValue: {
      if (bytes.empty()) throw EConvertError("malformed reply: a number without data bytes");
      const uint32_t u = static_cast<uint32_t>(BigEndian(bytes) & 0xFFFFFFFFu);
      float f;
      std::memcpy(&f, &u, 4);
      return FormatFloat00(f);
    }
    case DPT8_DateTime: {
      // The encoding's six bytes read back: day, month, year - 2000, hour, minute, second.
      NeedBytes(bytes, 6, "a date and time");
      auto b = [&](int i) { return static_cast<unsigned char>(bytes[static_cast<size_t>(i)]); };
      const int d = b(0) & 31, m = b(1) & 15, y = 2000 + (b(2) & 127);
      if (!IsValidDate(y, m, d))
        throw EConvertError("malformed reply: " + std::to_string(m) + "/" + std::to_string(d) + "/" +
                            std::to_string(y) + " is not a valid date");
      return MyDateToStr_EN(EncodeDateTime(y, m, d)) + " " + AnsiStr_z(b(3) & 31, 2) + ":" +
             AnsiStr_z(b(4) & 63, 2) + ":" + AnsiStr_z(b(5) & 63, 2);
    }
    case DPT8_ShortString:
    case DPT14_String:
    case DPT17_Mac:
      // Blanks and NUL padding are cut from both ends before the ANSI-to-UTF-8 conversion.
      return AnsiToUTF8(TrimBytes(bytes));
    case DPT8_Data:
      return AnsiStrToHexStr(bytes);
    case DPT15_IP:
      return DecodeDPTIP(bytes);
    default:
      return current;
  }
}
