/*
 * Holds one process-wide TFormatSettings behind a mutex and formats dates, times and numbers with
 * it. FormatSettingsFromLanguage builds a set from the language strings and InitSystemSetting
 * stores it. The overloads without settings take a copy under the lock, so each call formats with
 * one consistent set. AppendDateTime walks a pattern token by token and recurses into the stored
 * formats for t, c, ddddd and dddddd. FormatFloat picks a ';' section, counts its placeholders,
 * rounds with snprintf, then trims, pads and groups the digits.
 */
#include "shell/FormatSettings.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <mutex>

#include "i18n/Lang.h"

namespace {
std::mutex gLock;
TFormatSettings gSettings;

// First UTF-8 character of a text; the fallback when the text is empty.
std::string FirstChar(const std::string& s, const char* fallback) {
  if (s.empty()) return fallback;
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return s.substr(0, n);
}

// ASCII letters only; the bytes of multibyte characters pass unchanged.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool StartsNoCase(const std::string& s, size_t i, const char* w) {
  for (size_t k = 0; w[k]; ++k)
    if (i + k >= s.size() || Up(s[i + k]) != Up(w[k])) return false;
  return true;
}

std::string Pad(int v, int width) {
  char buf[16];
  // The value is padded but never cut: Pad(5, 3) gives "005" and Pad(2024, 2) gives "2024".
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

// The whole pattern is scanned, quoted parts skipped, so an AM/PM marker placed after the hour
// still makes the hour 12-hour. An unclosed quote ends the scan.
bool UsesAmPm(const std::string& f) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '"' || f[i] == '\'') {
      size_t e = f.find(f[i], i + 1);
      if (e == std::string::npos) break;
      i = e;
    } else if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "a/p") || StartsNoCase(f, i, "ampm")) {
      return true;
    }
  }
  return false;
}

void AppendDateTime(std::string& out, const std::string& f, TDateTime dt, const TFormatSettings& fs,
                    int depth) {
  // The top call has depth 0. "c" goes to ShortDateFormat at depth 1, a ddddd inside that goes to
  // depth 2, and a further nesting at depth 3 writes nothing.
  if (depth > 2) return;  // formats naming formats: stop at nonsense recursion
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  // The clamp keeps the month-name lookups below inside 0..11.
  mo = std::clamp(mo, 1, 12);
  // Whole days as DecodeDateTime counts them (rounded to the millisecond).
  long long total = std::llround(dt * 86400000.0);
  // This is floor division for negative values: a total of -1 ms gives day -1, not 0.
  long long days = total >= 0 ? total / 86400000 : -((-total + 86400000 - 1) / 86400000);
  // Day 0 maps to index 6, Saturday in the Sunday-first arrays. Day -1 maps to 5, Friday, because
  // the double modulo keeps negative days in 0..6.
  int dow = static_cast<int>(((days + 6) % 7 + 7) % 7);  // 1899-12-30 was a Saturday
  bool ampm = UsesAmPm(f);
  char last = 0;
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    char u = Up(c);
    if (c == '"' || c == '\'') {
      size_t e = f.find(c, i + 1);
      // An unclosed quote copies the rest of the pattern as a literal.
      if (e == std::string::npos) e = f.size();
      out += f.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    size_t n = 1;
    if (u >= 'A' && u <= 'Z') {
      while (i + n < f.size() && Up(f[i + n]) == u) ++n;
      // last is only set by letter tokens, so in "hh:mm" the ':' leaves it at H and mm becomes
      // minutes.
      if (u == 'M' && last == 'H') u = 'N';
    }
    switch (u) {
      case 'Y':
        // One or two y's give two digits and three or more give four, so 2024 prints as "24" or
        // "2024".
        out += n <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        break;
      case 'M':
        if (n == 1) out += std::to_string(mo);
        else if (n == 2) out += Pad(mo, 2);
        else if (n == 3) out += fs.ShortMonthNames[mo - 1];
        else out += fs.LongMonthNames[mo - 1];
        break;
      case 'D':
        if (n == 1) out += std::to_string(d);
        else if (n == 2) out += Pad(d, 2);
        else if (n == 3) out += fs.ShortDayNames[dow];
        else if (n == 4) out += fs.LongDayNames[dow];
        else if (n == 5) AppendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
        else AppendDateTime(out, fs.LongDateFormat, dt, fs, depth + 1);
        break;
      case 'H': {
        // With AM/PM in use, hour 0 prints as 12 and hour 13 as 1.
        int hh = ampm ? (h % 12 == 0 ? 12 : h % 12) : h;
        out += n == 1 ? std::to_string(hh) : Pad(hh, 2);
        // Only two letters are used up and the rest start a new token: "hhh" at 9 o'clock gives
        // "09" then "9", that is "099".
        n = std::min<size_t>(n, 2);
        break;
      }
      case 'N':
        out += n == 1 ? std::to_string(mi) : Pad(mi, 2);
        n = std::min<size_t>(n, 2);
        break;
      case 'S':
        out += n == 1 ? std::to_string(s) : Pad(s, 2);
        n = std::min<size_t>(n, 2);
        break;
      case 'Z':
        // z and zz print the milliseconds unpadded; zzz pads them to 3 digits.
        out += n < 3 ? std::to_string(ms) : Pad(ms, 3);
        n = std::min<size_t>(n, 3);
        break;
      case 'T':
        AppendDateTime(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
        // "ttt" is read as tt then t, giving the long time followed by the short time.
        n = std::min<size_t>(n, 2);
        break;
      case 'C':
        AppendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
        // The time is added only when some part of it is non-zero, so exactly midnight prints the
        // date alone.
        if (h || mi || s || ms) {
          out += ' ';
          AppendDateTime(out, fs.LongTimeFormat, dt, fs, depth + 1);
        }
        n = 1;
        break;
      case 'A':
        // The run length is reset first, so an unmatched 'a' uses up one letter, even inside "aa".
        n = 1;
        if (StartsNoCase(f, i, "am/pm")) {
          out += h < 12 ? fs.TimeAMString : fs.TimePMString;
          n = 5;
        } else if (StartsNoCase(f, i, "ampm")) {
          out += h < 12 ? fs.TimeAMString : fs.TimePMString;
          n = 4;
        } else if (StartsNoCase(f, i, "a/p")) {
          // The case of the written 'a' picks the case of the output, so "a/p" gives "p" and "A/P"
          // gives "P" in the afternoon.
          out += h < 12 ? (f[i] == 'a' ? "a" : "A") : (f[i] == 'a' ? "p" : "P");
          n = 3;
        } else {
          out += c;
        }
        break;
      case '/':
        out += fs.DateSeparator;
        break;
      case ':':
        out += fs.TimeSeparator;
        break;
      default:
        // Other runs are copied unchanged, letters and all; a non-letter is a run of one.
        out.append(f, i, n);
        break;
    }
    if (u >= 'A' && u <= 'Z') last = u == 'N' ? 'N' : u;
    i += n;
  }
}
}  // namespace

