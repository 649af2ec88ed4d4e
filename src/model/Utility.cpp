/*
 * Helpers for GUID text, zero-padded numbers, big-endian byte strings, hex text, a wrapping
 * millisecond tick, dates and strict text-to-integer conversion. Dates are days since 1899-12-30
 * with the time as the fraction of a day; encoding and decoding go through DaysFromCivil and
 * CivilFromDays, shifted by kDelphiEpochDays. Every text date form is parsed by ParseDateTime,
 * which ends in EncodeDateTime, so parsed and built values pass the same checks. Conversion
 * failures throw EConvertError, and StrToInt and the XML attribute reader both parse through
 * TryStrToInt.
 */
#include "model/Utility.h"

#include <arpa/inet.h>
#include <openssl/rand.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>

#include "model/Errors.h"

std::string GetGUIDStr() {
  unsigned char b[16];
  // RAND_bytes returns 1 only on success.
  if (RAND_bytes(b, sizeof b) != 1) {
    // The system's generator failed; fall back to the standard one rather than stop.
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  // Forces the high nibble of byte 6 to 4 and the top two bits of byte 8 to binary 10, whatever
  // the random source gave.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  // Sixteen bytes give exactly 32 digits, with no dashes or braces.
  s.reserve(32);
  for (unsigned char c : b) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

std::string WideStr_z(int64_t value, int width) {
  std::string digits = std::to_string(value);
  bool neg = value < 0;
  if (neg) digits.erase(0, 1);
  // The sign counts toward the width. For example, -5 with width 4 gives digits "5", pad 4-1-1 =
  // 2, then "005" and finally "-005"; a value already wider than width gets no padding.
  int pad = width - static_cast<int>(digits.size()) - (neg ? 1 : 0);
  if (pad > 0) digits.insert(0, static_cast<size_t>(pad), '0');
  return neg ? "-" + digits : digits;
}

std::string AnsiStr_z(int64_t value, int width) { return WideStr_z(value, width); }

std::string IntToBinStr(uint32_t value, int length) {
  if (length <= 0) return {};
  std::string s(static_cast<size_t>(length), '\0');
  // At most four bytes come from the value, written from the right end. For example, 0x01020304
  // with length 6 gives two zero bytes followed by 01 02 03 04.
  for (int i = 0; i < length && i < 4; ++i)
    s[static_cast<size_t>(length - 1 - i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return s;
}

uint32_t BinStrToInt(const std::string& bytes) {
  uint32_t v = 0;
  // Each byte shifts the earlier ones up by 8 bits, so only the last four bytes survive. For
  // example, bytes 01 02 give 258.
  for (unsigned char c : bytes) v = (v << 8) | c;
  return v;
}

std::string AnsiStrToHexStr(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    s += hex[c >> 4];
    s += hex[c & 15];
  }
  return s;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string AnsiHexStrToStr(const std::string& hex) {
  // An odd last character is dropped. For example, "414" gives one byte, 0x41.
  std::string s(hex.size() / 2, ' ');
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    // Stopping early leaves the remaining bytes as the blanks the string was filled with.
    if (hi < 0 || lo < 0) break;
    s[i] = static_cast<char>(hi * 16 + lo);
  }
  return s;
}

uint32_t GetTickCount32() {
  using namespace std::chrono;
  // Cutting the steady clock's milliseconds to 32 bits is what makes the counter wrap.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t GetTickSec(uint32_t startTick, uint32_t now) {
  // A smaller now is taken to mean the counter wrapped once between the two readings.
  if (now >= startTick) return now - startTick;
  return (0xFFFFFFFFu - startTick) + now;
}

uint32_t GetTickSec(uint32_t startTick) { return GetTickSec(startTick, GetTickCount32()); }

// ---- dates ---------------------------------------------------------------------

namespace {
constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counts the year from March, so February's leap day falls at the end of the counted year.
  y -= m <= 2;
  // The subtraction makes the division round down for negative years, so each 400-year era starts
  // on the right day.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Shifts the day count to 0000-03-01, then rounds the era down the same way as DaysFromCivil.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is day 0 of TDateTime.
const int64_t kDelphiEpochDays = DaysFromCivil(1899, 12, 30);

[[noreturn]] void BadDate(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid date");
}
}  // namespace

bool IsValidDate(int year, int month, int day) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only years 1 to 9999 are accepted, so EncodeDateTime and every parser refuse dates outside
  // that range.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || msec < 0 || msec > 999) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    BadDate(buf);
  }
  // For example, 2000-01-01 is day 10957 from 1970 and the epoch is day -25569, so days = 36526;
  // adding 12:00 gives 36526.5.
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDelphiEpochDays;
  int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
  // The bound keeps dt * kMsPerDay well inside the int64 range of llround.
  if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) throw EConvertError("invalid date-time value");
  int64_t total = std::llround(dt * kMsPerDay);
  // Rounds the day down for negative totals. For example, dt = -0.25 gives total -21600000, days
  // -1 and ms 64800000, which is 18:00 on 1899-12-29.
  int64_t days = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
  int64_t ms = total - days * kMsPerDay;
  CivilFromDays(days + kDelphiEpochDays, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime UnixToDateTime(int64_t seconds) {
  // The 1970 epoch is day 25569, so 86400 seconds gives 25570.0.
  return static_cast<double>(DaysFromCivil(1970, 1, 1) - kDelphiEpochDays) + static_cast<double>(seconds) / 86400.0;
}

int64_t DateTimeToUnix(TDateTime dt) {
  return std::llround((dt - static_cast<double>(DaysFromCivil(1970, 1, 1) - kDelphiEpochDays)) * 86400.0);
}

TDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // A leap second of 60 is clamped to 59 so EncodeDateTime does not throw; milliseconds stay 0.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec);
}

std::string MyDateTimeToStr(TDateTime dt) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  char buf[40];
  // The date-only form applies only at exact midnight; milliseconds are never printed, so they are
  // lost when the text is parsed back.
  if (h == 0 && n == 0 && s == 0 && ms == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
  return buf;
}

namespace {
// Reads 1..maxDigits decimal digits at pos.
bool ReadNum(const std::string& t, size_t& pos, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  // Stops at maxDigits, so "20240" read with a limit of 4 gives 2024 and leaves the "0" for the
  // caller.
  while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9' && digits < maxDigits) {
    value = value * 10 + (t[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0;
}

bool ReadSep(const std::string& t, size_t& pos, char sep) {
  if (pos < t.size() && t[pos] == sep) {
    ++pos;
    return true;
  }
  return false;
}

// "H:m:s" (seconds optional) from pos to the end.
bool ParseTime(const std::string& t, size_t pos, int& h, int& n, int& s) {
  int dg;
  s = 0;
  if (!ReadNum(t, pos, 2, h, dg) || !ReadSep(t, pos, ':') || !ReadNum(t, pos, 2, n, dg)) return false;
  // Seconds are optional, but a second colon must be followed by digits.
  if (ReadSep(t, pos, ':') && !ReadNum(t, pos, 2, s, dg)) return false;
  return pos == t.size() && h <= 23 && n <= 59 && s <= 59;
}

// One or two digits mean a year in 2000..2099. For example, "24" gives 2024, while "0024" read as
// four digits stays year 24.
int FullYear(int year, int digits) { return digits <= 2 ? 2000 + year : year; }

// Date with fields in order (year first or month first), optional time.
TDateTime ParseDateTime(const std::string& text, char sep, bool yearFirst, bool allowTime) {
  std::string t = Trim(text);
  size_t pos = 0;
  int a, b, c, da, db, dc;
  // Year-first takes up to 4 digits first and 2 last; month-first takes the year's 4 digits last.
  // For example, "03/05/24" gives month 3, day 5 and year 2024.
  if (!ReadNum(t, pos, yearFirst ? 4 : 2, a, da) || !ReadSep(t, pos, sep) || !ReadNum(t, pos, 2, b, db) ||
      !ReadSep(t, pos, sep) || !ReadNum(t, pos, yearFirst ? 2 : 4, c, dc))
    BadDate(text);
  int y = yearFirst ? FullYear(a, da) : FullYear(c, dc);
  int m = yearFirst ? b : a;
  int d = yearFirst ? c : b;
  int h = 0, n = 0, s = 0;
  if (pos < t.size()) {
    // Anything after the date must begin with a blank and is refused in date-only parsing; the run
    // of blanks is then skipped.
    if (!allowTime || t[pos] != ' ') BadDate(text);
    while (pos < t.size() && t[pos] == ' ') ++pos;
    if (!ParseTime(t, pos, h, n, s)) BadDate(text);
  }
  // Checking here puts the caller's text in the error message, rather than the reformatted fields
  // EncodeDateTime would report.
  if (!IsValidDate(y, m, d)) BadDate(text);
  return EncodeDateTime(y, m, d, h, n, s);
}
}  // namespace

TDateTime MyStrToDateTime(const std::string& text) { return ParseDateTime(text, '-', true, true); }
TDateTime MyStrToDateTime_EN(const std::string& text) { return ParseDateTime(text, '/', false, true); }
TDateTime MyStrToDate_EN(const std::string& text) { return ParseDateTime(text, '/', false, false); }

std::string MyDateToStr_EN(TDateTime dt) {
  int y, m, d, h, n, s, ms;
  DecodeDateTime(dt, y, m, d, h, n, s, ms);
  char buf[24];
  // Month first, then day and a four-digit year; the time is dropped.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
  return buf;
}

// ---- texts ---------------------------------------------------------------------

bool strisint(const std::string& bytes) {
  for (char c : bytes)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string UpperCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool StrToBoolean(const std::string& text) { return UpperCase(text) == "TRUE"; }

bool IsValidIP(const std::string& ip) {
  std::string s;
  // Only plain blanks are removed; any other whitespace fails the character check below.
  for (char c : ip)
    if (c != ' ') s += c;
  // The parser ignores anything after other whitespace; such a text is no address.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' || c == 'X' ||
          c == '.'))
      return false;
  // inet_addr also accepts hex and octal forms such as 0x7f.1, which is why x and the hex letters
  // pass the filter; all-ones is refused because it equals INADDR_NONE.
  return inet_addr(s.c_str()) != INADDR_NONE;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool neg = false;
  // A sign alone is refused by the next check.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Allows one more than INT32_MAX so "-2147483648" can be read, and stops long digit runs
    // before v can overflow.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (neg) v = -v;
  // Here only a positive 2147483648 is refused.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const std::string& text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) {
    // Built in place: GCC 12 warns falsely on substr(...) + "..." here.
    std::string message = "'";
    // Only the first 40 characters of the text go into the message.
    message.append(text, 0, 40);
    if (text.size() > 40) message += "...";
    message += "' is not a valid integer value";
    throw EConvertError(message);
  }
  return v;
}
