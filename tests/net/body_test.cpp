/*
 * Checks the byte layout of each command body class. Each case fills a fresh instance, packs it
 * into CmdData and compares the upper-case hex with an expected string. It then parses those bytes
 * into another fresh instance and packs again to prove the round trip. Further tests check the
 * parse registry's keys and codes, name truncation when sending, and how receiving handles short
 * or oversized bodies: short returns yield a refusal or malformed code instead of reading past the
 * end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/FileParse.h"

namespace {

// The explicit length of 16 is needed because the digest starts with a zero byte, which would
// otherwise end the string at once.
const std::string kMD5 = std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16);
const std::string kMD5Hex = "00112233445566778899AABBCCDDEEFF";

// One layout case: Make creates a blank body of the concrete type, Fill sets its fields through
// the base reference, and Hex is the expected CmdData.
struct TLayoutCase {
  std::string Name;
  std::function<std::unique_ptr<TBaseParse>()> Make;
  std::function<void(TBaseParse&)> Fill;
  std::string Hex;
};

template <class T>
TLayoutCase L(std::string name, std::function<void(T&)> fill, std::string hex) {
  return {std::move(name), [] { return std::unique_ptr<TBaseParse>(new T()); },
          [fill](TBaseParse& p) { fill(static_cast<T&>(p)); }, std::move(hex)};
}

std::vector<TLayoutCase> LayoutCases() {
  return {
      L<TParse_CheckOnline_S>("CheckOnline_S", [](auto& p) { p.IP = "192.168.1.10"; p.DeviceAddr = 320; },
                              "C0A8010A014000"),
      L<TParse_CheckOnline_R>("CheckOnline_R", [](auto& p) { p.IP = "127.0.0.9"; p.DeviceAddr = 5; p.Status = 1; },
                              "7F00000900050" "1"),
      L<TParse_ReadProperty_S>("ReadProperty_S",
                               [](auto& p) { p.DeviceAddr = 0xFFFF; p.PropertyID = 2; p.Len = 18; p.StartPos = 0; },
                               "01FFFF00021200"),
      L<TParse_ReadProperty_R>("ReadProperty_R",
                               [](auto& p) {
                                 // The expected bytes read 01, FFFF, 0002, then Len 02 and
                                 // StartPos 01 as one byte each, ReturnCode 00, and finally the
                                 // data "AB" as 4142.
                                 p.DeviceAddr = 0xFFFF; p.PropertyID = 2; p.Len = 2; p.StartPos = 1;
                                 p.ReturnCode = 0; p.PropData = "AB";
                               },
                               "01FFFF000202010" "04142"),
      L<TParse_WriteProperty_S>("WriteProperty_S (4-byte value at element 2 of property 7, address 320)",
                                [](auto& p) {
                                  // Packs as 02, address 0140, property 0007, Len 04, StartPos 02,
                                  // then the four data bytes.
                                  p.DeviceAddr = 320; p.PropertyID = 7; p.StartPos = 2;
                                  p.PropData = std::string("\x01\x02\x03\x04", 4); p.Len = 4;
                                },
                                "0201400007040201020304"),
      L<TParse_WriteProperty_R>("WriteProperty_R",
                                [](auto& p) { p.DeviceAddr = 1; p.PropertyID = 7; p.Len = 4; p.StartPos = 2; p.ReturnCode = 3; },
                                "02000100070402" "03"),
      L<TParse_ResetProperty_S>("ResetProperty_S", [](auto&) {}, ""),
      L<TParse_FT_DOWNLOAD_REQ_S>("DOWNLOAD_REQ_S IPMapTable.csv (38 bytes)",
                                  [](auto& p) {
                                    // 03F3 is ResID 1011, 000009C4 is the length 2500 and 0400 the
                                    // packet length 1024. Then come 16 digest bytes and the 14
                                    // name bytes, 38 in all with no padding.
                                    p.ResID = 1011; p.TotalLen = 2500; p.PackLen = 1024; p.MD5Str = kMD5;
                                    p.FileName = "IPMapTable.csv";
                                  },
                                  "03F3000009C40400" + kMD5Hex + HexUpper("IPMapTable.csv")),
      L<TParse_FT_DOWNLOAD_REQ_R>("DOWNLOAD_REQ_R", [](auto& p) { p.ResID = 1001; p.Agree = 3; p.PackLen = 512; },
                                  "03E9030200"),
      L<TParse_FT_Relpy_Download_S>("Relpy_Download_S", [](auto& p) { p.ResID = 1; p.Agree = 0; p.PackLen = 1024; },
                                    "0001000400"),
      L<TParse_FT_DOWNLOAD_TRANS_S>("DOWNLOAD_TRANS_S last piece of 2500 bytes",
                                    [](auto& p) { p.ResID = 7; p.PackNo = 2; p.PackData = "xyz"; p.PackLen = 3; },
                                    "000700020003" + HexUpper("xyz")),
      L<TParse_FT_DOWNLOAD_TRANS_R>("DOWNLOAD_TRANS_R", [](auto& p) { p.ResID = 7; p.RetCode = 4; }, "000704"),
      L<TParse_FT_Relpy_TRANS_S>("Relpy_TRANS_S", [](auto& p) { p.ResID = 7; p.RetCode = 0; }, "000700"),
      L<TParse_FT_DOWNLOAD_END_S>("DOWNLOAD_END_S", [](auto& p) { p.ResID = 0x1234; }, "1234"),
      L<TParse_FT_DOWNLOAD_END_R>("DOWNLOAD_END_R", [](auto& p) { p.ResID = 2; p.RetCode = 3; }, "000203"),
      L<TParse_FT_Relpy_END_S>("Relpy_END_S", [](auto& p) { p.ResID = 2; p.RetCode = 0; }, "000200"),
      L<TParse_FT_DOWNLOAD_CANCEL_S>("DOWNLOAD_CANCEL_S", [](auto& p) { p.ResID = 2; }, "0002"),
      L<TParse_FT_DOWNLOAD_CANCEL_R>("DOWNLOAD_CANCEL_R", [](auto& p) { p.ResID = 2; p.RetCode = 0; }, "000200"),
      L<TParse_FT_UPLOAD_REQ_S>("UPLOAD_REQ_S", [](auto& p) { p.ResID = 9; }, "0009"),
      L<TParse_FT_UPLOAD_REQ_R>("UPLOAD_REQ_R",
                                [](auto& p) {
                                  // Here the name is padded: "a.csv" plus 39 zero bytes fills a
                                  // 44-byte field after 0009, 00, 00011170 (70000) and 00C8 (200).
                                  p.ResID = 9; p.RetCode = 0; p.TotalLen = 70000; p.PackLen = 200; p.MD5Str = kMD5;
                                  p.FileName = "a.csv";
                                },
                                "000900" "00011170" "00C8" + kMD5Hex + HexUpper("a.csv") + std::string(78, '0')),
      L<TParse_FT_Upload_TRANS_S>("Upload_TRANS_S", [](auto& p) { p.ResID = 9; p.PackNo = 1; p.PackLen = 200; },
                                  "0009000100C8"),
      L<TParse_FT_Upload_TRANS_R>("Upload_TRANS_R",
                                  [](auto& p) { p.ResID = 9; p.RetCode = 0; p.PackNo = 1; p.PackLen = 2; p.PackData = "hi"; },
                                  "0009000001" "0002" + HexUpper("hi")),
      L<TParse_FT_Upload_END_S>("Upload_END_S", [](auto& p) { p.ResID = 9; p.RetCode = 1; }, "000901"),
      L<TParse_FT_Upload_END_R>("Upload_END_R", [](auto& p) { p.ResID = 9; }, "0009"),
      L<TParse_FT_Upload_CANCEL_S>("Upload_CANCEL_S", [](auto& p) { p.ResID = 9; }, "0009"),
      L<TParse_FT_Upload_CANCEL_R>("Upload_CANCEL_R", [](auto& p) { p.ResID = 9; p.RetCode = 0; }, "000900"),
      L<TParse_FT_QUERY_S>("QUERY_S", [](auto& p) { p.ResID = 1011; }, "0103F3"),
      L<TParse_FT_QUERY_R>("QUERY_R",
                           [](auto& p) { p.ResID = 1011; p.RetState = 0; p.MD5str = kMD5; p.ResTimeSec = 86400; },
                           "0103F300" + kMD5Hex + "00015180"),
      L<TParse_FT_Upgrade_Reboot_S>("Upgrade_Reboot_S",
                                    [](auto& p) { p.ResID = 0; p.FirmSize = 3000; p.PackLen = 1024; p.FirmMD5 = kMD5; },
                                    "000000000BB80400" + kMD5Hex),
      L<TParse_FT_Upgrade_Reboot_R>("Upgrade_Reboot_R", [](auto& p) { p.ResID = 0; p.RetCode = 0; }, "000000"),
      L<TParse_FT_Upgrade_CheckVersion_S>("Upgrade_CheckVersion_S", [](auto& p) { p.ResID = 0; }, "0000"),
      L<TParse_FT_Upgrade_CheckVersion_R>("Upgrade_CheckVersion_R (41 bytes)",
                                          [](auto& p) {
                                            // "V2.1" fills an 18-byte field with 14 zero bytes,
                                            // followed by 00000BB8 (3000) and the digest, for 3 +
                                            // 18 + 4 + 16 = 41 bytes.
                                            p.ResID = 0; p.RetCode = 0; p.Version = "V2.1"; p.Length = 3000;
                                            p.MD5Str = kMD5;
                                          },
                                          "000000" + HexUpper("V2.1") + std::string(28, '0') + "00000BB8" + kMD5Hex),
      L<TParse_FT_Upgrade_Finished_R>("Upgrade_Finished_R", [](auto& p) { p.ResID = 0; p.RetCode = 0; }, "000000"),
  };
}

}  // namespace

TEST(Body, EveryLayoutIsByteExactAndRoundTrips) {
  for (const auto& c : LayoutCases()) {
    SCOPED_TRACE(c.Name);
    auto sent = c.Make();
    c.Fill(*sent);
    sent->DoPacking();
    EXPECT_EQ(HexUpper(sent->CmdData), c.Hex);
    auto got = c.Make();
    got->CmdData = sent->CmdData;
    // Parsing must not flag the body as malformed, and repacking the parsed fields must give the
    // same bytes, so every packed field is also read back.
    got->DoParse();
    EXPECT_FALSE(got->Malformed);
    got->DoPacking();
    EXPECT_EQ(HexUpper(got->CmdData), c.Hex);
  }
}

TEST(Body, RegistryKeysAndCodes) {
  TParseManager m;
  RegisterAllParse(m);
  EXPECT_EQ(m.Entries().size(), 31u);
  EXPECT_EQ(m.Entries().front().Key, "S2001");
  EXPECT_EQ(m.Entries().back().Key, "R1183");
  // Lookups take the direction as well as the code: 0x3081 resolves for "R" but not for "S".
  ASSERT_NE(m.GetParseClass("R", 0x3081), nullptr);
  EXPECT_EQ(m.GetParseClass("R", 0x3081)->Class, std::type_index(typeid(TParse_FT_DOWNLOAD_REQ_R)));
  EXPECT_EQ(m.GetParseClass("S", 0x3081), nullptr);
  EXPECT_EQ(m.GetParseClassCode(typeid(TParse_FT_Upgrade_Finished_R)), 0x3013);
  // A class that was never registered reports code 0.
  EXPECT_EQ(m.GetParseClassCode(typeid(TParse_FT_Relpy_Download_S)), 0);
  // A body takes its codes from its own registration; unregistered ones get 0 and 0.
  TParse_ReadProperty_S rp;
  EXPECT_EQ(rp.CmdCode, 0x11);
  EXPECT_EQ(rp.SubCode, 0x01);
  TParse_FT_Relpy_END_S re;
  EXPECT_EQ(re.CmdCode, 0);
  EXPECT_EQ(re.SubCode, 0);
}

TEST(Body, SendingEdgeCases) {
  TParse_FT_DOWNLOAD_REQ_S req;
  req.FileName = std::string(50, 'n');
  req.MD5Str = kMD5;
  // A 50-character name is cut to 44 bytes, giving the 24 fixed bytes plus 44.
  req.DoPacking();
  EXPECT_EQ(req.CmdData.size(), 24u + 44u);

  TParse_WriteProperty_S w;  // Len is the byte length, whatever the element size
  w.PropData = "12345";
  w.Len = static_cast<uint8_t>(w.PropData.size());
  w.DoPacking();
  // Byte 5 is the Len field, after the leading byte, two address bytes and two property bytes.
  EXPECT_EQ(static_cast<uint8_t>(w.CmdData[5]), 5);
}

TEST(Body, ReceivingEdgeCases) {
  TParse_FT_QUERY_R q;
  q.CmdData = std::string(24, '\0');
  // 24 zero bytes form a complete return with state 0 and a time of zero seconds, which ResTime
  // gives as its day value for the epoch.
  q.DoParse();
  EXPECT_EQ(q.RetState, 0);
  EXPECT_DOUBLE_EQ(q.ResTime, 25569.0);  // 1970-01-01 00:00:00

  TParse_FT_Upload_TRANS_R t;  // one byte longer than PackLen + 7
  t.CmdData = std::string("\x00\x09\x00\x00\x01\x00\x02", 7) + "hi!";
  // The body must be exactly PackLen + 7 bytes long. Here 10 bytes against PackLen 2 is rejected
  // with RetCode 0xFF and no data.
  t.DoParse();
  EXPECT_EQ(t.RetCode, 0xFF);
  EXPECT_EQ(t.PackData, "");

  TParse_FT_UPLOAD_REQ_R u;  // refusal codes read as 0xFF, as do bodies of 24 bytes or less
  u.CmdData = std::string("\x00\x09\x00", 3) + std::string(21, '\0');
  // 3 + 21 = 24 bytes, so even a zero code reads as 0xFF.
  u.DoParse();
  EXPECT_EQ(u.RetCode, 0xFF);

  TParse_ReadProperty_R r;  // trailing blanks and zero bytes are the caller's to trim
  r.CmdData = std::string("\x01\xFF\xFF\x00\x02\x12\x00\x00", 8) + std::string("GL \0", 4);
  // The header declares Len 0x12 (18) at StartPos 0, yet PropData holds just the four bytes
  // present, including the trailing blank and zero.
  r.DoParse();
  EXPECT_EQ(r.ReturnCode, 0);
  EXPECT_EQ(r.PropData, std::string("GL \0", 4));
}

TEST(Body, ShortReturnsAreRefusalsAndNeverReadPastTheEnd) {
  struct Case {
    std::string Name;
    std::function<uint8_t(const std::string&)> Code;  // parse the body, give the code read
    std::string Body;
    uint8_t Expected;
  };
  // The null pointer carries only its type, so one helper yields a RetCode reader for any body
  // class with that field.
  auto resRet = [](auto* dummy) {
    using T = std::remove_pointer_t<decltype(dummy)>;
    return [](const std::string& b) { T p; p.CmdData = b; p.DoParse(); return p.RetCode; };
  };
  auto reqR = [](const std::string& b) { TParse_FT_DOWNLOAD_REQ_R p; p.CmdData = b; p.DoParse(); return p.Agree; };
  auto queryR = [](const std::string& b) { TParse_FT_QUERY_R p; p.CmdData = b; p.DoParse(); return p.RetState; };
  auto versionR = [](const std::string& b) { TParse_FT_Upgrade_CheckVersion_R p; p.CmdData = b; p.DoParse(); return p.RetCode; };
  auto readR = [](const std::string& b) { TParse_ReadProperty_R p; p.CmdData = b; p.DoParse(); return p.ReturnCode; };
  auto writeR = [](const std::string& b) { TParse_WriteProperty_R p; p.CmdData = b; p.DoParse(); return p.ReturnCode; };
  auto onlineR = [](const std::string& b) { TParse_CheckOnline_R p; p.CmdData = b; p.DoParse(); return p.Status; };
  // Prefixes of z give zero-filled bodies of any length up to 64, whose codes all read 0.
  const std::string z(64, '\0');
  // A complete three-byte end return gives its zero code. A zero consent or state in a cut body
  // counts as malformed, while a non-zero code is kept even when the rest is missing. The 40, 7
  // and 6 byte bodies are each one byte short of their layouts, yet the write return reads 1
  // rather than the malformed marker.
  std::vector<Case> cases = {
      {"empty trans return", resRet((TParse_FT_DOWNLOAD_TRANS_R*)nullptr), "", kMalformedReturn},
      {"trans return without code", resRet((TParse_FT_DOWNLOAD_TRANS_R*)nullptr), z.substr(0, 2), kMalformedReturn},
      {"end return, full", resRet((TParse_FT_DOWNLOAD_END_R*)nullptr), z.substr(0, 3), 0},
      {"request return cut after consent", reqR, z.substr(0, 3), kMalformedReturn},
      {"request refusal in a short body keeps its code", reqR, std::string("\x00\x01\x07", 3), 7},
      {"query return without digest", queryR, z.substr(0, 10), kMalformedReturn},
      {"query refusal, short", queryR, std::string("\x01\x00\x01\x01", 4), 1},
      {"version return of 40 bytes", versionR, z.substr(0, 40), kMalformedReturn},
      {"version 'installing' in a short body", versionR, std::string("\x00\x00\x01", 3), 1},
      {"read return of 7 bytes", readR, z.substr(0, 7), kMalformedReturn},
      {"write return of 7 bytes", writeR, z.substr(0, 7), 1},
      {"online return of 6 bytes", onlineR, z.substr(0, 6), kMalformedReturn},
  };
  // Each case parses its body with a fresh instance and compares the code it yields.
  for (const auto& c : cases) EXPECT_EQ(c.Code(c.Body), c.Expected) << c.Name;
}
