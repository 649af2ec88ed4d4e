/*
 * Checks the parameter and device-online transceivers, and the handle-based exchange wrapper,
 * against a scripted fake device on loopback. Each test builds a TRig that starts a runtime on its
 * own system address and both transceivers on one port. It then sends a command, polls its check
 * method until a final TCmdReturnStatus, and compares the sent body bytes and the decoded result.
 * Device replies are built by packing the parse types' return records, and values shared with the
 * device thread go through a locked holder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "NetTestUtil.h"
#include "library/ParamTransceiverExchange.h"
#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/DeviceTransceiver.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"

// Addresses 127.31.<n>.x (n from 20) and port 13200 + n per test.
namespace {

struct TRig {
  explicit TRig(int n)
      : Sys("127.31." + std::to_string(n) + ".1"), Dev("127.31." + std::to_string(n) + ".2"),
        Port(static_cast<uint16_t>(13200 + n)), Rt({Sys, "", ""}), Param(Port, Port), Online(Port, Port) {
    // The 400 ms return time-out bounds how long a silent device keeps a poll waiting, well inside
    // PollUntilFinal's 4 s.
    Param.ReturnTimeOut = 400;
    Online.ReturnTimeOut = 400;
  }
  std::string Sys, Dev;
  uint16_t Port;
  // Declared before the transceivers, so it is constructed before them and destroyed after them.
  TNetRuntime Rt;
  TParamTransceiver Param;
  TDeviceTransceiver Online;

  // A device that acks each command and answers with body(frame), or only acks when it gives none.
  std::unique_ptr<TFakeDevice> Device(std::function<std::optional<std::string>(const TFrameFields&)> body) {
    return std::make_unique<TFakeDevice>(Dev, Port, [this, body](TFakeDevice& d, const std::string& f,
                                                                 const std::string& from) {
      // Skips invalid frames and the system's acks (command code 0xB5), so only commands are
      // answered.
      if (!CheckCmd(f) || SplitFrame(f).CmdCode == 0xB5) return;
      d.Send(TFakeDevice::Ack(f, from), from, Port);
      // The ack always goes out before any return.
      if (auto b = body(SplitFrame(f))) d.Send(TFakeDevice::Return(f, from, *b), from, Port);
    });
  }
};

// Packs a property-read return with the given return code and data, and yields only the body bytes
// for TFakeDevice::Return.
std::string ReadReturn(uint8_t code, const std::string& data) {
  TParse_ReadProperty_R r;
  r.ReturnCode = code;
  r.PropData = data;
  r.DoPacking();
  return r.CmdData;
}

std::string WriteReturn(uint8_t code) {
  TParse_WriteProperty_R r;
  r.ReturnCode = code;
  r.DoPacking();
  return r.CmdData;
}

std::string OnlineReturn(uint8_t status) {
  TParse_CheckOnline_R r;
  r.IP = "127.0.0.1";
  r.Status = status;
  r.DoPacking();
  return r.CmdData;
}

// A value the test changes between exchanges while the device thread reads it.
class TShared {
public:
  explicit TShared(std::string v = "") : FValue(std::move(v)) {}
  void Set(std::string v) {
    std::lock_guard<std::mutex> l(FLock);
    FValue = std::move(v);
  }
  // Returns a copy taken under the lock, so the device thread never reads a string while the test
  // assigns it.
  std::string Get() const {
    std::lock_guard<std::mutex> l(FLock);
    return FValue;
  }

private:
  mutable std::mutex FLock;
  std::string FValue;
};

// Polls like a window's timer until a final status (bounded).
template <class F>
TCmdReturnStatus PollUntilFinal(F check) {
  // At most 400 polls 10 ms apart, about 4 s; crsNone means no final status came in that time.
  for (int i = 0; i < 400; ++i) {
    TCmdReturnStatus s = check();
    if (s != crsNone) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return crsNone;
}

}  // namespace

TEST(ParamTransceiver, WriteSendsTheByteLengthAndReportsTheDeviceVerdict) {
  TRig r(20);
  std::atomic<uint8_t> verdict{0};
  // The device reads the verdict at each return, so the loop can switch it between exchanges.
  auto dev = r.Device([&](const TFrameFields&) { return WriteReturn(verdict); });
  ASSERT_TRUE(dev->Ok());
  for (uint8_t code : {0, 9}) {
    verdict = code;
    std::unique_ptr<TUDPCmd> cmd;
    ASSERT_TRUE(r.Param.PropertyValueWrite(r.Dev, 320, 7, 2, std::string("\x01\x02\x03\x04", 4), cmd));
    ASSERT_TRUE(cmd);
    // Traced: the leading 02 matches the write sub code, 0140 is address 320, 0007 property 7, 04
    // the value's byte length, 02 the start position, then the four value bytes.
    EXPECT_EQ(HexUpper(cmd->CmdData), "0201400007040201020304");
    // Return code 0 maps to crsExecSucc; any other code, here 9, maps to crsExecError.
    EXPECT_EQ(PollUntilFinal([&] { return r.Param.CheckPropertyWriteRet(*cmd, 7, 4, 2); }),
              code == 0 ? crsExecSucc : crsExecError);
  }
  auto got = dev->Received();
  ASSERT_FALSE(got.empty());
  TFrameFields f = SplitFrame(got[0]);
  EXPECT_EQ(f.CmdCode, 0x11);
  EXPECT_EQ(f.SubCode, 0x02);
  EXPECT_EQ(f.TransCode, 0xF1);
  // A value longer than the one-byte length field is refused rather than mis-announced.
  std::unique_ptr<TUDPCmd> big;
  EXPECT_FALSE(r.Param.PropertyValueWrite(r.Dev, 1, 7, 0, std::string(256, 'x'), big));
  EXPECT_FALSE(big);
}

TEST(ParamTransceiver, ReadGivesDataOnlyOnSuccess) {
  TRig r(21);
  std::atomic<uint8_t> code{0};
  auto dev = r.Device([&](const TFrameFields&) { return ReadReturn(code, "\x05\x06"); });
  ASSERT_TRUE(dev->Ok());
  std::string data = "unchanged";
  std::unique_ptr<TUDPCmd> cmd;
  code = 5;
  ASSERT_TRUE(r.Param.PropertyValueRead(r.Dev, 0xFFFF, 40, 2, 0, cmd));
  // 01 matches the read sub code, FFFF is the address, 0028 property 40, 02 the length and 00 the
  // start position.
  EXPECT_EQ(HexUpper(cmd->CmdData), "01FFFF00280200");
  EXPECT_EQ(PollUntilFinal([&] { return r.Param.CheckPropertyReadRet(*cmd, 40, 2, 0, data); }), crsExecError);
  // A failed read leaves the caller's buffer as it was.
  EXPECT_EQ(data, "unchanged");
  code = 0;
  ASSERT_TRUE(r.Param.PropertyValueRead(r.Dev, 0xFFFF, 40, 2, 0, cmd));
  EXPECT_EQ(PollUntilFinal([&] { return r.Param.CheckPropertyReadRet(*cmd, 40, 2, 0, data); }), crsExecSucc);
  EXPECT_EQ(data, "\x05\x06");
}

TEST(ParamTransceiver, DeviceTypeIsTrimmedAndPresenceIgnoresTheCode) {
  TRig r(22);
  // 18 bytes of property 2 padded with blanks and NULs; GetDevType trims both ends.
  TShared reply(ReadReturn(0, std::string("  GU-100 \0\0\0\0\0\0\0\0\0", 18)));
  auto dev = r.Device([&](const TFrameFields& f) {
    TParse_ReadProperty_S q;
    q.CmdData = f.Body;
    q.DoParse();
    // GetDevType asks for property 2, 18 bytes from position 0.
    EXPECT_EQ(q.PropertyID, 2);
    EXPECT_EQ(q.Len, 18);
    EXPECT_EQ(q.StartPos, 0);
    return std::optional<std::string>(reply.Get());
  });
  ASSERT_TRUE(dev->Ok());
  EXPECT_EQ(r.Param.GetDevType(r.Dev, 0xFFFF), "GU-100");
  reply.Set(ReadReturn(3, ""));
  EXPECT_TRUE(r.Param.CheckDevOnline(r.Dev, 320));  // a refusal is still an answer
  // The same refusal gives no device type, so the type is taken only from a read with code 0.
  EXPECT_EQ(r.Param.GetDevType(r.Dev, 320), "");
}

TEST(ParamTransceiver, SilentAndAbsentDevicesGiveTheirStatusesOnce) {
  TRig r(23);
  auto dev = r.Device([](const TFrameFields&) { return std::nullopt; });  // acks, never answers
  ASSERT_TRUE(dev->Ok());
  std::string data;
  std::unique_ptr<TUDPCmd> cmd;
  ASSERT_TRUE(r.Param.PropertyValueRead(r.Dev, 1, 2, 18, 0, cmd));
  // The device acks but never answers, so the poll ends with crsTimeout after the 400 ms return
  // time-out.
  EXPECT_EQ(PollUntilFinal([&] { return r.Param.CheckPropertyReadRet(*cmd, 2, 18, 0, data); }), crsTimeout);
  // The exchange has ended: asking again gives nothing more.
  EXPECT_EQ(r.Param.CheckPropertyReadRet(*cmd, 2, 18, 0, data), crsNone);

  // Nothing listens at this address, so the exchange ends with a send error rather than a
  // time-out.
  const std::string absent = "127.31.23.9";
  ASSERT_TRUE(r.Param.PropertyValueRead(absent, 1, 2, 18, 0, cmd));
  EXPECT_EQ(PollUntilFinal([&] { return r.Param.CheckPropertyReadRet(*cmd, 2, 18, 0, data); }), crsSendError);
  EXPECT_FALSE(r.Param.CheckDevOnline(absent, 1));
}

TEST(DeviceTransceiver, OnlineCheckReportsTheDeviceStatus) {
  TRig r(24);
  TShared answer;
  auto dev = r.Device([&](const TFrameFields& f) {
    // The body carries the device's four address bytes, then 01 40 00, in which 320 appears as
    // 0x0140.
    EXPECT_EQ(HexUpper(f.Body), HexUpper(IPToBytes(r.Dev)) + "014000");
    return std::optional<std::string>(answer.Get());
  });
  ASSERT_TRUE(dev->Ok());
  // A status 0 answer means online and a status 1 answer offline; a body cut to 6 bytes does not
  // parse and counts as a refusal.
  struct TCase {
    std::string Body;
    TCmdReturnStatus Status;
    bool Online;
  } cases[] = {
      {OnlineReturn(0), crsExecSucc, true},
      {OnlineReturn(1), crsExecSucc, false},
      {OnlineReturn(0).substr(0, 6), crsExecError, false},  // malformed: a refusal
  };
  for (const auto& c : cases) {
    answer.Set(c.Body);
    std::unique_ptr<TUDPCmd> cmd;
    ASSERT_TRUE(r.Online.ASynCheckDevOnline(r.Dev, 320, cmd));
    // Starts at the opposite of the expected value, so a success case proves that CheckOnlineRet
    // wrote it.
    bool online = !c.Online;
    EXPECT_EQ(PollUntilFinal([&] { return r.Online.CheckOnlineRet(*cmd, online); }), c.Status);
    if (c.Status == crsExecSucc) {
      EXPECT_EQ(online, c.Online);
    }
  }
}

TEST(ParamTransceiver, TakenPortFailsEveryStartAndProgramInstanceBelongsToTheRuntime) {
  TRig r(25);
  TUdpSocket squatter;
  // A socket already bound at port + 50 makes the transceiver's Open fail there.
  ASSERT_TRUE(squatter.Open(r.Sys, static_cast<uint16_t>(r.Port + 50)));
  TParamTransceiver p(static_cast<uint16_t>(r.Port + 50), r.Port);
  EXPECT_FALSE(p.Open());
  std::unique_ptr<TUDPCmd> cmd;
  // With no open socket, a send fails without creating a command, and GetDevType falls back to an
  // empty string.
  EXPECT_FALSE(p.PropertyValueRead(r.Dev, 1, 2, 18, 0, cmd));
  EXPECT_FALSE(cmd);
  EXPECT_EQ(p.GetDevType(r.Dev, 1), "");

  // The free accessor returns the live runtime's own instance.
  EXPECT_EQ(&ParameterTransceiver(), &r.Rt.ParamTransceiver());
  EXPECT_EQ(ParameterTransceiver().LocalPort, 25008);
}

TEST(ParamTransceiverExchange, HandlesTrackExchangesAndOutOfRangeFieldsAreRefused) {
  TRig r(26);
  auto dev = r.Device([](const TFrameFields& f) {
    // Sub code 0x01 is answered as a read; any other sub code is answered as a write.
    return f.SubCode == 0x01 ? ReadReturn(0, "AB") : WriteReturn(0);
  });
  ASSERT_TRUE(dev->Ok());
  TParamTransceiverExchange x(r.Param);
  int read = x.StartPropertyRead(r.Dev, 5, 10, 2, 0);
  int write = x.StartPropertyWrite(r.Dev, 5, 10, 0, "Z");
  ASSERT_GT(read, 0);
  ASSERT_GT(write, 0);
  // Each start gets its own positive handle; 0 is reserved for a refused start, as the last checks
  // show.
  EXPECT_NE(read, write);
  std::string data;
  EXPECT_EQ(PollUntilFinal([&] { return x.CheckPropertyRead(read, data); }), crsExecSucc);
  EXPECT_EQ(data, "AB");
  EXPECT_EQ(PollUntilFinal([&] { return x.CheckPropertyWrite(write); }), crsExecSucc);
  // Release forgets the handle, so later checks on it report crsNone.
  x.Release(read);
  EXPECT_EQ(x.CheckPropertyRead(read, data), crsNone);
  x.Release(write);
  x.Release(12345);  // unknown handles are ignored

  // Values that do not fit their fields refuse the start with 0: address 70000 is above 0xFFFF,
  // length 300 above a byte, and the property is negative.
  EXPECT_EQ(x.StartPropertyRead(r.Dev, 70000, 10, 2, 0), 0);
  EXPECT_EQ(x.StartPropertyRead(r.Dev, 5, 10, 300, 0), 0);
  EXPECT_EQ(x.StartPropertyWrite(r.Dev, 5, -1, 0, "Z"), 0);
}
