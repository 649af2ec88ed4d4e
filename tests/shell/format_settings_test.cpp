/*
 * Checks the global format settings built from language strings, and the date-time and number
 * patterns. InitSystemSetting copies the APP_ language strings into the settings that
 * FormatSettings returns. An empty string keeps the default. A separator takes only its first
 * character, even when that character is several UTF-8 bytes. FormatDateTime and FormatFloat
 * format by explicit settings, or by the global ones when none are passed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "i18n/Lang.h"
#include "model/Errors.h"
#include "shell/FormatSettings.h"

TEST(FormatSettings, InitSystemSettingTakesTheLanguageStrings) {
  // Starts from the default language strings, so the English values checked next do not depend on
  // an earlier test.
  ResetLangStrings();
  InitSystemSetting();
  TFormatSettings en = FormatSettings();
  EXPECT_EQ(en.ShortDateFormat, "mm-dd-yyyy");
  EXPECT_EQ(en.LongTimeFormat, "HH:mm:ss");
  EXPECT_EQ(en.ShortDayNames[0], "Sun");
  EXPECT_EQ(en.LongDayNames[1], "Monday");

  SetLangStr("APP_DateFormat", "dd.mm.yyyy");
  SetLangStr("APP_DateSeparator", ".x");           // only the first character counts
  SetLangStr("APP_ThousandSeparator", "\xC2\xA0");  // a no-break space: one character, two bytes
  SetLangStr("APP_DecimalSeparator", ",");
  SetLangStr("APP_TimeSeparator", "");               // nothing: the default stays
  SetLangStr("APP_WeekName7", "So");
  SetLangStr("APP_LongWeekName1", "Montag");
  InitSystemSetting();
  TFormatSettings de = FormatSettings();
  EXPECT_EQ(de.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(de.DateSeparator, ".");
  EXPECT_EQ(de.ThousandSeparator, "\xC2\xA0");
  EXPECT_EQ(de.DecimalSeparator, ",");
  EXPECT_EQ(de.TimeSeparator, ":");
  EXPECT_EQ(de.ShortDayNames[0], "So");
  EXPECT_EQ(de.LongDayNames[1], "Montag");
  EXPECT_EQ(de.ListSeparator, ",");
  EXPECT_EQ(de.CurrencyString, "");
  // Called without settings, FormatFloat uses the global settings just loaded, hence the no-break
  // space and comma.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1\xC2\xA0" "234,50");
  // Restores the defaults so the global settings changed here do not leak into later tests.
  ResetLangStrings();
  InitSystemSetting();
}

TEST(FormatSettings, DateTimePatterns) {
  TFormatSettings fs;
  fs.DateSeparator = ".";
  // Odd separators show that ":" and "/" in a pattern are replaced by the time and date separators
  // rather than copied.
  fs.TimeSeparator = "h";
  const TDateTime dt = EncodeDateTime(2024, 3, 7, 14, 5, 9, 42);  // a Thursday
  const TDateTime midnight = EncodeDateTime(2024, 3, 7);
  struct {
    const char* format;
    TDateTime when;
    const char* text;
  } cases[] = {
      {"mm-dd-yyyy", dt, "03-07-2024"},
      {"HH:mm:ss", dt, "14h05h09"},  // "mm" after an hour is minutes; ":" is the separator
      {"yyyy/m/d", dt, "2024.3.7"},
      {"yy", dt, "24"},
      {"h:nn am/pm", dt, "2h05 PM"},
      {"hh AMPM", midnight, "12 AM"},
      {"ddd dddd", dt, "Thu Thursday"},
      {"mmm mmmm", dt, "Mar March"},
      {"s.zzz", dt, "9.042"},
      {"'at' hh\"h\"nn", dt, "at 14h05"},
      {"c", dt, "03-07-2024 14h05h09"},
      {"c", midnight, "03-07-2024"},
      {"ddddd t", dt, "03-07-2024 14h05"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.when, fs), c.text) << c.format;
  // A value a hair before midnight rounds to the next day, name included.
  EXPECT_EQ(FormatDateTime("dddd mm-dd hh:nn", midnight + 1 - 1e-10, fs), "Friday 03-08 00h00");
  // A NaN or a value far outside the calendar range raises EConvertError instead of producing
  // text.
  EXPECT_THROW(FormatDateTime("c", std::nan(""), fs), EConvertError);
  EXPECT_THROW(FormatDateTime("c", 1e300, fs), EConvertError);
}

TEST(FormatSettings, NumberPatterns) {
  TFormatSettings fs;
  struct {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"0", 42, "42"},         {"000", 5, "005"},          {"#,##0", 1234567, "1,234,567"},
      {"#,##0", -1234, "-1,234"}, {"0.00", 3.14159, "3.14"}, {"0.##", 2.5, "2.5"},
      {"0.##", 2, "2"},        {"#", 0, "0"},              {"0;(0)", -7, "(7)"},
      {"0;-0;'zero'", 0, "zero"}, {"'No. '0", 12, "No. 12"}, {"0.0", -0.04, "0.0"},
  };
  // A pattern may have sections split by ";" for positive, negative and zero values; -0.04 rounds
  // to zero under "0.0" and shows no sign.
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value, fs), c.text) << c.format;
}
