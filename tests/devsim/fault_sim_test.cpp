// The simulator's fault modes one by one, seen from the wire, and the unit's
// own duties that the fault runs rely on: a resend is recognised by its whole
// frame, and a unit given a new address by discovery answers there.
// Units on 127.22.<60..69>.x with ports of their own (TSimFixture).
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "WaitUntil.h"
#include "devsim/DevSimArgs.h"
#include "devsim/DiscoveryResponder.h"
#include "net/DiscoveryPacket.h"
#include "net/FileParse.h"
#include "net/Frame.h"
#include "net/Md5.h"

namespace {

// One blocking exchange with a chosen ID and short waits; the return's body of class R, or none.
template <class R>
const R* Exchange(TSimFixture& fx, TBaseParse& body, const std::string& ip, uint16_t id = 0, int replyMs = 100) {
  fx.Last = std::make_unique<TUDPCmd>();
  fx.Last->Pack(body, id ? id : static_cast<uint16_t>(GetNextCmdID()));
  fx.Last->ReplyTimeOut = replyMs;
  fx.Last->TimeOut = 1000;
  if (!fx.Res->SendCmd(0xF1, *fx.Last, ip, fx.ResPort)) return nullptr;
  return fx.Last->ReturnAs<R>();
}

const TParse_FT_QUERY_R* Query(TSimFixture& fx, const std::string& ip, uint16_t resID = 1) {
  TParse_FT_QUERY_S q;
  q.ResID = resID;
  return Exchange<TParse_FT_QUERY_R>(fx, q, ip);
}

TDevSimFaults Spec(const std::string& spec) {
  TDevSimFaults f;
  std::string why;
  EXPECT_TRUE(ParseFaultSpec(spec, f, why)) << spec << ": " << why;
  return f;
}

// What a unit sends back for one query frame, as letters in arrival order:
// A ack, R return, E error reply; with the time of the first and the last.
struct TAnswers {
  std::string Seq;
  long long FirstMs = -1, LastMs = -1;
};

TAnswers Answers(TSimFixture& fx, TUdpSocket& sock, uint16_t id, int windowMs) {
  TParse_FT_QUERY_S q;
  q.ResID = 1;
  q.DoPacking();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sock.SendTo(BuildFrame(0xF1, fx.Unit(0), q.CmdCode, q.SubCode, id, q.CmdData), fx.Unit(0), fx.ResPort));
  TAnswers a;
  std::string data, from;
  for (;;) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (ms >= windowMs || sock.Receive(data, from, static_cast<int>(windowMs - ms)) != TRecvResult::Data) break;
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    TFrameFields f = SplitFrame(data);
    if (f.CmdID != id) continue;  // a late answer to an earlier query
    a.Seq += f.CmdCode == 0xB5 ? 'A' : f.CmdCode == 0xB7 ? 'E' : f.CmdCode == 0x31 && f.SubCode == 0x85 ? 'R' : '?';
    if (a.FirstMs < 0) a.FirstMs = ms;
    a.LastMs = ms;
  }
  return a;
}

}  // namespace

