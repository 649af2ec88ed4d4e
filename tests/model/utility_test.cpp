/*
 * Tests the utility routines: zero-padded numbers, big-endian byte strings, hex text, tick
 * differences, GUID text, text predicates, IP checks that follow inet_addr, strict integer
 * parsing, and date-time text in two formats.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/Errors.h"
#include "model/Utility.h"

TEST(Utility, ZeroPaddedDecimal) {
  struct Case { int64_t v; int w; const char* want; };
  // The width is a minimum: longer numbers are not cut, and width 0 adds nothing. The sign counts
  // toward the width, so -5 at width 3 gives "-05".
  const Case cases[] = {{7, 3, "007"}, {201, 2, "201"}, {0, 2, "00"}, {512, 3, "512"}, {-5, 3, "-05"}, {5, 0, "5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(WideStr_z(c.v, c.w), c.want) << c.v << "," << c.w;
    EXPECT_EQ(AnsiStr_z(c.v, c.w), c.want);
  }
}

TEST(Utility, BigEndianBytes) {
  // 258 is 0x0102, so four big-endian bytes are 0, 0, 1, 2.
  EXPECT_EQ(IntToBinStr(258, 4), std::string("\0\0\1\2", 4));
  EXPECT_EQ(BinStrToInt(std::string("\0\0\1\2", 4)), 258u);
  EXPECT_EQ(IntToBinStr(0x01020304, 2), std::string("\3\4", 2));              // low bytes only
  EXPECT_EQ(IntToBinStr(0xA1B2C3D4, 6), std::string("\0\0\xA1\xB2\xC3\xD4", 6));  // above the fourth: 0
  EXPECT_EQ(IntToBinStr(5, 0), "");
  EXPECT_EQ(BinStrToInt(""), 0u);
  EXPECT_EQ(BinStrToInt("\xFF\xFF\xFF\xFF"), 0xFFFFFFFFu);  // unsigned, no sign extension
  for (uint32_t v : {0u, 1u, 0x80u, 0xFFFFu, 0x80000000u, 0xDEADBEEFu}) EXPECT_EQ(BinStrToInt(IntToBinStr(v, 4)), v);
}

TEST(Utility, HexStrings) {
  EXPECT_EQ(AnsiStrToHexStr(std::string("\x00\x0f\xab\xff", 4)), "000FABFF");
  EXPECT_EQ(AnsiHexStrToStr("000FABff"), std::string("\x00\x0f\xab\xff", 4));
  // Each pair of hex digits gives one byte, and one output position is kept per pair. So after the
  // bad pair in "41ZZ42", the two remaining positions are spaces.
  EXPECT_EQ(AnsiHexStrToStr("414"), "A");         // odd last digit ignored
  EXPECT_EQ(AnsiHexStrToStr("41ZZ42"), "A  ");    // stops at the first bad pair, rest blanks
  EXPECT_EQ(AnsiHexStrToStr(""), "");
}

TEST(Utility, TickSecondsAcrossWrap) {
  EXPECT_EQ(GetTickSec(100, 350), 250u);
  // When the end is below the start, the expected result is the distance from the start up to
  // 0xFFFFFFFF plus the end: here 0xF + 0x10.
  EXPECT_EQ(GetTickSec(0xFFFFFFF0u, 0x10), 0xFu + 0x10u);
  // With one argument the start is compared with the current tick, so right after reading it the
  // result is small.
  EXPECT_LT(GetTickSec(GetTickCount32()), 1000u);
}

TEST(Utility, GuidsAreUniqueUpperHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string g = GetGUIDStr();
    ASSERT_EQ(g.size(), 32u);
    // Two hundred GUIDs in a row must all be 32 upper-case hex digits and all differ.
    EXPECT_EQ(g.find_first_not_of("0123456789ABCDEF"), std::string::npos) << g;
    EXPECT_TRUE(seen.insert(g).second);
  }
}

TEST(Utility, TextPredicates) {
  // Only digits are accepted, and a sign is rejected. The empty string counts as all digits.
  EXPECT_TRUE(strisint(""));
  EXPECT_TRUE(strisint("0123"));
  EXPECT_FALSE(strisint("12a3"));
  EXPECT_FALSE(strisint("-1"));
  // StrToBoolean matches "true" in any case and nothing else: no digits and no surrounding spaces.
  EXPECT_TRUE(StrToBoolean("true"));
  EXPECT_TRUE(StrToBoolean("TrUe"));
  EXPECT_FALSE(StrToBoolean("1"));
  EXPECT_FALSE(StrToBoolean(" true"));
}

TEST(Utility, IsValidIPFollowsInetAddr) {
  struct Case { const char* ip; bool ok; };
  // The all-ones address is rejected because inet_addr returns INADDR_NONE for it, the same value
  // it returns on failure.
  const Case cases[] = {
      {"192.168.0.1", true},  {" 192.168. 0.1 ", true}, {"10.1", true},  // short forms of inet_addr
      {"0x7f.1", true},       {"0.0.0.0", true},         {"255.255.255.255", false},
      {"256.1.1.1", false},   {"1.2.3.4.5", false},      {"", false},
      {"abc", false},         {"1.2.3.4\tjunk", false},  {"1.2.3.4\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidIP(c.ip), c.ok) << "'" << c.ip << "'";
}

TEST(Utility, StrictIntegerConversion) {
  struct Case { const char* text; bool ok; int32_t v; };
  // Only plain decimal with an optional sign that fits in int32_t passes. Spaces, hex, exponents
  // and overflow fail, and each failing text also makes StrToInt throw EConvertError.
  const Case cases[] = {{"0", true, 0},           {"-17", true, -17},         {"+5", true, 5},
                        {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
                        {"2147483648", false, 0}, {"", false, 0},             {"-", false, 0},
                        {" 1", false, 0},         {"1 ", false, 0},           {"0x10", false, 0},
                        {"1e3", false, 0},        {"99999999999999999999", false, 0}};
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(v, c.v);
    else EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
  }
}

TEST(Utility, DateTimeTexts) {
  TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 5, 9);
  // A time of exactly midnight is written as the date alone, which is also why Unix time 0 prints
  // without a time.
  EXPECT_EQ(MyDateTimeToStr(dt), "2024-02-29 13:05:09");
  EXPECT_EQ(MyDateTimeToStr(EncodeDateTime(2024, 2, 29)), "2024-02-29");  // midnight: date only
  EXPECT_EQ(MyStrToDateTime("2024-02-29 13:05:09"), dt);
  EXPECT_EQ(MyStrToDateTime("2024-02-29"), EncodeDateTime(2024, 2, 29));
  EXPECT_EQ(MyStrToDateTime_EN("02/29/2024 13:05:09"), dt);
  EXPECT_EQ(MyStrToDateTime_EN("02/29/2024"), EncodeDateTime(2024, 2, 29));
  EXPECT_EQ(MyStrToDate_EN("12/31/1999"), EncodeDateTime(1999, 12, 31));
  EXPECT_EQ(MyDateToStr_EN(dt), "02/29/2024");
  EXPECT_EQ(MyDateTimeToStr(UnixToDateTime(0)), "1970-01-01");
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
  // The date-time value counts days, and this date is day 0 of that scale.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);  // day 0 of the date-time scale

  // An invalid calendar day or month, hour 24, the wrong separator, empty text and trailing
  // characters all throw. The English form is month/day/year, so a 13 in the first field fails.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-01-01 24:00:00", "2024/01/01", "", "2024-01-01x"})
    EXPECT_THROW(MyStrToDateTime(bad), EConvertError) << bad;
  for (const char* bad : {"13/01/2024", "02/30/2024", "02/29/2024 1:2:3x", "2024-01-01"})
    EXPECT_THROW(MyStrToDateTime_EN(bad), EConvertError) << bad;
  // MyStrToDate_EN accepts a date only, so a time part is an error.
  EXPECT_THROW(MyStrToDate_EN("02/29/2024 13:05:09"), EConvertError);
}
