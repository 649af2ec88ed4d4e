#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "net/Bytes.h"
#include "net/DataParse.h"
#include "net/FileParse.h"
#include "net/NetRuntime.h"

// Each test has its own addresses 127.21.<n>.x and its own port, so ctest -j can run them together.
namespace {

struct TNet {
  explicit TNet(int n, std::string log = "")
      : Sys("127.21." + std::to_string(n) + ".1"), Dev("127.21." + std::to_string(n) + ".2"),
        Port(static_cast<uint16_t>(11000 + n)), Rt({Sys, std::move(log), ""}) {
    T = UDPCmdTransferManager().GetTransfer(Port);
  }
  std::string Sys, Dev;
  uint16_t Port;
  TNetRuntime Rt;
  TUDPCmdTransfer* T = nullptr;

  // A property-read command for a blocking or polled exchange.
  std::unique_ptr<TUDPCmd> ReadCmd(int timeOut = 1000, int replyTimeOut = 200) {
    TParse_ReadProperty_S body;
    body.DeviceAddr = 0xFFFF;
    body.PropertyID = 2;
    body.Len = 18;
    auto c = std::make_unique<TUDPCmd>();
    c->Pack(body, static_cast<uint16_t>(GetNextCmdID()));
    c->TimeOut = timeOut;
    c->ReplyTimeOut = replyTimeOut;
    return c;
  }
};

std::string ReadReturnBody(const std::string& data) {
  TParse_ReadProperty_R r;
  r.DeviceAddr = 0xFFFF;
  r.PropertyID = 2;
  r.Len = 18;
  r.PropData = data;
  r.DoPacking();
  return r.CmdData;
}

bool IsAck(const std::string& f) { return CheckCmd(f) && SplitFrame(f).CmdCode == 0xB5; }

// The command frames a device received (its acks of returns left out).
std::vector<std::string> Commands(TFakeDevice& d) {
  std::vector<std::string> out;
  for (const auto& f : d.Received())
    if (!IsAck(f)) out.push_back(f);
  return out;
}

}  // namespace

TEST(Transport, BlockingExchangeGetsAckThenReturnAndAcksTheReturn) {
  std::string logPath = TempPath("exchange.txt");
  TNet n(1, logPath);
  ASSERT_NE(n.T, nullptr);
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    d.Send(TFakeDevice::Ack(f, from), from, n.Port);
    d.Send(TFakeDevice::Return(f, from, ReadReturnBody("GL-UNIT")), from, n.Port);
  });
  ASSERT_TRUE(dev.Ok());
  auto cmd = n.ReadCmd();
  ASSERT_TRUE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_TRUE(cmd->SendSucc);
  EXPECT_TRUE(cmd->ExecSucc);
  auto* ret = cmd->ReturnAs<TParse_ReadProperty_R>();
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(ret->PropData, "GL-UNIT");
  EXPECT_EQ(cmd->ReturnCmd->FromIP, n.Dev);

  // The device receives the command, then the system's ack of the return with the same ID.
  ASSERT_TRUE(dev.WaitReceived(2));
  auto got = dev.Received();
  EXPECT_EQ(SplitFrame(got[0]).CmdID, cmd->CmdID);
  EXPECT_TRUE(IsAck(got[1]));
  EXPECT_EQ(SplitFrame(got[1]).CmdID, cmd->CmdID);
  EXPECT_EQ(static_cast<uint8_t>(got[1][1]), 0xF1);  // ack carries the acknowledged frame's transport code

  n.Rt.Log().Flush();
  std::string log = ReadWholeFile(logPath);
  EXPECT_NE(log.find("  UDP S:" + n.Dev + " " + HexUpper(got[0]) + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  UDP R:" + n.Dev + " " + HexUpper(TFakeDevice::Ack(got[0], n.Sys)) + "\r\n"), std::string::npos);
}

TEST(Transport, ReturnBeforeAckCompletesAndTheLateAckChangesNothing) {
  TNet n(2);
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    d.Send(TFakeDevice::Return(f, from, ReadReturnBody("X")), from, n.Port);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    d.Send(TFakeDevice::Ack(f, from), from, n.Port);
  });
  auto cmd = n.ReadCmd();
  EXPECT_TRUE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  ASSERT_NE(cmd->ReturnAs<TParse_ReadProperty_R>(), nullptr);
  cmd.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(80));  // the late ack arrives after the exchange
  EXPECT_EQ(n.T->PickCmd(), nullptr);
}

