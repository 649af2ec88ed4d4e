#pragma once
// The process-wide date, time and number formats. InitSystemSetting fills
// them from the language strings at start-up and on every language switch;
// every date, time and number the program shows goes through these helpers.
#include <array>
#include <string>

#include "model/Utility.h"  // TDateTime

struct TFormatSettings {
  // Separators are single characters (UTF-8, so possibly several bytes).
  std::string TimeSeparator = ":";
  std::string DateSeparator = "-";
  std::string ShortDateFormat = "mm-dd-yyyy";
  std::string LongTimeFormat = "HH:mm:ss";
  std::string ThousandSeparator = ",";
  std::string DecimalSeparator = ".";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "HH:mm";
  std::string LongDateFormat = "mm-dd-yyyy";
  std::string ListSeparator = ",";
  std::string CurrencyString;
  int CurrencyDecimals = 2;
  int CurrencyFormat = 0;
  int NegCurrFormat = 2;
  // Sunday first.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
};

// A copy of the current formats (safe from any thread).
TFormatSettings FormatSettings();
void SetFormatSettings(const TFormatSettings& fs);
// The formats as the current language strings give them.
TFormatSettings FormatSettingsFromLanguage();
// Sets the process-wide formats from the language strings.
void InitSystemSetting();

// Date-time patterns in the language files' notation: d dd ddd dddd ddddd
// dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn,
// s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" for the separators,
// quoted literals. Letters are case-insensitive. EConvertError for a value
// that is no date (not finite, or beyond the calendar).
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs);
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string DateToStr(TDateTime dt);      // short date format
std::string TimeToStr(TDateTime dt);      // long time format
std::string DateTimeToStr(TDateTime dt);  // short date, then the long time unless midnight

// Number patterns: "0" digit, "#" optional digit, "." decimal point, ","
// thousands grouping, quoted literals, "pos;neg;zero" sections.
std::string FormatFloat(const std::string& format, double value, const TFormatSettings& fs);
std::string FormatFloat(const std::string& format, double value);