TFormatSettings FormatSettings() {
  std::lock_guard lock(gLock);
  // Callers get a copy, so the lock is held only for the copy and never while formatting.
  return gSettings;
}

void SetFormatSettings(const TFormatSettings& fs) {
  std::lock_guard lock(gLock);
  gSettings = fs;
}

// FirstChar's fallback applies only to an empty language string. The format and AM/PM strings are
// taken as given, and the currency fields are fixed values.
TFormatSettings FormatSettingsFromLanguage() {
  TFormatSettings fs;
  fs.TimeSeparator = FirstChar(LangStr("APP_TimeSeparator"), ":");
  fs.DateSeparator = FirstChar(LangStr("APP_DateSeparator"), "-");
  fs.ShortDateFormat = LangStr("APP_DateFormat");
  fs.LongTimeFormat = LangStr("APP_TimeFormat");
  fs.ThousandSeparator = FirstChar(LangStr("APP_ThousandSeparator"), ",");
  fs.DecimalSeparator = FirstChar(LangStr("APP_DecimalSeparator"), ".");
  fs.TimeAMString = LangStr("APP_TimeAmStr");
  fs.TimePMString = LangStr("APP_TimePMStr");
  fs.ShortTimeFormat = LangStr("APP_ShortTimeStr");
  fs.LongDateFormat = LangStr("APP_LongDateFormat");
  fs.ListSeparator = ",";
  fs.CurrencyString.clear();
  fs.CurrencyDecimals = 2;
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 2;
  // The language files number the days from Monday; the formats start on Sunday.
  static const char* const shortKeys[7] = {"APP_WeekName7", "APP_WeekName1", "APP_WeekName2",
                                           "APP_WeekName3", "APP_WeekName4", "APP_WeekName5",
                                           "APP_WeekName6"};
  static const char* const longKeys[7] = {"APP_LongWeekName7", "APP_LongWeekName1",
                                          "APP_LongWeekName2", "APP_LongWeekName3",
                                          "APP_LongWeekName4", "APP_LongWeekName5",
                                          "APP_LongWeekName6"};
  // Index 0, Sunday, reads the key ending in 7.
  for (int i = 0; i < 7; ++i) {
    fs.ShortDayNames[i] = LangStr(shortKeys[i]);
    fs.LongDayNames[i] = LangStr(longKeys[i]);
  }
  return fs;
}

void InitSystemSetting() { SetFormatSettings(FormatSettingsFromLanguage()); }

