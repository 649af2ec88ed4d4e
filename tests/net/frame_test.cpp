/*
 * Checks the frame codec and the byte helpers. BuildFrame lays out a 12-byte header, the body and
 * a one-byte checksum, CheckCmd validates a received frame, and SplitFrame reads its fields back.
 * The byte helpers are checked at their edges: trimming, address conversion and reads past the end
 * of a body.
 */
#include <gtest/gtest.h>

#include "net/Bytes.h"
#include "net/Frame.h"

static std::string Hex(const std::string& s) { return HexUpper(s); }

TEST(Frame, BuildsHeaderBodyAndChecksum) {
  std::string f = BuildFrame(0xF1, "192.168.1.10", 0x30, 0x01, 0x1234, std::string("\x01\x02", 2));
  // checksum: 30+01+12+34+01+02 = 0x7A
  EXPECT_EQ(Hex(f), "A1F10F5AC0A8010A300112340102" "7A");
  EXPECT_TRUE(CheckCmd(f));
  TFrameFields ff = SplitFrame(f);
  EXPECT_EQ(ff.TransCode, 0xF1);
  EXPECT_EQ(ff.CmdCode, 0x30);
  EXPECT_EQ(ff.SubCode, 0x01);
  EXPECT_EQ(ff.CmdID, 0x1234);
  EXPECT_EQ(ff.Body, std::string("\x01\x02", 2));
}

TEST(Frame, LengthByteIsModulo256) {
  std::string body242(242, '\x01');
  std::string f = BuildFrame(0xF1, "127.0.0.1", 0x30, 0x02, 7, body242);
  // 12 + 242 + 1 = 255, the largest frame size the length byte holds exactly.
  EXPECT_EQ(f.size(), 255u);
  EXPECT_EQ(static_cast<uint8_t>(f[2]), 0xFF);
  EXPECT_TRUE(CheckCmd(f));

  std::string body1030(1030, '\xFF');
  f = BuildFrame(0xF1, "127.0.0.1", 0x30, 0x02, 0xFFFF, body1030);
  EXPECT_EQ(f.size(), 1043u);
  // 12 + 1030 + 1 = 1043, and 1043 mod 256 = 19 = 0x13.
  EXPECT_EQ(static_cast<uint8_t>(f[2]), 0x13);
  unsigned sum = 0x30 + 0x02 + 0xFF + 0xFF + 1030u * 0xFF;
  EXPECT_EQ(static_cast<uint8_t>(f.back()), sum & 0xFF);
  // The system never accepts frames this long; a device takes them by the length modulo 256.
  EXPECT_FALSE(CheckCmd(f));
  // With the second argument true, the length byte is compared modulo 256, so the 1043-byte frame
  // passes.
  EXPECT_TRUE(CheckCmd(f, true));
}

TEST(Frame, CheckRejectsEachBrokenField) {
  const std::string good = BuildFrame(0xF1, "127.0.0.1", 0x11, 0x81, 99, "abc");
  struct Case {
    const char* name;
    std::string data;
    bool valid;
  };
  // Copies the good frame with one byte replaced, so each case breaks a single field.
  auto with = [&](size_t i, char v) { std::string s = good; s[i] = v; return s; };
  // Byte 0 is the start mark, byte 2 the length, and the body starts at byte 12. Changing byte 12
  // therefore breaks only the checksum, and a 12-byte prefix has no checksum at all.
  std::vector<Case> cases = {
      {"good", good, true},
      {"transport code, mark and address are not checked", with(1, 0x00), true},
      {"mark", with(3, 0x00), true},
      {"start mark", with(0, '\xA2'), false},
      {"length one too large", with(2, static_cast<char>(good.size() + 1)), false},
      {"checksum", with(good.size() - 1, static_cast<char>(good.back() + 1)), false},
      {"body byte changed", with(12, 'x'), false},
      {"12 bytes", good.substr(0, 12), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckCmd(c.data), c.valid) << c.name;
}

TEST(Bytes, TrimAndAddressHelpers) {
  // Spaces, control bytes and NULs are stripped from both ends, so an all-NUL string becomes
  // empty.
  EXPECT_EQ(TrimCtl(std::string(" \x01GL-UNIT\0\0 ", 12)), "GL-UNIT");
  EXPECT_EQ(TrimCtl(std::string("\0\0", 2)), "");
  EXPECT_EQ(HexUpper(IPToBytes("10.0.255.1")), "0A00FF01");
  // An address that does not parse becomes four zero bytes, not an error.
  EXPECT_EQ(HexUpper(IPToBytes("not an address")), "00000000");
  EXPECT_EQ(BytesToIP(std::string("\x7F\x00\x01\x02", 4)), "127.0.1.2");
  const std::string two("\x01\x02", 2);
  TBodyReader r(two);
  EXPECT_EQ(r.U32(0), 0x01020000u);  // nothing read past the end
  // Str is cut at the end of the data: from offset 1 only one byte remains.
  EXPECT_EQ(r.Str(1, 10), "\x02");
  EXPECT_EQ(r.Rest(5), "");
}
