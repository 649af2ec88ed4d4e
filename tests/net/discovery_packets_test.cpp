/*
 * Checks the fixed byte layouts of the discovery datagrams. Each test builds a packet and checks
 * fields at known offsets, parses replies back into TNetIPNode fields, and confirms that short,
 * foreign or wrongly typed datagrams are rejected. Every packet starts with the six-byte magic
 * "SWITCH", a type byte and one more byte, and multi-byte numbers and addresses are big-endian. A
 * last test pins TZ to check the local-time conversion.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/Bytes.h"
#include "net/DiscoveryPacket.h"

namespace {

// Gives len bytes from offset off as upper-case hex, so fields compare as readable text.
std::string Hex(const std::string& s, size_t off, size_t len) { return HexUpper(s.substr(off, len)); }

TNetIPNode SampleNode() {
  TNetIPNode n;
  n.Serialno = "SN0000000042";
  n.Mac = "0A1B2C3D4E5F";
  n.IP = "10.0.0.7";
  n.Mask = "255.255.255.0";
  n.Gateway = "10.0.0.254";
  n.DevType = "GU-100";
  n.Nodeid = 300;
  n.Replyver = 2;
  n.Canmodifyip = true;
  n.Oldip = "10.0.0.5";
  return n;
}

}  // namespace

TEST(DiscoveryPacket, SearchRequestsFullAndSmall) {
  std::string full = BuildSearchRequest("192.168.1.10", 0);
  ASSERT_EQ(full.size(), kSearchPacketLen);
  EXPECT_EQ(full.substr(0, 8), std::string("SWITCH\x9A\x01", 8));
  // The sender address appears twice, at offsets 14 and 24, and the node ID is at offset 40.
  EXPECT_EQ(Hex(full, 14, 4), "C0A8010A");
  EXPECT_EQ(Hex(full, 24, 4), "C0A8010A");
  EXPECT_EQ(Hex(full, 40, 2), "0000");

  std::string small = BuildSearchRequest("", 300);
  ASSERT_EQ(small.size(), kSearchPacketLen);
  EXPECT_EQ(Hex(small, 14, 4), "00000000");
  EXPECT_EQ(Hex(small, 24, 4), "00000000");
  EXPECT_EQ(Hex(small, 40, 2), "012C");
  // Everything but the header and the node ID is zero.
  std::string rest = small.substr(8);
  // Removing the two node ID bytes at packet offset 40 (32 after the header) leaves 50 other
  // bytes, so the packet is 60 long.
  rest.erase(32, 2);
  EXPECT_EQ(rest, std::string(50, '\0'));
}

TEST(DiscoveryPacket, IPSetupLayoutPadsCutsAndMarksUnparsableAddresses) {
  struct TCase {
    std::string Serial, SerialField;
  } cases[] = {
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},             // 14 characters: the first 12
      {"ABCDEFGH", std::string("ABCDEFGH\0\0\0\0", 12)},  // 8: four zero bytes after them
  };
  // The serial field sits at offset 30 and holds 12 bytes: longer serials are cut and shorter ones
  // zero-padded.
  for (const auto& c : cases) {
    TNetIPNode n = SampleNode();
    n.Serialno = c.Serial;
    std::string p = BuildIPSetup(n);
    ASSERT_EQ(p.size(), kIPSetupPacketLen);
    EXPECT_EQ(p.substr(30, 12), c.SerialField) << c.Serial;
  }
  TNetIPNode n = SampleNode();
  n.Gateway = "not an address";
  n.Mac = "";
  std::string p = BuildIPSetup(n);
  EXPECT_EQ(p.substr(0, 8), std::string("SWITCH\x9B\x01", 8));
  EXPECT_EQ(Hex(p, 8, 4), "0A000005");    // old address
  EXPECT_EQ(Hex(p, 12, 4), "0A000007");   // new address
  EXPECT_EQ(Hex(p, 16, 4), "FFFFFF00");
  EXPECT_EQ(Hex(p, 20, 4), "FFFFFFFF");   // unparsable gateway
  EXPECT_EQ(Hex(p, 24, 6), "000000000000");  // no MAC text
  EXPECT_EQ(Hex(p, 42, 2), "012C");
  // The device type fills an 18-byte field from offset 44, so the setup packet ends at byte 62.
  EXPECT_EQ(p.substr(44, 18), std::string("GU-100") + std::string(12, '\0'));
}

TEST(DiscoveryPacket, NodeIDChangeLayout) {
  std::string p = BuildNodeIDChange(SampleNode(), 7, 0x01020304);
  ASSERT_EQ(p.size(), kNodeIDChangeLen);
  EXPECT_EQ(p.substr(0, 8), std::string("SWITCH\x9C\x02", 8));
  EXPECT_EQ(p.substr(8, 8), std::string(8, '\0'));
  EXPECT_EQ(p.substr(16, 12), "SN0000000042");
  EXPECT_EQ(Hex(p, 28, 2), "0007");
  EXPECT_EQ(p.substr(30, 18), std::string("GU-100") + std::string(12, '\0'));
  EXPECT_EQ(p.substr(48, 6), std::string(6, '\0'));
  // The last argument is written as four big-endian bytes at offset 54.
  EXPECT_EQ(Hex(p, 54, 4), "01020304");
}

TEST(DiscoveryPacket, RepliesRoundTripAndShortOnesAreNotReplies) {
  TNetIPNode n = SampleNode();
  n.Serialno = "SN1";
  std::string reply = BuildSearchReply(n, "10.0.0.1");
  ASSERT_EQ(reply.size(), kSearchReplyLen);
  // Parsing the 76-byte reply recovers every field that the builder wrote.
  auto got = ParseSearchReply(reply);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->IP, "10.0.0.7");
  EXPECT_EQ(got->Mask, "255.255.255.0");
  EXPECT_EQ(got->Gateway, "10.0.0.254");
  EXPECT_EQ(got->Mac, "0A1B2C3D4E5F");
  EXPECT_EQ(got->Serialno, "SN1");  // zero padding trimmed
  EXPECT_EQ(got->Nodeid, 300);
  EXPECT_EQ(got->DevType, "GU-100");
  EXPECT_EQ(got->Replyver, 2);
  EXPECT_TRUE(got->Canmodifyip);

  auto setup = ParseIPSetup(BuildIPSetup(n, dptIPSetupReply));
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->Oldip, "10.0.0.5");
  EXPECT_EQ(setup->IP, "10.0.0.7");
  // A node-ID reply parses to the node plus, as second, the result byte given to the builder.
  auto idReply = ParseNodeIDReply(BuildNodeIDReply(n, 3));
  ASSERT_TRUE(idReply);
  EXPECT_EQ(idReply->first.Nodeid, 300);
  EXPECT_EQ(idReply->first.Mac, "0A1B2C3D4E5F");
  EXPECT_EQ(idReply->second, 3);

  // One byte short of the layout: ignored, never read past the end.
  EXPECT_FALSE(ParseSearchReply(reply.substr(0, 75)));
  EXPECT_FALSE(ParseIPSetup(BuildIPSetup(n, dptIPSetupReply).substr(0, 61)));
  EXPECT_FALSE(ParseNodeIDReply(BuildNodeIDReply(n, 0).substr(0, 58)));
  EXPECT_FALSE(ParseSearchRequest(BuildSearchRequest("", 1).substr(0, 59)));
  // A reply of another type is not read as this one.
  EXPECT_FALSE(ParseSearchReply(BuildIPSetup(n, dptIPSetupReply) + std::string(20, '\0')));
}

TEST(DiscoveryPacket, MagicIsCaseInsensitiveAndForeignDatagramsHaveNoType) {
  std::string reply = BuildSearchReply(SampleNode(), "10.0.0.1");
  // Only the magic is lower-cased; type detection and parsing both accept it.
  std::string lower = "switch" + reply.substr(6);
  auto t = DiscoveryPacketType(lower);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, dptSearchReply);
  EXPECT_TRUE(ParseSearchReply(lower));
  EXPECT_FALSE(DiscoveryPacketType("SWITCH\x9A"));  // 7 bytes
  EXPECT_FALSE(DiscoveryPacketType("SWITCX\x9A\x02"));
}

TEST(DiscoveryPacket, LocalEpochSecondsCountsLocalWallClock) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "XYZ-2", 1);  // two hours east of UTC, no daylight saving
  tzset();
  // With TZ two hours east of UTC, local wall-clock seconds exceed UTC seconds by 7200.
  EXPECT_EQ(LocalEpochSeconds(0), 7200u);
  EXPECT_EQ(LocalEpochSeconds(951782400), 951782400u + 7200u);  // 2000-02-29 00:00 UTC
  // TZ is restored and reloaded so that later tests in the process see the original zone.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
