#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <thread>

#include "NetTestUtil.h"
#include "net/Bytes.h"
#include "net/FileParse.h"
#include "net/FileTransceiver.h"
#include "net/Md5.h"
#include "net/NetRuntime.h"

// Each test has its own addresses 127.42.<n>.x and its own port, so ctest -j can run them together.
namespace {

bool IsAck(const std::string& f) { return CheckCmd(f) && SplitFrame(f).CmdCode == 0xB5; }

// A file device that acknowledges every command and answers it with the body
// its script gives for (code, sub-code); an empty answer sends no return.
struct TFileNet {
  using TScript = std::function<std::string(const TFrameFields&)>;
  TFileNet(int n, TScript script, std::string log = "")
      : Sys("127.42." + std::to_string(n) + ".1"), Dev("127.42." + std::to_string(n) + ".2"),
        Port(static_cast<uint16_t>(12000 + n)), Rt({Sys, std::move(log), ""}), Ft(Port, Port),
        Device(Dev, Port, [this, script](TFakeDevice& d, const std::string& f, const std::string& from) {
          if (f.size() < 13 || IsAck(f)) return;  // data packets exceed 255 bytes: no strict length check
          TFrameFields fields = SplitFrame(f);
          {
            std::lock_guard<std::mutex> l(Mutex);
            Commands.push_back(fields);
            if (static_cast<int>(Commands.size()) <= Unanswered) return;  // lost on the way
          }
          d.Send(TFakeDevice::Ack(f, from), from, Port);
          std::string body = script(fields);
          if (!body.empty()) d.Send(TFakeDevice::Return(f, from, body), from, Port);
        }) {}

  std::vector<TFrameFields> Sent() {
    std::lock_guard<std::mutex> l(Mutex);
    return Commands;
  }
  // Forgets what was sent; the next `unanswered` frames get no answer at all.
  void Restart(int unanswered) {
    std::lock_guard<std::mutex> l(Mutex);
    Commands.clear();
    Unanswered = unanswered;
  }

  std::string Sys, Dev;
  uint16_t Port;
  TNetRuntime Rt;
  TFileTransceiver Ft;
  std::mutex Mutex;
  std::vector<TFrameFields> Commands;
  int Unanswered = 0;
  TFakeDevice Device;
};

std::string RetBody(uint16_t resID, uint8_t code) {
  std::string b;
  PutU16(b, resID);
  PutU8(b, code);
  return b;
}

std::string ReqRetBody(uint16_t resID, uint8_t agree) {
  std::string b = RetBody(resID, agree);
  PutU16(b, 1024);
  return b;
}

}  // namespace

TEST(FileTransceiver, DownloadsA2048ByteFileAsTwoPacketsAndLogsEachStep) {
  const std::string log = TempPath("ft_download.txt");
  TFileNet n(1, [](const TFrameFields& f) {
    uint16_t res = static_cast<uint16_t>(static_cast<uint8_t>(f.Body[0]) << 8 | static_cast<uint8_t>(f.Body[1]));
    return f.SubCode == 0x01 ? ReqRetBody(res, 0) : RetBody(res, 0);
  }, log);
  ASSERT_TRUE(n.Ft.Open());
  const std::string content(2048, 'x');
  const std::string md5 = MD5Raw(content);
  EXPECT_EQ(n.Ft.Download_Req(n.Dev, 1002, 2048, 1024, md5, "IPMapTable.csv"), 0);
  EXPECT_EQ(n.Ft.Download_Trans(n.Dev, 1002, 0, 1024, content.substr(0, 1024)), 0);
  EXPECT_EQ(n.Ft.Download_Trans(n.Dev, 1002, 1, 1024, content.substr(1024)), 0);
  EXPECT_EQ(n.Ft.Download_End(n.Dev, 1002), 0);

  auto sent = n.Sent();
  ASSERT_EQ(sent.size(), 4u);
  // Request body: ResID, length, packet length, 16 digest bytes, the bare name (38 bytes here).
  TParse_FT_DOWNLOAD_REQ_S req;
  req.CmdData = sent[0].Body;
  req.DoParse();
  EXPECT_EQ(sent[0].Body.size(), 38u);
  EXPECT_EQ(req.ResID, 1002);
  EXPECT_EQ(req.TotalLen, 2048u);
  EXPECT_EQ(req.PackLen, 1024);
  EXPECT_EQ(req.MD5Str, md5);
  EXPECT_EQ(req.FileName, "IPMapTable.csv");
  for (int i = 1; i <= 2; ++i) {
    TParse_FT_DOWNLOAD_TRANS_S p;
    p.CmdData = sent[i].Body;
    p.DoParse();
    EXPECT_EQ(sent[i].SubCode, 0x02);
    EXPECT_EQ(p.PackNo, i - 1);
    EXPECT_EQ(p.PackLen, 1024);
    EXPECT_EQ(p.PackData, std::string(1024, 'x'));
  }
  EXPECT_EQ(sent[3].SubCode, 0x03);
  // Every command took a fresh ID.
  EXPECT_NE(sent[0].CmdID, sent[1].CmdID);
  EXPECT_NE(sent[1].CmdID, sent[2].CmdID);

  n.Rt.Log().Flush();
  const std::string text = ReadWholeFile(log);
  for (const char* line : {" upgrade req return:0\r\n", " upgrade trans return:0\r\n", " upgrade end return:0\r\n"})
    EXPECT_NE(text.find("  " + n.Dev + line), std::string::npos) << line;
}