TEST(FaultSim, SpecsOnTheCommandLine) {
  TDevSimFaults f = Spec("loss=5%,seed=9,delay-ack=800,dup,reorder=30,vanish-after=12,restart-after=8:1500,error-reply=3002@2");
  EXPECT_EQ(f.DropPercent, 5);
  EXPECT_EQ(f.Seed, 9u);
  EXPECT_EQ(f.AckDelayMs, 800);
  EXPECT_EQ(f.DupPercent, 100);
  EXPECT_EQ(f.ReorderPercent, 30);
  EXPECT_EQ(f.VanishAfter, 12);
  EXPECT_EQ(f.RestartAfter, 8);
  EXPECT_EQ(f.RestartDownMs, 1500);
  EXPECT_EQ(f.ErrorReplyCode, 0x3002);
  EXPECT_EQ(f.ErrorReplyCount, 2);
  f = Spec("reorder,restart-after=3,error-reply=30a1,drop=7");
  EXPECT_EQ(f.ReorderPercent, 100);
  EXPECT_EQ(f.RestartDownMs, 1000);
  EXPECT_EQ(f.ErrorReplyCode, 0x30A1);
  EXPECT_EQ(f.ErrorReplyCount, -1);
  EXPECT_EQ(f.DropPercent, 7);
  // Every mode is bounded: out-of-range values are refused, not clamped silently.
  for (const char* bad : {"loss=101", "loss=-1", "dup=", "delay-ack=60001", "restart-after=2:70000", "vanish-after=x",
                          "error-reply=3002@0", "error-reply=302", "error-reply=0000", "error-reply=30G2", "wobble"}) {
    TDevSimFaults g;
    std::string why;
    EXPECT_FALSE(ParseFaultSpec(bad, g, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  TDevSimCmdLine cl;
  std::string why;
  ASSERT_TRUE(ParseDevSimArgs({"--unit", "127.0.1.5", "--fault", "*:loss=1%", "--fault", "127.0.1.5:restart-after=4:200"},
                              cl, why))
      << why;
  EXPECT_EQ(cl.Options.Faults.at("127.0.1.5").DropPercent, 1);
  EXPECT_EQ(cl.Options.Faults.at("127.0.1.5").RestartDownMs, 200);
  // Without a target the faults are every unit's.
  TDevSimCmdLine all;
  ASSERT_TRUE(ParseDevSimArgs({"--unit", "127.0.1.5", "--fault", "loss=5%", "--fault", "restart-after=3:200"}, all, why))
      << why;
  EXPECT_EQ(all.Options.DefaultFaults.DropPercent, 5);
  EXPECT_EQ(all.Options.DefaultFaults.RestartAfter, 3);
  EXPECT_EQ(all.Options.DefaultFaults.RestartDownMs, 200);
  EXPECT_TRUE(all.Options.Faults.empty());
}

// Duplicates, reordering, late acks and error replies, as the system receives them.
TEST(FaultSim, AnswersOnTheWire) {
  TSimFixture fx(60, 1);
  ASSERT_TRUE(fx.Sim->Start());
  TUdpSocket sock;
  ASSERT_TRUE(sock.Open(fx.Addr(2), fx.ResPort));  // the unit answers at the sender's address, same port
  struct TCase {
    const char* Spec;
    const char* Seq;
    int MinLastMs;
  } cases[] = {{"", "AR", 0},
               {"dup", "AARR", 0},
               {"reorder", "RA", 0},
               {"delay-ack=250", "RA", 200},
               {"error-reply=3105", "E", 0},
               {"delay=150", "AR", 120}};
  uint16_t id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Spec);
    fx.Sim->SetFaults(fx.Unit(0), Spec(c.Spec));
    TAnswers a = Answers(fx, sock, ++id, c.MinLastMs + 250);
    EXPECT_EQ(a.Seq, c.Seq);
    EXPECT_GE(a.LastMs, c.MinLastMs);
  }
  // A counted error reply: the first query gets it, the next is answered.
  fx.Sim->SetFaults(fx.Unit(0), Spec("error-reply=3105@1"));
  EXPECT_EQ(Answers(fx, sock, ++id, 200).Seq, "E");
  EXPECT_EQ(Answers(fx, sock, ++id, 200).Seq, "AR");
  // Loss follows its seed: two runs with the same seed lose the same answers.
  std::string runs[2];
  for (auto& r : runs) {
    fx.Sim->SetFaults(fx.Unit(0), Spec("loss=40,seed=5"));
    for (int i = 0; i < 12; ++i) r += Answers(fx, sock, ++id, 100).Seq + "|";
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0].find("||"), std::string::npos);  // some queries lost whole
}

TEST(FaultSim, VanishAndRestart) {
  TSimFixture fx(61, 2);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string u = fx.Unit(0);
  fx.Sim->SetFaults(u, Spec("vanish-after=2"));
  EXPECT_NE(Query(fx, u), nullptr);
  EXPECT_NE(Query(fx, u), nullptr);
  EXPECT_EQ(Query(fx, u), nullptr);
  EXPECT_EQ(Query(fx, u), nullptr);   // for good
  EXPECT_NE(Query(fx, fx.Unit(1)), nullptr);  // the other unit is unaffected
  fx.Sim->SetFaults(u, TDevSimFaults{});
  EXPECT_NE(Query(fx, u), nullptr);  // faults cleared: back

  // A restart forgets the download in progress: the packet that met it is
  // lost, and its resend is refused as belonging to no download.
  fx.Sim->SetFaults(u, Spec("restart-after=1:0"));
  const std::string data(1500, 'k');
  TParse_FT_DOWNLOAD_REQ_S req;
  req.ResID = 1002;
  req.TotalLen = static_cast<uint32_t>(data.size());
  req.PackLen = 1024;
  req.MD5Str = MD5Raw(data);
  req.FileName = "IPMapTable.csv";
  auto* rr = Exchange<TParse_FT_DOWNLOAD_REQ_R>(fx, req, u);
  ASSERT_NE(rr, nullptr);
  EXPECT_EQ(rr->Agree, 0);
  TParse_FT_DOWNLOAD_TRANS_S t;
  t.ResID = 1002;
  t.PackNo = 0;
  t.PackData = data.substr(0, 1024);
  t.PackLen = 1024;
  auto* tr = Exchange<TParse_FT_DOWNLOAD_TRANS_R>(fx, t, u);
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->RetCode, 1);
  // While down, nothing answers; afterwards the unit works again.
  fx.Sim->SetFaults(u, Spec("restart-after=0:600"));
  EXPECT_EQ(Query(fx, u), nullptr);  // three sends 100 ms apart, all within the down time
  EXPECT_TRUE(WaitUntil([&] { return Query(fx, u) != nullptr; }, 5000));
}