TEST(Transport, AckFromAnotherAddressDoesNotCompleteTheExchange) {
  TNet n(3);
  TUdpSocket other;
  ASSERT_TRUE(other.Open("127.21.3.3", 0));
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice&, const std::string& f, const std::string& from) {
    other.SendTo(TFakeDevice::Ack(f, from), from, n.Port);
  });
  auto cmd = n.ReadCmd(1000, 60);
  EXPECT_FALSE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_FALSE(cmd->SendSucc);
  EXPECT_EQ(dev.Received().size(), 3u);  // three attempts
}

TEST(Transport, ErrorReplyOrMissingReturnFails) {
  TNet n(4);
  std::atomic<int> mode{0};
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    if (mode == 0)
      d.Send(BuildFrame(0x01, from, 0xB7, 0xA1, SplitFrame(f).CmdID, ""), from, n.Port);
    else
      d.Send(TFakeDevice::Ack(f, from), from, n.Port);  // ack, never a return
  });
  auto cmd = n.ReadCmd(150);
  EXPECT_FALSE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_EQ(dev.Received().size(), 1u);  // no resend after an error reply

  mode = 1;
  cmd = n.ReadCmd(150);
  EXPECT_FALSE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_TRUE(cmd->SendSucc);
  EXPECT_EQ(cmd->ReturnCmd, nullptr);

  // Without WantReturn an ack is the whole exchange.
  cmd = n.ReadCmd();
  cmd->WantReturn = false;
  EXPECT_TRUE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
}

// The sender sleeps through the ack of a command that waits for its return:
// a return later than the ack's time-out still completes the exchange (the
// command is meanwhile asked for again under its own ID, never sent anew), and
// the return's own time-out runs from the ack.
TEST(Transport, ReturnLaterThanTheAckTimeOutCompletesTheExchange) {
  TNet n(12);
  std::atomic<int> returnAfterMs{150};
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    d.Send(TFakeDevice::Ack(f, from), from, n.Port);
    std::this_thread::sleep_for(std::chrono::milliseconds(returnAfterMs.load()));
    d.Send(TFakeDevice::Return(f, from, ReadReturnBody("LATE")), from, n.Port);
  });
  auto cmd = n.ReadCmd(400, 60);
  ASSERT_TRUE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  ASSERT_NE(cmd->ReturnAs<TParse_ReadProperty_R>(), nullptr);
  EXPECT_EQ(cmd->ReturnAs<TParse_ReadProperty_R>()->PropData, "LATE");
  ASSERT_TRUE(dev.WaitReceived(2));
  EXPECT_FALSE(IsAck(dev.Received()[0]));
  for (const auto& f : Commands(dev)) EXPECT_EQ(SplitFrame(f).CmdID, cmd->CmdID);

  // The device, one frame at a time, first answers the asking-again of that command.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  returnAfterMs = 300;  // after the return's time-out of 150 ms from the ack
  cmd = n.ReadCmd(150, 60);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(n.T->SendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
  EXPECT_TRUE(cmd->SendSucc);
  EXPECT_EQ(cmd->ReturnCmd, nullptr);
}