TEST(FileTransceiver, ResultCodesAndTheirLogLines) {
  const std::string log = TempPath("ft_codes.txt");
  std::atomic<int> mode{0};
  TFileNet n(2, [&](const TFrameFields& f) -> std::string {
    switch (mode.load()) {
      case 0: return ReqRetBody(7, 3);          // refusal with the device's code
      case 1: return std::string("\x00\x07", 2);  // return too short to carry a code
      default: return RetBody(7, 9);
    }
    (void)f;
  }, log);
  EXPECT_EQ(n.Ft.Download_Req(n.Dev, 7, 10, 1024, std::string(16, '\0'), "a.csv"), 3);
  mode = 1;
  EXPECT_EQ(n.Ft.Download_Trans(n.Dev, 7, 0, 3, "abc"), 254);
  mode = 2;
  EXPECT_EQ(n.Ft.Download_End(n.Dev, 7), 9);
  EXPECT_FALSE(n.Ft.Download_Cancel(n.Dev, 7));  // a cancel return with a non-zero code

  // Nobody at this address: three unanswered attempts (one round).
  const std::string nobody = "127.42.2.9";
  n.Ft.StepRounds = 1;
  EXPECT_EQ(n.Ft.Download_End(nobody, 7), 255);

  n.Rt.Log().Flush();
  const std::string text = ReadWholeFile(log);
  EXPECT_NE(text.find("  " + n.Dev + " upgrade req return:3\r\n"), std::string::npos);
  EXPECT_NE(text.find("  " + n.Dev + " upgrade trans no reply\r\n"), std::string::npos);
  EXPECT_NE(text.find("  " + n.Dev + " upgrade end return:9\r\n"), std::string::npos);
  EXPECT_NE(text.find("  " + nobody + " upgrade end send fail\r\n"), std::string::npos);
}

// A packet or end step whose three sends all go unanswered is sent again, the
// same frame under the same ID, in up to StepRounds rounds; a request gets one
// round. In a worker the rounds start once its unit has lost something, and a
// stop ends them.
TEST(FileTransceiver, UnansweredStepsAreSentAgainUnderTheirIDInRounds) {
  enum TScope { kNone, kWorker, kStopping };
  struct TCase {
    const char* Step;
    int Rounds, Unanswered;
    TScope Scope;
    uint8_t Result;
    size_t Sends;
  } cases[] = {
      {"trans", 3, 3, kNone, 0, 4},    // answered in the second round
      {"trans", 3, 9, kNone, 255, 9},  // every round unanswered
      {"trans", 1, 3, kNone, 255, 3},
      {"end", 3, 6, kNone, 0, 7},
      {"req", 3, 3, kNone, 255, 3},
      {"trans", 3, 3, kWorker, 255, 3},  // nothing lost before in this worker: one round
      {"trans", 3, 3, kWorker, 0, 4},    // the unanswered step before counts as loss
      {"end", 3, 3, kStopping, 255, 3},
  };
  TFileNet n(7, [](const TFrameFields& f) { return f.SubCode == 0x01 ? ReqRetBody(9, 0) : RetBody(9, 0); });
  n.Ft.ReplyTimeOut = 100;
  std::atomic<bool> running{false}, stopping{true};
  TFileTransceiver::TWorkerScope worker(&running);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Step) + " unanswered " + std::to_string(c.Unanswered));
    n.Restart(c.Unanswered);
    n.Ft.StepRounds = c.Rounds;
    // The innermost scope is the thread's worker; kNone runs on a thread without one.
    std::optional<TFileTransceiver::TWorkerScope> stopped;
    if (c.Scope == kStopping) {
      stopped.emplace(&stopping);
      stopped->LossSeen = true;
    }
    const std::string step = c.Step;
    auto run = [&] {
      return step == "trans" ? n.Ft.Download_Trans(n.Dev, 9, 0, 3, "abc")
             : step == "end" ? n.Ft.Download_End(n.Dev, 9)
                             : n.Ft.Download_Req(n.Dev, 9, 3, 1024, std::string(16, '\0'), "a.csv");
    };
    uint8_t r = 0;
    if (c.Scope == kNone)
      std::thread([&] { r = run(); }).join();
    else
      r = run();
    EXPECT_EQ(r, c.Result);
    const auto sent = n.Sent();
    ASSERT_EQ(sent.size(), c.Sends);
    for (const TFrameFields& f : sent) {
      EXPECT_EQ(f.CmdID, sent[0].CmdID);
      EXPECT_EQ(f.Body, sent[0].Body);
    }
  }
}