std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs) {
  std::string out;
  // An empty format means "c": the short date, plus the long time unless it is midnight.
  AppendDateTime(out, format.empty() ? std::string("c") : format, dt, fs, 0);
  return out;
}

std::string FormatDateTime(const std::string& format, TDateTime dt) {
  return FormatDateTime(format, dt, FormatSettings());
}

std::string DateToStr(TDateTime dt) { return FormatDateTime("ddddd", dt); }
std::string TimeToStr(TDateTime dt) { return FormatDateTime("tt", dt); }
std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

std::string FormatFloat(const std::string& format, double value, const TFormatSettings& fs) {
  // Pick the section: positive;negative;zero.
  std::vector<std::string> sections(1);
  // Splits on ';' outside quotes. The quotes stay in the section text so that literal() can strip
  // them later. An unclosed quote runs to the end of the format.
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '"' || c == '\'') {
      size_t e = format.find(c, i + 1);
      if (e == std::string::npos) e = format.size() - 1;
      sections.back() += format.substr(i, e - i + 1);
      i = e;
    } else if (c == ';') {
      sections.emplace_back();
    } else {
      sections.back() += c;
    }
  }
  std::string f = sections[0];
  bool negSection = false;
  if (value == 0 && sections.size() > 2 && !sections[2].empty()) f = sections[2];
  else if (value < 0 && sections.size() > 1 && !sections[1].empty()) f = sections[1], negSection = true;
  if (f.empty()) {
    char buf[64];
    // With no section text the value is printed plainly: an empty format with 0.1 gives "0.1".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
  }

  // Read the digit placeholders.
  int intZeros = 0, decZeros = 0, decDigits = 0;
  bool group = false, inDec = false;
  size_t firstPh = std::string::npos, lastPh = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      size_t e = f.find(c, i + 1);
      i = e == std::string::npos ? f.size() : e;
      continue;
    }
    // firstPh and lastPh bound the numeric part; the text before and after becomes the prefix and
    // suffix.
    if (c == '0' || c == '#' || c == '.' || c == ',') {
      if (firstPh == std::string::npos) firstPh = i;
      lastPh = i;
    }
    // Only the first '.' starts the decimals. Commas after it do not group, and a '#' before it
    // adds nothing.
    if (c == '.' && !inDec) inDec = true;
    else if (c == ',' && !inDec) group = true;
    else if (c == '0') (inDec ? (++decZeros, ++decDigits) : ++intZeros);
    else if (c == '#' && inDec) ++decDigits;
  }
  auto literal = [](const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"' || c == '\'') {
        size_t e = s.find(c, i + 1);
        if (e == std::string::npos) e = s.size();
        r += s.substr(i + 1, e - i - 1);
        i = e;
      } else {
        r += c;
      }
    }
    return r;
  };
  if (firstPh == std::string::npos) return literal(f);

  double a = std::fabs(value);
  char buf[400];
  // Rounds to every decimal placeholder, then trims trailing zeros down to the '0' count. "0.0#"
  // with 3.1 gives "3.10", trimmed to "3.1".
  std::snprintf(buf, sizeof buf, "%.*f", decDigits, a);
  std::string num = buf;
  std::string ip = num, dp;
  if (size_t dot = num.find('.'); dot != std::string::npos) ip = num.substr(0, dot), dp = num.substr(dot + 1);
  while (dp.size() > static_cast<size_t>(decZeros) && dp.back() == '0') dp.pop_back();
  // With no '0' before the point, an integer part of zero is dropped: "#.00" with 0.5 gives ".50".
  if (ip == "0" && intZeros == 0) ip.clear();
  while (ip.size() < static_cast<size_t>(intZeros)) ip.insert(ip.begin(), '0');
  if (group) {
    std::string g;
    for (size_t k = 0; k < ip.size(); ++k) {
      // A separator goes before each group of three counted from the right, so 1234567 becomes
      // "1,234,567".
      if (k > 0 && (ip.size() - k) % 3 == 0) g += fs.ThousandSeparator;
      g += ip[k];
    }
    ip = g;
  }
  std::string body = ip;
  if (!dp.empty()) body += fs.DecimalSeparator + dp;
  // An empty body prints as "0": "#" with 0.4 rounds to "0", loses it at the integer step, and
  // comes back here.
  if (body.empty()) body = "0";
  bool isZero = body.find_first_not_of("0,.") == std::string::npos;
  // No minus sign when the rounded result is all zeros: -0.001 with "0.00" gives "0.00".
  std::string sign = (value < 0 && !negSection && !isZero) ? "-" : "";
  return literal(f.substr(0, firstPh)) + sign + body + literal(f.substr(lastPh + 1));
}

std::string FormatFloat(const std::string& format, double value) {
  return FormatFloat(format, value, FormatSettings());
}