TEST(Transport, ReceivedDatagramsAreCheckedAnsweredAndQueued) {
  TNet n(5);
  TUdpSocket dev;
  ASSERT_TRUE(dev.Open(n.Dev, n.Port));
  auto next = [&](int ms) {
    std::string d, from;
    return dev.Receive(d, from, ms) == TRecvResult::Data ? d : std::string();
  };
  const std::string good = BuildFrame(0xF1, n.Sys, 0x30, 0x13, 0x0102, std::string("\x00\x00\x00", 3));
  std::string longByOne = good;
  longByOne[2] = static_cast<char>(longByOne.size() + 1);
  std::string oversized = BuildFrame(0xF1, n.Sys, 0x30, 0x13, 0x0A0B, std::string(290, '\0'));
  struct Case {
    const char* name;
    std::string sent;
    int replyCode;  // 0xB7 error reply, 0 none
    uint16_t replyID;
  };
  std::vector<Case> cases = {
      {"length byte one too large", longByOne, 0xB7, 0x0102},
      {"12 bytes", good.substr(0, 12), 0xB7, 0x0102},
      {"11 bytes", good.substr(0, 11), 0, 0},
      {"empty datagram", "", 0, 0},
      {"oversized datagram", oversized, 0xB7, 0x0A0B},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(dev.SendTo(c.sent, n.Sys, n.Port));
    std::string reply = next(c.replyCode ? 1000 : 150);
    if (!c.replyCode) {
      EXPECT_EQ(reply, "") << c.name;
      continue;
    }
    ASSERT_TRUE(CheckCmd(reply)) << c.name;
    TFrameFields f = SplitFrame(reply);
    EXPECT_EQ(f.CmdCode, c.replyCode) << c.name;
    EXPECT_EQ(f.SubCode, 0xA1) << c.name;
    EXPECT_EQ(f.CmdID, c.replyID) << c.name;
    EXPECT_EQ(static_cast<uint8_t>(reply[1]), 0x01) << c.name;
    EXPECT_EQ(reply.substr(4, 4), IPToBytes(n.Dev)) << c.name;
  }
  EXPECT_EQ(n.T->PickCmd(), nullptr);

  // A valid command that answers no exchange is acknowledged and queued, and reception goes on.
  ASSERT_TRUE(dev.SendTo(good, n.Sys, n.Port));
  std::string ack = next(1000);
  ASSERT_TRUE(IsAck(ack));
  EXPECT_EQ(SplitFrame(ack).CmdID, 0x0102);
  std::unique_ptr<TUDPCmd> c;
  for (int i = 0; i < 100 && !c; ++i) {
    c = n.T->PickCmd();
    if (!c) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FromIP, n.Dev);
  EXPECT_EQ(c->TransCode, 0xF1);
  ASSERT_NE(c->ParsedAs<TParse_FT_Upgrade_Finished_R>(), nullptr);
  EXPECT_EQ(n.T->PickCmd(), nullptr);
}

