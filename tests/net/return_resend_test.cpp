// A command whose ack came but whose return did not is asked again under the
// same command ID, within the return's time-out; the answer is matched once.
#include <gtest/gtest.h>

#include <chrono>

#include "NetTestUtil.h"
#include "net/DataParse.h"
#include "net/NetRuntime.h"
#include "net/UDPCmdTransfer.h"

namespace {

using TClock = std::chrono::steady_clock;

// The system on 127.26.<n>.1, a scripted device on 127.26.<n>.2.
struct TRig {
  explicit TRig(int n)
      : Sys("127.26." + std::to_string(n) + ".1"), Dev("127.26." + std::to_string(n) + ".2"),
        Port(static_cast<uint16_t>(11900 + n)), Rt({Sys, "", ""}) {
    T = UDPCmdTransferManager().GetTransfer(Port);
  }
  std::unique_ptr<TUDPCmd> ReadCmd(int timeOut, int replyTimeOut = 100) {
    TParse_ReadProperty_S body;
    body.DeviceAddr = 0xFFFF;
    body.PropertyID = 2;
    body.Len = 18;
    body.DoPacking();
    auto c = std::make_unique<TUDPCmd>(body.CmdCode, body.SubCode);
    c->CmdID = static_cast<uint16_t>(GetNextCmdID());
    c->CmdData = body.CmdData;
    c->WantReturn = true;
    c->TimeOut = timeOut;
    c->ReplyTimeOut = replyTimeOut;
    return c;
  }
  std::string Sys, Dev;
  uint16_t Port;
  TNetRuntime Rt;
  TUDPCmdTransfer* T = nullptr;
};

std::string ReturnBody(const std::string& data) {
  TParse_ReadProperty_R r;
  r.DeviceAddr = 0xFFFF;
  r.PropertyID = 2;
  r.Len = 18;
  r.PropData = data;
  r.DoPacking();
  return r.CmdData;
}

bool IsCommand(const std::string& f) { return CheckCmd(f) && SplitFrame(f).CmdCode != 0xB5; }

std::vector<std::string> Commands(TFakeDevice& d) {
  std::vector<std::string> out;
  for (const auto& f : d.Received())
    if (IsCommand(f)) out.push_back(f);
  return out;
}

}  // namespace

// The return of the first send is lost; the command asked again under its ID
// gets it. The device answers that twice: the exchange takes one, the copy
// goes to the queue of unmatched commands.
TEST(ReturnResend, ALostReturnIsAskedForAgainUnderTheSameID) {
  TRig r(1);
  ASSERT_NE(r.T, nullptr);
  int seen = 0;
  TFakeDevice dev(r.Dev, r.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (!IsCommand(f)) return;
    d.Send(TFakeDevice::Ack(f, from), from, r.Port);
    if (++seen == 1) return;  // this return is lost
    for (int copy = 0; copy < 2; ++copy) d.Send(TFakeDevice::Return(f, from, ReturnBody("AGAIN")), from, r.Port);
  });
  auto cmd = r.ReadCmd(800);
  const auto t0 = TClock::now();
  ASSERT_TRUE(r.T->SendCmd(0xF1, *cmd, r.Dev, r.Port));
  // Asked again one ack time-out after the ack, well within the return's time-out.
  EXPECT_GE(TClock::now() - t0, std::chrono::milliseconds(100));
  EXPECT_LT(TClock::now() - t0, std::chrono::milliseconds(800));
  ASSERT_NE(cmd->ReturnParse<TParse_ReadProperty_R>(), nullptr);
  EXPECT_EQ(cmd->ReturnParse<TParse_ReadProperty_R>()->PropData, "AGAIN");
  const auto sent = Commands(dev);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], sent[1]);  // the same frame: same ID, same body
  EXPECT_EQ(SplitFrame(sent[1]).CmdID, cmd->CmdID);
  ASSERT_TRUE(dev.WaitReceived(4));  // the system acked both returns
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto copy = r.T->PickCmd();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->CmdID, cmd->CmdID);
  EXPECT_EQ(r.T->PickCmd(), nullptr);
}

// A device that acks but never returns is asked again after 1, 2 and 4 ack
// time-outs, all under the one ID, and the exchange still fails within ack wait
// + return time-out. An error reply to an asking-again ends the exchange at once.
TEST(ReturnResend, AskingAgainKeepsTheExchangeBoundAndStopsAtAnErrorReply) {
  struct TCase {
    const char* Name;
    bool ErrorReply;
    size_t Commands;
    int MaxMs;
  } cases[] = {{"never a return", false, 4, 100 + 600 + 150}, {"error reply to the second send", true, 2, 100 + 100 + 150}};
  int n = 2;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRig r(n++);
    ASSERT_NE(r.T, nullptr);
    int seen = 0;
    TFakeDevice dev(r.Dev, r.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
      if (!IsCommand(f)) return;
      if (++seen > 1 && c.ErrorReply)
        d.Send(BuildFrame(0x01, from, 0xB7, 0xA1, SplitFrame(f).CmdID, ""), from, r.Port);
      else
        d.Send(TFakeDevice::Ack(f, from), from, r.Port);
    });
    auto cmd = r.ReadCmd(600);
    const auto t0 = TClock::now();
    EXPECT_FALSE(r.T->SendCmd(0xF1, *cmd, r.Dev, r.Port));
    EXPECT_LT(TClock::now() - t0, std::chrono::milliseconds(c.MaxMs));
    EXPECT_EQ(cmd->ErrorReplied, c.ErrorReply);
    EXPECT_EQ(cmd->ReturnCmd, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto sent = Commands(dev);
    EXPECT_EQ(sent.size(), c.Commands);
    for (const auto& f : sent) EXPECT_EQ(SplitFrame(f).CmdID, cmd->CmdID);
  }
}
