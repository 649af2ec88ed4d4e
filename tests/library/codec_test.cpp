// Wire encodings of property and parameter values, both directions.
#include <gtest/gtest.h>

#include "library/ValueCodec.h"
#include "model/Errors.h"
#include "model/Utility.h"

namespace {

// These convert between raw byte strings and hex text, so that expected wire bytes can be written
// as hex.
std::string Hex(const std::string& bytes) { return AnsiStrToHexStr(bytes); }
std::string Bin(const std::string& hex) { return AnsiHexStrToStr(hex); }

struct EncodeCase {
  int id;
  const char* text;
  const char* hex;  // expected wire bytes in hex
};

TEST(ValueCodec, Encode) {
  // Traces: type 4 keeps only the low byte, so 256 gives 00. Types 6 and 7 give an empty string
  // when out of range instead of wrapping. For the two-byte float (type 8), 32 is 3200 hundredths,
  // mantissa 1600 with exponent 1, since 1600 × 2 = 3200, which gives 0E40. Version 31.31.63 fills
  // 5, 5 and 6 bits, so 1.2.3 packs as 00001 00010 000011, which is 0883. A date is written as
  // day, month and two-digit year, so 31, 12, 17 gives 1F 0C 11.
  const EncodeCase cases[] = {
      {0, "0", "00"}, {0, "1", "01"}, {0, "yes", "01"}, {1, "", "01"},
      {2, "7", "07"}, {4, "255", "FF"}, {4, "256", "00"}, {5, "-1", "FF"}, {3, "65", "41"},
      {6, "256", "0100"}, {6, "65535", "FFFF"}, {6, "65536", ""}, {6, "-1", ""}, {6, "x", ""},
      {7, "-2", "FFFE"}, {7, "32767", "7FFF"}, {7, "32768", ""}, {7, "-32769", ""},
      {8, "0", "0000"}, {8, "1", "0064"}, {8, "32", "0E40"}, {8, "100", "1CE2"}, {8, "20.48", "07FF"},
      {8, "-1", "879C"}, {8, "-20.48", "8001"}, {8, "-0.001", "0000"},
      {9, "1.2.3", "0883"}, {9, "31.31.63", "FFFF"}, {9, "1.2", ""}, {9, "1.2.", ""}, {9, "1.x.3", ""},
      {10, "07:05:09", "070509"}, {10, "23:59", "173B00"}, {10, "24:00:00", ""}, {10, "noon", ""},
      {11, "12/31/2017", "1F0C11"},
      {12, "4294967295", "FFFFFFFF"}, {12, "4294967296", "00000000"}, {12, "1.5", ""},
      {13, "-1", "FFFFFFFF"}, {13, "2147483648", ""}, {15, "305419896", "12345678"},
      {14, "1.5", "3FC00000"}, {14, "abc", ""},
      {16, "12/31/2017 23:59:58", "1F0C11173B3A"}, {16, "01/02/2026", "02011A000000"},
      {17, "ABC", "4142432020202020"}, {17, "0123456789", "3031323334353637"},
      {18, "Hall", "48616C6C20202020202020202020"},
      {19, "0A0b", "0A0B"}, {19, "0A0", "0A"},
      {25, "10.0.0.1", "3031302E3030302E3030302E303031"},
      {25, "192.168.1.10", "3139322E3136382E3030312E303130"},
      {25, "not an ip", "3235352E3235352E3235352E323535"},
      {26, "00:1A", "30303A3141"},
      {20, "anything", ""},
  };
  // Text types are fixed width: type 17 is padded with spaces or cut to 8 bytes, and type 18 to 14
  // bytes. Type 25 writes the address as zero-padded dotted text, and unparsable input becomes
  // 255.255.255.255. Type 20 has no encoding and yields an empty string.
  for (const auto& c : cases) EXPECT_EQ(Hex(EncodeDPTValue(c.id, c.text)), c.hex) << c.id << " '" << c.text << "'";
}

TEST(ValueCodec, Decode) {
  struct Case {
    int id;
    const char* hex;
    const char* text;
  };
  // Replies longer than the type still decode, so type 4 reads FF01 as 255. For a time, the top
  // three bits of the hour byte are ignored, so E7 gives hour 07. Type 0 reads only 01 as "1".
  // Text type 17 drops trailing zero bytes, and type 18 trims spaces and the line feed.
  const Case cases[] = {
      {0, "01", "1"}, {0, "02", "0"}, {0, "", "0"}, {1, "0101", "0"},
      {2, "07", "7"}, {4, "FF", "255"}, {4, "FF01", "255"},
      {5, "80", "128"}, {5, "81", "-127"}, {5, "FF", "-1"}, {3, "41", "65"},
      {6, "0100", "256"}, {6, "01", "1"}, {7, "FFFE", "-2"}, {7, "00FFFE", "-2"},
      {8, "0000", "0.00"}, {8, "07FF", "20.47"}, {8, "0E40", "32.00"}, {8, "0064", "1.00"},
      {8, "0032", "0.50"}, {8, "87FF", "-0.01"}, {8, "8000", "-20.48"},
      {9, "FFFF", "31.31.63"}, {9, "0883", "1.2.3"},
      {10, "070509", "07:05:09"}, {10, "E70509", "07:05:09"},
      {11, "1F0C11", "12/31/2017"},
      {12, "FFFFFFFF", "4294967295"}, {13, "FFFFFFFF", "-1"}, {15, "12345678", "305419896"},
      {14, "3FC00000", "1.50"}, {14, "3F000000", "0.50"},
      {16, "1F0C11173B3A", "12/31/2017 23:59:58"},
      {17, "4142430000000000", "ABC"}, {18, "20204869200A", "Hi"},
      {19, "0A0B", "0A0B"},
      {25, "3031302E3030302E3030302E303031", "10.0.0.1"},   // 010.000.000.001: decimal, not octal
      {25, "3139322E3136382E3030312E30353000", "192.168.1.50"},  // "050" would be invalid octal
      {25, "30783041", "0.0.0.10"},                          // other forms keep the system parser's rules
      {25, "3139322E3136382E3030312E31313000", "192.168.1.110"},
      {25, "", "255.255.255.255"},
      {26, "30303A314100", "00:1A"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodeDPTValue(c.id, Bin(c.hex), "old"), c.text) << c.id << " " << c.hex;
  // Type 20 has no decoding, so the old text passed in is returned unchanged.
  EXPECT_EQ(DecodeDPTValue(20, Bin("0102"), "unchanged"), "unchanged");
}

TEST(ValueCodec, RoundTrips) {
  const std::pair<int, const char*> cases[] = {
      {5, "-1"}, {5, "-127"}, {7, "-32768"}, {8, "-5.5"}, {8, "0.5"}, {9, "31.31.63"},
      {11, "02/29/2024"}, {16, "02/29/2024 23:59:58"}, {13, "-2147483648"}, {14, "-273.15"}, {19, "DEADBEEF"}, {25, "192.168.100.254"},
  };
  for (const auto& [id, text] : cases) {
    std::string back = DecodeDPTValue(id, EncodeDPTValue(id, text), "");
    // Float types may come back with different rounding or formatting, so both sides are
    // reformatted with two decimals before comparing, for example −5.5 as a type 8 value.
    if (id == 8 || id == 14) back = FormatFloat00(std::stod(back));
    const std::string want = (id == 8 || id == 14) ? FormatFloat00(std::stod(text)) : text;
    EXPECT_EQ(back, want) << id << " " << text;
  }
}

TEST(ValueCodec, ConversionErrors) {
  // These inputs throw instead of yielding an empty string: text that is not a number, a fraction
  // for an integer type, a value too large for type 5, a day-first date, or a date that does not
  // exist such as 02/30/2024.
  const std::pair<int, const char*> encode[] = {
      {2, "x"}, {3, ""}, {4, "1.5"}, {5, "99999999999"}, {8, "warm"}, {8, "1e40"},
      {11, "31/12/2017"}, {11, "02/30/2024"}, {16, "2017-12-31"},
  };
  for (const auto& [id, text] : encode) EXPECT_THROW(EncodeDPTValue(id, text), EConvertError) << id << " " << text;

  // Replies too short for their type are malformed, never read past the end.
  const std::pair<int, const char*> decode[] = {
      {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, "08"}, {10, "0705"}, {11, "1F0C"},
      {12, ""}, {13, ""}, {14, ""}, {15, ""}, {11, "1F0211"}, {11, "000111"},
      {16, "1F0C11173B"}, {16, "1F0211000000"},
  };
  // The cases 1F0211 (31 February) and 000111 (day 0) are full-length replies, so impossible dates
  // throw as well, not only short ones.
  for (const auto& [id, hex] : decode) EXPECT_THROW(DecodeDPTValue(id, Bin(hex), ""), EConvertError) << id << " " << hex;
}

// 1000000 is far above 670760.96 (2047 × 2^15 / 100), so the exponent cannot grow past 15. The
// checks confirm the mantissa still fits 11 bits instead of spilling into the exponent.
TEST(ValueCodec, TwoByteFloatSaturatesTheExponent) {
  // Above 2047 × 2^15 / 100 the exponent stays 15 and the mantissa is halved further.
  const std::string b = EncodeDPTValue(8, "1000000");
  ASSERT_EQ(b.size(), 2u);
  // The exponent is bits 3 to 6 of the first byte.
  EXPECT_EQ((static_cast<unsigned char>(b[0]) >> 3) & 0x0F, 15);
  // The mantissa is the low 3 bits of the first byte followed by the second byte.
  EXPECT_LT(((static_cast<unsigned char>(b[0]) & 7) << 8) | static_cast<unsigned char>(b[1]), 2048);
}

}  // namespace