// A resend repeats the whole frame; a new command that happens to reuse a
// command ID (the system restarted, its counter starts elsewhere) is executed.
TEST(FaultSim, ResendsAreRecognisedByTheWholeFrame) {
  TSimFixture fx(62, 1);
  ASSERT_TRUE(fx.Sim->Start());
  const std::string u = fx.Unit(0);
  const std::string data(2000, 'z');
  TParse_FT_DOWNLOAD_REQ_S req;
  req.ResID = 1001;
  req.TotalLen = static_cast<uint32_t>(data.size());
  req.PackLen = 1024;
  req.MD5Str = MD5Raw(data);
  req.FileName = "DeviceMapTable.csv";
  ASSERT_NE(Exchange<TParse_FT_DOWNLOAD_REQ_R>(fx, req, u, 700), nullptr);
  for (uint16_t no = 0; no < 2; ++no) {
    TParse_FT_DOWNLOAD_TRANS_S t;
    t.ResID = 1001;
    t.PackNo = no;
    t.PackData = data.substr(no * 1024, 1024);
    t.PackLen = static_cast<uint16_t>(t.PackData.size());
    auto* tr = Exchange<TParse_FT_DOWNLOAD_TRANS_R>(fx, t, u, 701);  // both packets under one ID
    ASSERT_NE(tr, nullptr);
    EXPECT_EQ(tr->RetCode, 0) << "packet " << no;
  }
  TParse_FT_DOWNLOAD_END_S e;
  e.ResID = 1001;
  auto* er = Exchange<TParse_FT_DOWNLOAD_END_R>(fx, e, u, 702);
  ASSERT_NE(er, nullptr);
  EXPECT_EQ(er->RetCode, 0);
  ASSERT_TRUE(fx.Sim->Resource(u, 1001).has_value());
  EXPECT_EQ(fx.Sim->Resource(u, 1001)->Data, data);
}

// Discovery's IP set-up moves the unit: it answers the command protocol at the
// new address, no longer at the old one, and keeps what it stored.
TEST(FaultSim, AUnitGivenANewAddressAnswersThere) {
  TSimFixture fx(63, 2, [](TDevSimOptions& o) {
    o.DiscoveryAddress = "127.22.63.3";
    o.DiscoveryPort = 13363;
  });
  ASSERT_TRUE(fx.Sim->Start());
  const std::string oldIP = fx.Unit(0), newIP = fx.Addr(40);
  // Something stored before the move.
  fx.Sim->SetFaults(oldIP, TDevSimFaults{});
  TParse_FT_DOWNLOAD_REQ_S req;
  req.ResID = 1012;
  req.TotalLen = 3;
  req.PackLen = 1024;
  req.MD5Str = MD5Raw("abc");
  req.FileName = "IMNameListTable.csv";
  ASSERT_NE(Exchange<TParse_FT_DOWNLOAD_REQ_R>(fx, req, oldIP), nullptr);
  TParse_FT_DOWNLOAD_TRANS_S t;
  t.ResID = 1012;
  t.PackData = "abc";
  t.PackLen = 3;
  ASSERT_NE(Exchange<TParse_FT_DOWNLOAD_TRANS_R>(fx, t, oldIP), nullptr);
  TParse_FT_DOWNLOAD_END_S e;
  e.ResID = 1012;
  ASSERT_NE(Exchange<TParse_FT_DOWNLOAD_END_R>(fx, e, oldIP), nullptr);

  TNetIPNode unit = fx.Sim->Discovery()->Units()[0];
  ASSERT_EQ(unit.IP, oldIP);
  unit.IP = newIP;
  unit.Mask = "255.255.0.0";
  fx.Sim->Discovery()->OnDatagram(BuildIPSetup(unit, dptIPSetup), fx.Sys);

  auto* q = Query(fx, newIP, 1012);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->RetState, 0);  // still holds the name list
  EXPECT_EQ(q->MD5str, MD5Raw("abc"));
  EXPECT_EQ(Query(fx, oldIP, 1012), nullptr);
  EXPECT_NE(Query(fx, fx.Unit(1)), nullptr);
  const auto ips = fx.Sim->UnitIPs();
  EXPECT_EQ(ips[0], newIP);
  EXPECT_TRUE(fx.Sim->Resource(newIP, 1012).has_value());
  EXPECT_TRUE(std::filesystem::exists(fx.Store + "/" + newIP));  // the store moved with it

  // An address another unit has is not taken: that unit keeps answering there.
  TNetIPNode other = fx.Sim->Discovery()->Units()[0];
  other.IP = fx.Unit(1);
  fx.Sim->Discovery()->OnDatagram(BuildIPSetup(other, dptIPSetup), fx.Sys);
  EXPECT_NE(Query(fx, fx.Unit(1)), nullptr);
  EXPECT_EQ(fx.Sim->UnitIPs()[1], fx.Unit(1));
}
