/*
 * Drives a started simulator over real UDP through TSimFixture, acting as the system side: file
 * downloads, queries and uploads, refusal and loss faults, resends, the firmware upgrade sequence,
 * property reads and writes, online checks, the loopback rule and malformed frames, plus
 * upgrade.ini parsing. Each test passes its own fixture number, so its addresses, ports and store
 * stay apart from the others. Download replays the request, packet and end exchanges and folds
 * every outcome into one int, which tests compare against expected verdicts.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "SimTestUtil.h"
#include "devsim/FirmwarePackage.h"
#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/Frame.h"
#include "net/Md5.h"

namespace {

// Request, packets, end as the engines do it; the first refusal or failure (255), else the verdict.
int Download(TSimFixture& fx, const std::string& ip, uint16_t resID, const std::string& name, const std::string& data,
             const std::string& announcedMD5 = "", int stopAfterPackets = -1) {
  // The request announces the total size, a fixed 1024-byte packet length, the digest and the file
  // name; the packets below cut the data to match.
  TParse_FT_DOWNLOAD_REQ_S req;
  req.ResID = resID;
  req.TotalLen = static_cast<uint32_t>(data.size());
  req.PackLen = 1024;
  // A non-empty announcedMD5 replaces the real digest, so a test can make the end verdict fail on
  // the digest.
  req.MD5Str = announcedMD5.empty() ? MD5Raw(data) : announcedMD5;
  req.FileName = name;
  auto* r = fx.Ask<TParse_FT_DOWNLOAD_REQ_R>(req, ip);
  if (!r) return 255;
  // A non-zero Agree is a refusal and is returned as the verdict.
  if (r->Agree) return r->Agree;
  // 2500 bytes go as packets 0, 1 and 2 of 1024, 1024 and 452 bytes.
  for (size_t off = 0, no = 0; off < data.size(); off += 1024, ++no) {
    // stopAfterPackets = n sends only packets 0 to n-1 and then the end, so 1 leaves the second
    // half of a 2048-byte file unsent.
    if (stopAfterPackets >= 0 && no == static_cast<size_t>(stopAfterPackets)) break;
    TParse_FT_DOWNLOAD_TRANS_S t;
    t.ResID = resID;
    t.PackNo = static_cast<uint16_t>(no);
    t.PackData = data.substr(off, 1024);
    t.PackLen = static_cast<uint16_t>(t.PackData.size());
    auto* tr = fx.Ask<TParse_FT_DOWNLOAD_TRANS_R>(t, ip);
    if (!tr) return 255;
    if (tr->RetCode) return tr->RetCode;
  }
  TParse_FT_DOWNLOAD_END_S e;
  e.ResID = resID;
  auto* er = fx.Ask<TParse_FT_DOWNLOAD_END_R>(e, ip);
  return er ? er->RetCode : 255;
}

std::string Content(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
  return s;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(DevSim, DownloadIsStoredQueriedAndUploadedBack) {
  TSimFixture fx(1, 2);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string data = Content(2500);
  // Unit 1, not 0, so the check below shows the file did not land on the other unit.
  EXPECT_EQ(Download(fx, fx.Unit(1), 1011, "IPMapTable.csv", data), 0);
  // The store keeps each file under the unit's address as "<ResID>_<FileName>".
  EXPECT_EQ(ReadFile(fx.Store + "/" + fx.Unit(1) + "/1011_IPMapTable.csv"), data);
  EXPECT_FALSE(fx.Sim->Resource(fx.Unit(0), 1011));  // stored per unit

  TParse_FT_QUERY_S q;
  q.ResID = 1011;
  auto* qr = fx.Ask<TParse_FT_QUERY_R>(q, fx.Unit(1));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->RetState, 0);
  EXPECT_EQ(qr->MD5str, MD5Raw(data));
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // ResTimeSec is compared with local time, UTC plus tm_gmtoff, allowing 5 seconds of slack.
  EXPECT_NEAR(static_cast<double>(qr->ResTimeSec), static_cast<double>(t + tm.tm_gmtoff), 5.0);
  // 1012 was never downloaded, so the query answers RetState 1.
  q.ResID = 1012;
  qr = fx.Ask<TParse_FT_QUERY_R>(q, fx.Unit(1));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->RetState, 1);

  TParse_FT_UPLOAD_REQ_S u;
  u.ResID = 1011;
  auto* ur = fx.Ask<TParse_FT_UPLOAD_REQ_R>(u, fx.Unit(1));
  ASSERT_NE(ur, nullptr);
  ASSERT_EQ(ur->RetCode, 0);
  EXPECT_EQ(ur->TotalLen, 2500u);
  EXPECT_EQ(ur->FileName, "IPMapTable.csv");
  const uint32_t total = ur->TotalLen;  // ur lives until the next exchange
  const uint16_t packLen = ur->PackLen;
  std::string back;
  // Asks packet after packet until total bytes came back, the last one sized to the remainder:
  // with a PackLen of 1024, 2500 bytes take 1024, 1024 and 452.
  for (uint16_t no = 0; back.size() < total; ++no) {
    TParse_FT_Upload_TRANS_S ut;
    ut.ResID = 1011;
    ut.PackNo = no;
    ut.PackLen = static_cast<uint16_t>(std::min<size_t>(packLen, total - back.size()));
    auto* utr = fx.Ask<TParse_FT_Upload_TRANS_R>(ut, fx.Unit(1));
    ASSERT_NE(utr, nullptr);
    ASSERT_EQ(utr->RetCode, 0);
    back += utr->PackData;
  }
  EXPECT_EQ(back, data);

  // A restarted simulator finds what it stored.
  fx.Sim->Stop();
  // The options carry the store directory, so the new simulator finds the stored file at Start,
  // even with its unit added without stations.
  TDevSimOptions o = fx.Sim->Options();
  TDevSim again(o);
  TDevSimUnitConfig c;
  c.IP = fx.Unit(1);
  again.AddUnit(c);
  ASSERT_TRUE(again.Start());
  auto r = again.Resource(fx.Unit(1), 1011);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->MD5, MD5Raw(data));
  EXPECT_EQ(r->FileName, "IPMapTable.csv");
}

TEST(DevSim, DownloadVerdictsAndRefusalFaults) {
  TSimFixture fx(2, 1);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string ip = fx.Unit(0), data = Content(2048);
  struct Case {
    const char* name;
    TDevSimFaults faults;
    std::string md5;
    int stopAfter;
    int expected;
  };
  TDevSimFaults none, req, pack, end;
  // Each refusal fault names the code the unit answers, so the expected verdicts below are 3, 7
  // and 9.
  req.RefuseRequest = 3;
  pack.RefusePacket = 7;
  // Packet number 1 is the second packet; 2048 bytes make exactly two.
  pack.RefusePacketNo = 1;
  end.RefuseEnd = 9;
  std::vector<Case> cases = {
      {"good", none, "", -1, 0},
      {"wrong digest", none, std::string(16, 'x'), -1, 3},
      {"ended early", none, "", 1, 2},
      {"request refused", req, "", -1, 3},
      {"second packet refused", pack, "", -1, 7},
      {"end refused", end, "", -1, 9},
  };
  for (const auto& c : cases) {
    // SetFaults replaces the unit's faults for each case; none restores normal answers afterwards.
    fx.Sim->SetFaults(ip, c.faults);
    EXPECT_EQ(Download(fx, ip, 1001, "BuildingTable.csv", data, c.md5, c.stopAfter), c.expected) << c.name;
  }
  fx.Sim->SetFaults(ip, none);

  // Packets without a request, out of order, after a cancel.
  TParse_FT_DOWNLOAD_TRANS_S t;
  t.ResID = 1234;
  t.PackData = "abc";
  t.PackLen = 3;
  auto* tr = fx.Ask<TParse_FT_DOWNLOAD_TRANS_R>(t, ip);
  ASSERT_NE(tr, nullptr);
  // With no request for ResID 1234 the packet is answered 1.
  EXPECT_EQ(tr->RetCode, 1);
  TParse_FT_DOWNLOAD_REQ_S rq;
  rq.ResID = 1234;
  rq.TotalLen = 3;
  rq.PackLen = 1024;
  rq.MD5Str = MD5Raw("abc");
  rq.FileName = "x";
  ASSERT_NE(fx.Ask<TParse_FT_DOWNLOAD_REQ_R>(rq, ip), nullptr);
  // After the request, packet 1 arrives while 0 is due, and is answered 4.
  t.PackNo = 1;
  tr = fx.Ask<TParse_FT_DOWNLOAD_TRANS_R>(t, ip);
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->RetCode, 4);
  TParse_FT_DOWNLOAD_CANCEL_S cancel;
  cancel.ResID = 1234;
  auto* cr = fx.Ask<TParse_FT_DOWNLOAD_CANCEL_R>(cancel, ip);
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->RetCode, 0);
  // After the cancel, the end answers 1, the same code as a packet with no transfer.
  TParse_FT_DOWNLOAD_END_S e;
  e.ResID = 1234;
  auto* er = fx.Ask<TParse_FT_DOWNLOAD_END_R>(e, ip);
  ASSERT_NE(er, nullptr);
  EXPECT_EQ(er->RetCode, 1);
}

TEST(DevSim, LostAndLateAnswersAreResentNotExecutedTwice) {
  TSimFixture fx(3, 3, [](TDevSimOptions& o) {
    TDevSimFaults slow;
    slow.AnswerDelayMs = 700;  // longer than the ack time-out: the system resends
    o.Faults["127.22.3.10"] = slow;
    TDevSimFaults lossy;
    lossy.DropPercent = 100;
    o.Faults["127.22.3.11"] = lossy;
    TDevSimFaults absent;
    absent.Absent = true;
    o.Faults["127.22.3.12"] = absent;
  });
  ASSERT_TRUE(fx.Sim->Start());
  const std::string data = Content(900);
  EXPECT_EQ(Download(fx, fx.Unit(0), 2011, "t.csv", data), 0);
  // A 900-byte file is one packet, so request, packet and end are three commands; more than four
  // means resends reached the unit.
  EXPECT_GT(fx.Sim->CommandsReceived(fx.Unit(0)), 4);  // resends arrived ...
  ASSERT_TRUE(fx.Sim->Resource(fx.Unit(0), 2011));   // ... and the packets were taken once
  EXPECT_EQ(fx.Sim->Resource(fx.Unit(0), 2011)->Data, data);

  TParse_FT_QUERY_S q;
  q.ResID = 1;
  // Unit 1 drops every answer and unit 2 is absent; both asks end with no body.
  EXPECT_EQ(fx.Ask<TParse_FT_QUERY_R>(q, fx.Unit(1)), nullptr);
  EXPECT_EQ(fx.Ask<TParse_FT_QUERY_R>(q, fx.Unit(2)), nullptr);
  EXPECT_EQ(fx.Sim->CommandsReceived(fx.Unit(2)), 0);
}

TEST(DevSim, FirmwareSequence) {
  TSimFixture fx(4, 1);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string ip = fx.Unit(0);
  // The ini sits two directories deep and uses CRLF line ends; the version checked later comes
  // from it.
  const std::string image =
      MakeZip({{"pkg/sub/upgrade.ini", "[DEVICE TYPE]\r\nKV-DSIM-UNIT\r\n[FIREWARE VER]\r\nV2.0.1\r\n"},
               {"pkg/image.bin", Content(3000)}});
  ASSERT_EQ(Download(fx, ip, 0, "fw.zip", image), 0);

  TParse_FT_Upgrade_Reboot_S rb;
  rb.FirmSize = static_cast<uint32_t>(image.size());
  rb.PackLen = 1024;
  rb.FirmMD5 = std::string(16, '\0');
  auto* rr = fx.Ask<TParse_FT_Upgrade_Reboot_R>(rb, ip);
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->RetCode, 1);  // not the image it holds
  // The reboot is accepted only with the held image's own digest.
  rb.FirmMD5 = MD5Raw(image);
  rr = fx.Ask<TParse_FT_Upgrade_Reboot_R>(rb, ip);
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->RetCode, 0);

  TParse_FT_Upgrade_CheckVersion_S cv;
  // Asked at once, the unit is still within the fixture's 300 ms install delay.
  auto* vr = fx.Ask<TParse_FT_Upgrade_CheckVersion_R>(cv, ip);
  ASSERT_NE(vr, nullptr);
  EXPECT_EQ(vr->RetCode, 1);  // installing

  // The finished report comes unasked on the resource port; 2000 ms leaves room past the install
  // delay.
  auto report = fx.WaitQueued(2000);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->FromIP, ip);
  auto* fin = report->ParsedAs<TParse_FT_Upgrade_Finished_R>();
  ASSERT_NE(fin, nullptr);
  EXPECT_EQ(fin->RetCode, 0);

  vr = fx.Ask<TParse_FT_Upgrade_CheckVersion_R>(cv, ip);
  ASSERT_NE(vr, nullptr);
  EXPECT_EQ(vr->RetCode, 0);
  EXPECT_EQ(vr->Version, "V2.0.1");
  // Length and digest are those of the whole zip, not of the ini or the image inside it.
  EXPECT_EQ(vr->Length, image.size());
  EXPECT_EQ(vr->MD5Str, MD5Raw(image));
}

TEST(DevSim, FirmwareFaultsReportWrongValuesOrNoFinish) {
  TSimFixture fx(5, 1);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string ip = fx.Unit(0);
  // LF line ends parse here as well; the version V3 is what the checks below expect.
  const std::string image = MakeZip({{"upgrade.ini", "[DEVICE TYPE]\nT\n[FIREWARE VER]\nV3\n"}});
  struct Case {
    const char* name;
    std::function<void(TDevSimFaults&)> set;
    std::function<void(const TParse_FT_Upgrade_CheckVersion_R&)> check;
    bool report;
  };
  std::vector<Case> cases = {
      {"wrong version", [](auto& f) { f.WrongVersion = true; }, [](auto& r) { EXPECT_NE(r.Version, "V3"); }, true},
      {"wrong length", [](auto& f) { f.WrongLength = true; },
       [&](auto& r) { EXPECT_EQ(r.Length, image.size() + 1); }, true},
      {"wrong digest", [](auto& f) { f.WrongMD5 = true; }, [&](auto& r) { EXPECT_NE(r.MD5Str, MD5Raw(image)); }, true},
      {"no finished report", [](auto& f) { f.NoFinishedReport = true; }, [](auto& r) { EXPECT_EQ(r.Version, "V3"); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDevSimFaults f;
    // A 100 ms install delay stays well inside WaitQueued's 600 ms, so a missing report comes from
    // the fault, not from slowness.
    f.InstallDelayMs = 100;
    c.set(f);
    fx.Sim->SetFaults(ip, f);
    // Each case downloads and installs the image again, with only that case's fault set.
    ASSERT_EQ(Download(fx, ip, 0, "fw.zip", image), 0);
    TParse_FT_Upgrade_Reboot_S rb;
    rb.FirmSize = static_cast<uint32_t>(image.size());
    rb.FirmMD5 = MD5Raw(image);
    auto* rr = fx.Ask<TParse_FT_Upgrade_Reboot_R>(rb, ip);
    ASSERT_TRUE(rr && rr->RetCode == 0);
    auto report = fx.WaitQueued(600);
    EXPECT_EQ(report != nullptr, c.report);
    TParse_FT_Upgrade_CheckVersion_S cv;
    auto* vr = fx.Ask<TParse_FT_Upgrade_CheckVersion_R>(cv, ip);
    ASSERT_NE(vr, nullptr);
    EXPECT_EQ(vr->RetCode, 0);
    c.check(*vr);
  }
}

TEST(DevSim, PropertiesAndOnlineChecksPerDeviceAddress) {
  TSimFixture fx(6, 2, [](TDevSimOptions& o) { o.DevTypes["127.22.6.11"] = "MY-UNIT"; });
  ASSERT_TRUE(fx.Sim->Start());
  auto readType = [&](const std::string& ip, uint16_t addr) -> std::string {
    TParse_ReadProperty_S r;
    r.DeviceAddr = addr;
    r.PropertyID = 2;
    r.Len = 18;
    // A 300 ms time-out keeps the ask at an empty address short.
    auto* rr = fx.Ask<TParse_ReadProperty_R>(r, ip, true, 300);
    if (!rr) return "<no return>";
    // Each reply is the 18 bytes asked for, longer than the types, so it goes through TrimCtl
    // before comparing.
    EXPECT_EQ(rr->PropData.size(), 18u);
    return TrimCtl(rr->PropData);
  };
  EXPECT_EQ(readType(fx.Unit(0), 0xFFFF), TDevSim::DefaultUnitDevType(3));
  EXPECT_EQ(readType(fx.Unit(1), 0xFFFF), "MY-UNIT");
  EXPECT_EQ(readType(fx.Unit(0), 320), "KV-DS");
  EXPECT_EQ(readType(fx.Unit(0), 5), "KV-IM");
  EXPECT_EQ(readType(fx.Unit(0), 6), "<no return>");  // nobody at that address

  TParse_WriteProperty_S w;
  w.DeviceAddr = 320;
  w.PropertyID = 7;
  // Writing 4 bytes at StartPos 2 leaves bytes 0 and 1 zero and puts the data at bytes 2 to 5.
  w.StartPos = 2;
  w.PropData = std::string("\x01\x02\x03\x04", 4);
  w.Len = 4;
  auto* wr = fx.Ask<TParse_WriteProperty_R>(w, fx.Unit(0));
  ASSERT_NE(wr, nullptr);
  EXPECT_EQ(wr->ReturnCode, 0);
  EXPECT_EQ(fx.Sim->PropertyValue(fx.Unit(0), 320, 7), std::string("\0\0\x01\x02\x03\x04", 6));
  TParse_ReadProperty_S r;
  r.DeviceAddr = 320;
  r.PropertyID = 7;
  r.StartPos = 1;
  // StartPos 1 and Len 3 return bytes 1 to 3: zero, 01, 02.
  r.Len = 3;
  auto* rr = fx.Ask<TParse_ReadProperty_R>(r, fx.Unit(0));
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->PropData, std::string("\0\x01\x02", 3));

  // The unit answers online for address 0, 0xFFFF and its stations at 320 and 5, and offline for
  // 321 and 6, where it has none.
  struct Case {
    uint16_t addr;
    bool online;
  } cases[] = {{0, true}, {0xFFFF, true}, {320, true}, {5, true}, {321, false}, {6, false}};
  for (const auto& c : cases) {
    TParse_CheckOnline_S o;
    o.IP = fx.Unit(0);
    o.DeviceAddr = c.addr;
    // false sends over the online port rather than the resource port.
    auto* orr = fx.Ask<TParse_CheckOnline_R>(o, fx.Unit(0), false);
    ASSERT_NE(orr, nullptr) << c.addr;
    EXPECT_EQ(orr->Online, c.online) << c.addr;
    EXPECT_EQ(orr->DeviceAddr, c.addr);
    EXPECT_EQ(orr->IP, fx.Unit(0));
  }
}

TEST(DevSim, PropertyDefaultsHookSetsTypesAndValues) {
  TSimFixture fx(7, 0);
  fx.Sim->SetPropertyDefaults([](const std::string& cls, const std::string&) {
    std::map<uint16_t, TPropertyDefault> m;
    // The hook is asked per class; only the IPG class gets a type, while every class gets property
    // 10 of three 2-byte elements.
    if (cls == "IPG") m[2] = {"LIB-IPG", 1};
    m[10] = {std::string("\x00\x01\x00\x02\x00\x03", 6), 2};
    return m;
  });
  TDevSimUnitConfig c;
  c.IP = fx.Unit(0);
  c.IPNodeType = 2;
  c.Stations = {{320, "CS", ""}};
  ASSERT_TRUE(fx.Sim->AddUnit(c));
  ASSERT_TRUE(fx.Sim->Start());
  EXPECT_EQ(TrimCtl(fx.Sim->PropertyValue(fx.Unit(0), 0xFFFF, 2)), "LIB-IPG");
  // The hook gives no type for this station, so station 320 keeps the simulator's own "KV-CS".
  EXPECT_EQ(TrimCtl(fx.Sim->PropertyValue(fx.Unit(0), 320, 2)), "KV-CS");
  TParse_ReadProperty_S r;
  r.DeviceAddr = 0xFFFF;
  r.PropertyID = 10;
  r.StartPos = 1;
  r.Len = 2;  // elements of 2 bytes
  auto* rr = fx.Ask<TParse_ReadProperty_R>(r, fx.Unit(0));
  ASSERT_NE(rr, nullptr);
  // StartPos and Len count 2-byte elements: StartPos 1, Len 2 skips bytes 0 and 1 and returns
  // bytes 2 to 5.
  EXPECT_EQ(rr->PropData, std::string("\x00\x02\x00\x03", 4));
}

TEST(DevSim, UnitsAreLoopbackOnlyUnlessAllowed) {
  TDevSim sim;
  std::string why;
  TDevSimUnitConfig c;
  c.IP = "10.1.2.3";
  EXPECT_FALSE(sim.AddUnit(c, &why));
  EXPECT_NE(why.find("127.0.0.0/8"), std::string::npos);
  c.IP = "127.22.8.1";
  EXPECT_TRUE(sim.AddUnit(c));
  EXPECT_FALSE(sim.AddUnit(c, &why));  // twice
  c.IP = "not.an.ip";
  EXPECT_FALSE(sim.AddUnit(c));
  TDevSimOptions o;
  o.AllowNonLoopback = true;
  TDevSim ns(o);
  c.IP = "10.1.2.3";
  EXPECT_TRUE(ns.AddUnit(c));  // never started here: only inside a namespace a test made
}

TEST(DevSim, BadFramesGetErrorReplies) {
  TSimFixture fx(9, 1);
  ASSERT_TRUE(fx.Sim->Start());
  TUdpSocket s;
  ASSERT_TRUE(s.Open(fx.Addr(2), 0));
  std::string frame = BuildFrame(0xF1, fx.Unit(0), 0x31, 0x05, 0x4242, std::string("\x01\x00\x01", 3));
  // Adding one to the last byte spoils the frame so the unit cannot accept it.
  frame.back() = static_cast<char>(frame.back() + 1);
  TUdpSocket listen;
  ASSERT_TRUE(listen.Open(fx.Addr(2), fx.ResPort));  // the unit answers at the sender's address, same port
  ASSERT_TRUE(s.SendTo(frame, fx.Unit(0), fx.ResPort));
  std::string got, from;
  ASSERT_EQ(listen.Receive(got, from, 1000), TRecvResult::Data);
  ASSERT_TRUE(CheckCmd(got));
  // The reply passes CheckCmd and keeps the spoilt frame's command ID 0x4242.
  EXPECT_EQ(SplitFrame(got).CmdCode, 0xB7);
  EXPECT_EQ(SplitFrame(got).CmdID, 0x4242);
  EXPECT_EQ(from, fx.Unit(0));
}

TEST(FirmwarePackage, UpgradeIniRules) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    std::string type, version;
  } cases[] = {
      {"both", "[DEVICE TYPE]\nA\n[FIREWARE VER]\nV1\n", true, "A", "V1"},
      {"last wins", "[DEVICE TYPE]\nA\n[DEVICE TYPE]\nB\n[FIREWARE VER]\nV1", true, "B", "V1"},
      {"misspelt header", "[DEVICE TYPE]\nA\n[FIRMWARE VER]\nV1\n", false, "A", ""},
      {"header on the last line", "[DEVICE TYPE]\nA\n[FIREWARE VER]", false, "A", ""},
      {"no trimming", "[DEVICE TYPE] \nA\n[FIREWARE VER]\n V1\n", false, "", " V1"},
  };
  // "no trimming" shows a header with a trailing space is no header and a value keeps its leading
  // space; in these cases Valid holds just where both a type and a version were found.
  for (const auto& c : cases) {
    TFirmwareInfo i = ParseUpgradeIni(c.text);
    EXPECT_EQ(i.Valid, c.valid) << c.name;
    EXPECT_EQ(i.DevType, c.type) << c.name;
    EXPECT_EQ(i.Version, c.version) << c.name;
  }
  // Input that is not a zip reads as invalid, and an upgrade.ini three directories deep is still
  // found.
  EXPECT_FALSE(ReadFirmwareInfo("not a zip").Valid);
  EXPECT_TRUE(ReadFirmwareInfo(MakeZip({{"a/b/c/upgrade.ini", "[DEVICE TYPE]\nX\n[FIREWARE VER]\nY\n"}})).Valid);
}