TEST(Transport, PolledExchangeStates) {
  TNet n(6);
  std::atomic<int> mode{0};
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    if (mode == 0) {  // ack, then the return a little later
      d.Send(TFakeDevice::Ack(f, from), from, n.Port);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      d.Send(TFakeDevice::Return(f, from, ReadReturnBody("Y")), from, n.Port);
    } else if (mode == 1) {  // ack only
      d.Send(TFakeDevice::Ack(f, from), from, n.Port);
    } else if (mode == 2) {  // error reply
      d.Send(BuildFrame(0x01, from, 0xB7, 0xA1, SplitFrame(f).CmdID, ""), from, n.Port);
    } else if (mode == 4) {  // return only, no ack
      d.Send(TFakeDevice::Return(f, from, ReadReturnBody("Z")), from, n.Port);
    }  // mode 3: silent
  });
  auto pollUntilFinal = [&](TUDPCmd& c, std::vector<TCmdStatus>* seen = nullptr) {
    for (int i = 0; i < 400; ++i) {
      TCmdStatus s = n.T->CheckSynCmdReturn(c);
      if (seen) seen->push_back(s);
      if (s != csSendWait && s != csRetWait) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return csSendWait;
  };

  auto cmd = n.ReadCmd(300, 100);
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  std::vector<TCmdStatus> seen;
  EXPECT_EQ(pollUntilFinal(*cmd, &seen), csReturend);
  EXPECT_NE(std::find(seen.begin(), seen.end(), csRetWait), seen.end());
  ASSERT_NE(cmd->ReturnAs<TParse_ReadProperty_R>(), nullptr);
  EXPECT_EQ(n.T->CheckSynCmdReturn(*cmd), csRetWait);  // ended exchanges are gone

  mode = 1;
  cmd = n.ReadCmd(300, 100);
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_EQ(pollUntilFinal(*cmd), csExecTimeOut);
  EXPECT_EQ(n.T->CheckSynCmdReturn(*cmd), csRetWait);  // a time-out is reported once

  mode = 2;
  cmd = n.ReadCmd(300, 100);
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_EQ(pollUntilFinal(*cmd), csReturend);
  EXPECT_EQ(cmd->ReturnCmd, nullptr);

  mode = 3;
  cmd = n.ReadCmd(300, 100);
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_EQ(pollUntilFinal(*cmd), csReplyTimeout);
  auto commands = dev.Received();
  EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](auto& f) { return !IsAck(f); }), 4);  // no resend

  mode = 4;  // a return that overtakes its ack still completes the exchange
  cmd = n.ReadCmd(300, 100);
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  EXPECT_EQ(pollUntilFinal(*cmd), csReturend);
  EXPECT_NE(cmd->ReturnCmd, nullptr);
}

TEST(Transport, FreeingAPolledCommandEarlyIsSafe) {
  TNet n(7);
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    d.Send(TFakeDevice::Ack(f, from), from, n.Port);
    d.Send(TFakeDevice::Return(f, from, ReadReturnBody("late")), from, n.Port);
  });
  auto cmd = n.ReadCmd();
  uint16_t id = cmd->CmdID;
  ASSERT_TRUE(n.T->SynSendCmd(0xF1, *cmd, n.Dev, n.Port));
  cmd.reset();
  std::unique_ptr<TUDPCmd> queued;
  for (int i = 0; i < 200 && !queued; ++i) {
    queued = n.T->PickCmd();
    if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(queued, nullptr);  // the orphaned return lands in the queue
  EXPECT_EQ(queued->CmdID, id);
}

TEST(Transport, ParallelSendersEachGetTheirOwnReturn) {
  TNet n(8);
  TFakeDevice dev(n.Dev, n.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    d.Send(TFakeDevice::Ack(f, from), from, n.Port);
    d.Send(TFakeDevice::Return(f, from, ReadReturnBody(std::to_string(SplitFrame(f).CmdID))), from, n.Port);
  });
  std::atomic<int> ok{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < 16; ++s)
    senders.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        auto c = n.ReadCmd(2000, 500);
        if (n.T->SendCmd(0xF1, *c, n.Dev, n.Port) && c->ReturnAs<TParse_ReadProperty_R>() &&
            c->ReturnAs<TParse_ReadProperty_R>()->PropData == std::to_string(c->CmdID))
          ++ok;
      }
    });
  for (auto& t : senders) t.join();
  EXPECT_EQ(ok.load(), 16 * 20);
}

TEST(Transport, OneTransportPerPortAndTakenPortsGiveNone) {
  TNet n(9);
  ASSERT_NE(n.T, nullptr);
  EXPECT_TRUE(n.T->Running());
  EXPECT_EQ(UDPCmdTransferManager().GetTransfer(n.Port), n.T);
  TUdpSocket squatter;
  ASSERT_TRUE(squatter.Open(n.Sys, 11100));
  EXPECT_FALSE(TestPortUse(11100, n.Sys));
  EXPECT_EQ(UDPCmdTransferManager().GetTransfer(11100), nullptr);
  EXPECT_TRUE(TestPortUse(11101, n.Sys));
  TUDPCmdTransfer* other = UDPCmdTransferManager().GetTransfer(11101);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, n.T);
  other->Stop();
  EXPECT_FALSE(other->Running());
}

