#pragma once
// Small helpers used across the program (the historic utility unit).
#include <cstdint>
#include <string>
#include <string_view>

// 32 upper-case hexadecimal digits from a fresh random GUID.
std::string GetGUIDStr();

// Decimal text left-padded with "0" to at least `width` characters (the sign stays in front).
std::string WideStr_z(int64_t value, int width);
std::string AnsiStr_z(int64_t value, int width);

// The low `length` bytes of the value, most significant first; bytes above the fourth are 0.
std::string IntToBinStr(uint32_t value, int length);
// Big-endian unsigned; empty gives 0; only the low 32 bits are kept.
uint32_t BinStrToInt(const std::string& bytes);

std::string AnsiStrToHexStr(const std::string& bytes);
// Half the input length; stops at the first pair that is not hex, the rest stay blanks (0x20).
std::string AnsiHexStrToStr(const std::string& hex);

// The 32-bit millisecond tick counter (wraps after about 49.7 days).
uint32_t GetTickCount32();
// Milliseconds elapsed since `startTick`, across one wrap of the counter.
uint32_t GetTickSec(uint32_t startTick);
uint32_t GetTickSec(uint32_t startTick, uint32_t now);

// Date-time as days since 1899-12-30 with the time as the fraction of a day.
using TDateTime = double;
// Throws EConvertError for an invalid date or time.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec);
bool IsValidDate(int year, int month, int day);
// Seconds since 1970-01-01 00:00 taken as wall-clock time, no time zone shift.
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime dt);
TDateTime Now();

// "yyyy-MM-dd HH:mm:ss"; only the date when the time is exactly midnight.
std::string MyDateTimeToStr(TDateTime dt);
// Parse the form above; EConvertError when it does not parse.
TDateTime MyStrToDateTime(const std::string& text);
// "MM/dd/yyyy" optionally followed by a blank and "HH:mm:ss".
TDateTime MyStrToDateTime_EN(const std::string& text);
TDateTime MyStrToDate_EN(const std::string& text);
std::string MyDateToStr_EN(TDateTime dt);

// True when every character is "0".."9"; the empty string too.
bool strisint(const std::string& bytes);
// True exactly when the upper-cased text is "TRUE".
bool StrToBoolean(const std::string& text);
// Blanks removed, then the system's dotted IPv4 parser (inet_addr rules); 255.255.255.255 is refused.
bool IsValidIP(const std::string& ip);

// Strict decimal 32-bit integer: optional sign and digits only, no blanks.
// Throws EConvertError with "'text' is not a valid integer value".
int32_t StrToInt(const std::string& text);
bool TryStrToInt(std::string_view text, int32_t& value);

std::string UpperCase(const std::string& s);  // ASCII letters only
std::string Trim(const std::string& s);       // blanks and control characters at both ends