TEST(FileTransceiver, QueryGivesDigestAndTimeOnlyWhenTheDeviceHoldsTheResource) {
  std::atomic<uint8_t> state{0};
  TFileNet n(3, [&](const TFrameFields&) {
    TParse_FT_QUERY_R r;
    r.ResID = 1001;
    r.RetState = state;
    r.MD5str = std::string(16, '\x5A');
    r.ResTimeSec = 86400;  // 1970-01-02 00:00
    r.DoPacking();
    return r.CmdData;
  });
  std::string md5 = "unchanged";
  double time = -1;
  state = 1;
  EXPECT_EQ(n.Ft.QueryRes(n.Dev, 1001, md5, time), 1);
  EXPECT_EQ(md5, "unchanged");
  EXPECT_EQ(time, -1);
  state = 0;
  EXPECT_EQ(n.Ft.QueryRes(n.Dev, 1001, md5, time), 0);
  EXPECT_EQ(md5, std::string(16, '\x5A'));
  EXPECT_DOUBLE_EQ(time, 25570.0);
  auto sent = n.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].CmdCode, 0x31);
  EXPECT_EQ(sent[1].SubCode, 0x05);
  EXPECT_EQ(sent[1].Body, std::string("\x01\x03\xE9", 3));
}

TEST(FileTransceiver, UpgradeRebootAndVersionCheck) {
  std::atomic<int> mode{0};
  TFileNet n(4, [&](const TFrameFields& f) -> std::string {
    if (f.SubCode == 0x11) return RetBody(0, mode == 0 ? 0 : 4);
    TParse_FT_Upgrade_CheckVersion_R r;
    r.RetCode = 0;
    r.Version = "V2.01";
    r.Length = 3000;
    r.MD5Str = std::string(16, '\x11');
    r.DoPacking();
    if (mode == 2) r.CmdData.resize(30);  // too short for version, length and digest
    return r.CmdData;
  });
  const std::string md5(16, '\x22');
  EXPECT_TRUE(n.Ft.Upgrade_Reboot(n.Dev, 0, 3000, 1024, md5));
  TParse_FT_Upgrade_Reboot_S sent;
  sent.CmdData = n.Sent()[0].Body;
  sent.DoParse();
  EXPECT_EQ(sent.FirmSize, 3000u);
  EXPECT_EQ(sent.FirmMD5, md5);

  uint8_t code = 99;
  std::string version, digest;
  uint32_t length = 0;
  ASSERT_TRUE(n.Ft.Upgrade_Check(n.Dev, 0, code, version, length, digest));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(version, "V2.01");
  EXPECT_EQ(length, 3000u);
  EXPECT_EQ(digest, std::string(16, '\x11'));

  mode = 1;
  EXPECT_FALSE(n.Ft.Upgrade_Reboot(n.Dev, 0, 3000, 1024, md5));
  mode = 2;
  EXPECT_FALSE(n.Ft.Upgrade_Check(n.Dev, 0, code, version, length, digest));
}

TEST(FileTransceiver, UpgradeReportsAreKeptPerAddressOldestFirst) {
  TFileNet n(5, [](const TFrameFields&) { return std::string(); });
  ASSERT_TRUE(n.Ft.Open());
  // Unasked frames reach the system's port from two devices: two reports from
  // one, one from the other, and a stray command that is dropped.
  TFakeDevice other("127.42.5.3", n.Port, nullptr);
  auto report = [&](TFakeDevice& from, uint16_t id, uint8_t code) {
    from.Send(BuildFrame(0xF1, n.Sys, 0x30, 0x13, id, RetBody(0, code)), n.Sys, n.Port);
  };
  report(n.Device, 11, 0);
  report(other, 12, 5);
  n.Device.Send(BuildFrame(0xF1, n.Sys, 0x11, 0x81, 13, "x"), n.Sys, n.Port);
  report(n.Device, 14, 7);
  ASSERT_TRUE(other.WaitReceived(1));     // the system's ack
  ASSERT_TRUE(n.Device.WaitReceived(3));  // three acks

  EXPECT_EQ(n.Ft.GetUpgradeResult(n.Dev), 0);
  EXPECT_EQ(n.Ft.GetUpgradeResult(n.Dev), 7);
  EXPECT_EQ(n.Ft.GetUpgradeResult(n.Dev), -1);
  EXPECT_EQ(n.Ft.GetUpgradeResult("127.42.5.3"), 5);
  EXPECT_EQ(n.Ft.GetUpgradeResult("127.42.5.3"), -1);
  EXPECT_EQ(UDPCmdTransferManager().GetTransfer(n.Port)->PickCmd(), nullptr);  // the queue was drained
}

TEST(FileTransceiver, UnboundPortFailsEveryOperationAtOnce) {
  TNetRuntime rt({"127.42.6.1", "", ""});
  TUdpSocket taken;
  ASSERT_TRUE(taken.Open("127.42.6.1", 12006));
  TFileTransceiver ft(12006, 12006);
  EXPECT_FALSE(ft.Open());
  std::string md5;
  double t = 0;
  EXPECT_EQ(ft.Download_Req("127.42.6.2", 1, 0, 1024, md5, "x"), 255);
  EXPECT_EQ(ft.QueryRes("127.42.6.2", 1, md5, t), 255);
  EXPECT_EQ(ft.GetUpgradeResult("127.42.6.2"), -1);
}