TEST(Transport, CommandIDsRunFrom1To60000) {
  TCmdIDCounter c(59999);
  EXPECT_EQ(c.GetNextCmdID(), 60000);
  EXPECT_EQ(c.GetNextCmdID(), 1);
  EXPECT_EQ(c.GetNextCmdID(), 2);
  TNetRuntime rt;
  for (int i = 0; i < 1000; ++i) {
    int id = GetNextCmdID();
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 60000);
  }
}

namespace {
// The next datagram on `s`, waited for at most 2 s.
bool NextDatagram(TUdpSocket& s, std::string& data, std::string& from, uint16_t& port) {
  for (int i = 0; i < 2000; ++i) {
    if (s.ReceiveNow(data, from, &port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
}  // namespace

TEST(Transport, ASocketReceivesEachDatagramWholeWhateverCameBefore) {
  TUdpSocket a, b;
  ASSERT_TRUE(a.Open("127.21.11.1", 0));
  ASSERT_TRUE(b.Open("127.21.11.2", 0));
  const std::string big(60000, 'x'), small = "abc";
  ASSERT_TRUE(a.SendTo(big, "127.21.11.2", b.LocalPort()));
  ASSERT_TRUE(a.SendTo(small, "127.21.11.2", b.LocalPort()));
  ASSERT_TRUE(a.SendTo(std::string(), "127.21.11.2", b.LocalPort()));
  std::string data, from;
  uint16_t port = 0;
  ASSERT_TRUE(NextDatagram(b, data, from, port));
  EXPECT_EQ(data, big);
  EXPECT_EQ(from, "127.21.11.1");
  EXPECT_EQ(port, a.LocalPort());
  TUdpSocket moved = std::move(b);  // the buffer goes with the socket
  ASSERT_TRUE(NextDatagram(moved, data, from, port));
  EXPECT_EQ(data, small);
  ASSERT_TRUE(NextDatagram(moved, data, from, port));
  EXPECT_EQ(data, "");
  EXPECT_FALSE(moved.ReceiveNow(data, from));
}

// A thread sends its exchanges from one socket, and always from the sending
// transport's own address.
// Batches move datagrams whole and in order, a batch read takes at most a
// batch, and one room serves several sockets.
TEST(Transport, BatchesSendAndReadDatagramsWholeAndInOrder) {
  TUdpSocket a, b, c;
  ASSERT_TRUE(a.Open("127.21.13.1", 0));
  ASSERT_TRUE(b.Open("127.21.13.2", 0));
  ASSERT_TRUE(c.Open("127.21.13.3", 0));
  std::vector<TDatagram> out;
  for (int i = 0; i < 10; ++i)
    out.push_back({i == 3 ? std::string(60000, 'x') : std::string(static_cast<size_t>(i), char('a' + i)),
                   "127.21.13.2", b.LocalPort()});
  out.push_back({"to c", "127.21.13.3", c.LocalPort()});
  ASSERT_TRUE(a.SendAll(out));
  ASSERT_EQ(b.WaitReadable(1000), TRecvResult::Data);
  ASSERT_EQ(c.WaitReadable(1000), TRecvResult::Data);

  TUdpSocket::TBatchRoom room;
  std::vector<TDatagram> got, batch;
  for (int reads = 0; reads < 10 && got.size() < 10; ++reads) {
    b.ReceiveAllNow(batch, room);
    ASSERT_LE(batch.size(), TUdpSocket::kBatch);
    got.insert(got.end(), batch.begin(), batch.end());
  }
  ASSERT_EQ(got.size(), 10u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Data, out[i].Data) << i;
    EXPECT_EQ(got[i].IP, "127.21.13.1");
    EXPECT_EQ(got[i].Port, a.LocalPort());
  }
  b.ReceiveAllNow(batch, room);
  EXPECT_TRUE(batch.empty());
  c.ReceiveAllNow(batch, room);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].Data, "to c");

  EXPECT_FALSE(a.SendAll({{"x", "not an address", 1}}));
}

TEST(Transport, AThreadKeepsOneSendingSocketPerAddress) {
  TNet n(10);
  TUdpSocket dev;
  ASSERT_TRUE(dev.Open(n.Dev, n.Port));
  TUDPCmdTransfer other(static_cast<uint16_t>(n.Port + 100), nullptr, nullptr, "127.21.10.3");
  std::string data, from;
  uint16_t port = 0, firstPort = 0;
  std::vector<std::unique_ptr<TUDPCmd>> cmds;
  auto send = [&](TUDPCmdTransfer& t, const std::string& expectFrom) {
    cmds.push_back(n.ReadCmd());
    ASSERT_TRUE(t.SynSendCmd(0, *cmds.back(), n.Dev, n.Port));
    ASSERT_TRUE(NextDatagram(dev, data, from, port));
    EXPECT_EQ(from, expectFrom);
  };
  send(*n.T, n.Sys);
  firstPort = port;
  send(*n.T, n.Sys);
  EXPECT_EQ(port, firstPort);
  send(other, "127.21.10.3");
  send(*n.T, n.Sys);
}

// The return of the first send is lost; the command asked again under its ID
// gets it. The device answers that twice: the exchange takes one, the copy
// goes to the queue of unmatched commands.
TEST(Transport, ALostReturnIsAskedForAgainUnderTheSameID) {
  TNet r(13);
  ASSERT_NE(r.T, nullptr);
  int seen = 0;
  TFakeDevice dev(r.Dev, r.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
    if (IsAck(f)) return;
    d.Send(TFakeDevice::Ack(f, from), from, r.Port);
    if (++seen == 1) return;  // this return is lost
    for (int copy = 0; copy < 2; ++copy) d.Send(TFakeDevice::Return(f, from, ReadReturnBody("AGAIN")), from, r.Port);
  });
  auto cmd = r.ReadCmd(800, 100);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(r.T->SendCmd(0xF1, *cmd, r.Dev, r.Port));
  // Asked again one ack time-out after the ack, well within the return's time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(800));
  ASSERT_NE(cmd->ReturnAs<TParse_ReadProperty_R>(), nullptr);
  EXPECT_EQ(cmd->ReturnAs<TParse_ReadProperty_R>()->PropData, "AGAIN");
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
TEST(Transport, AskingAgainKeepsTheExchangeBoundAndStopsAtAnErrorReply) {
  struct TCase {
    const char* Name;
    bool ErrorReply;
    size_t Commands;
    int MaxMs;
  } cases[] = {{"never a return", false, 4, 100 + 600 + 150}, {"error reply to the second send", true, 2, 100 + 100 + 150}};
  int n = 14;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TNet r(n++);
    ASSERT_NE(r.T, nullptr);
    int seen = 0;
    TFakeDevice dev(r.Dev, r.Port, [&](TFakeDevice& d, const std::string& f, const std::string& from) {
      if (IsAck(f)) return;
      if (++seen > 1 && c.ErrorReply)
        d.Send(BuildFrame(0x01, from, 0xB7, 0xA1, SplitFrame(f).CmdID, ""), from, r.Port);
      else
        d.Send(TFakeDevice::Ack(f, from), from, r.Port);
    });
    auto cmd = r.ReadCmd(600, 100);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(r.T->SendCmd(0xF1, *cmd, r.Dev, r.Port));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(c.MaxMs));
    EXPECT_EQ(cmd->ErrorReplied, c.ErrorReply);
    EXPECT_EQ(cmd->ReturnCmd, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto sent = Commands(dev);
    EXPECT_EQ(sent.size(), c.Commands);
    for (const auto& f : sent) EXPECT_EQ(SplitFrame(f).CmdID, cmd->CmdID);
  }
}
