#include <gtest/gtest.h>

#include <mutex>

#include "NetTestUtil.h"
#include "WaitUntil.h"
#include "net/Bytes.h"
#include "net/IPNodeSearch.h"
#include "net/NetRuntime.h"

// Addresses 127.31.<n>.x and ports 13100 + n per test. Nothing here is ever sent
// to the multicast group: every thread either has a loopback target or is
// expected to send nothing.
namespace {

std::string Addr(int n, int host) { return "127.31." + std::to_string(n) + "." + std::to_string(host); }

TDiscoveryOptions LoopbackOptions(int n) {
  TDiscoveryOptions o;
  o.BindAddress = Addr(n, 1);
  o.Target = Addr(n, 2);
  o.LocalPort = o.RemotePort = static_cast<uint16_t>(13100 + n);
  return o;
}

TNetIPNode Node(const std::string& ip, int id, const std::string& serial = "SN1") {
  TNetIPNode x;
  x.IP = ip;
  x.Nodeid = id;
  x.Serialno = serial;
  x.DevType = "GU";
  x.Mac = "0A0B0C0D0E0F";
  x.Mask = "255.0.0.0";
  x.Gateway = "127.0.0.1";
  return x;
}

}  // namespace

TEST(DiscoveryThread, EachInterfaceGetsItsOwnSearchPacket) {
  TDiscoveryOptions o = LoopbackOptions(1);
  o.Interfaces = std::vector<std::string>{"10.9.8.1", "172.16.0.9"};
  TFakeDevice target(o.Target, o.RemotePort, nullptr);
  ASSERT_TRUE(target.Ok());
  TIPNodeSearchThread t(o);
  t.SearchNodeID = 12;
  t.DoMulticastSearch();
  ASSERT_TRUE(target.WaitReceived(2));
  auto got = target.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], BuildSearchRequest("10.9.8.1", 12));
  EXPECT_EQ(got[1], BuildSearchRequest("172.16.0.9", 12));

  // No active interface: a pass sends nothing.
  o.Interfaces = std::vector<std::string>{};
  TIPNodeSearchThread none(o);
  none.DoMulticastSearch();
  EXPECT_EQ(none.PacketsSent(), 0);
}

TEST(DiscoveryThread, LoopbackBindNeverSendsByMulticastOrToAnotherInterface) {
  struct TCase {
    std::string Target, Dest;
  } cases[] = {
      {"", ""},                   // no target: the group is never used from loopback
      {"10.20.30.40", ""},        // a target outside loopback is refused
      {Addr(2, 2), Addr(2, 2)},   // a loopback target is used
  };
  for (const auto& c : cases) {
    TDiscoveryOptions o = LoopbackOptions(2);
    o.Target = c.Target;
    TIPNodeSearchThread t(o);
    EXPECT_EQ(t.Destination(), c.Dest) << c.Target;
    EXPECT_EQ(t.SelfIPList(), std::vector<std::string>{Addr(2, 1)});
    // The outgoing multicast interface is pinned to the bound address.
    EXPECT_EQ(t.SenderInterface(), Addr(2, 1));
    if (c.Dest.empty()) {
      t.DoMulticastSearch();
      EXPECT_FALSE(t.SmallSearch(Node("127.0.0.9", 1)));
      EXPECT_FALSE(t.SetupNode(Node("127.0.0.9", 1)));
      EXPECT_FALSE(t.ModifyNodeID(Node("127.0.0.9", 1), 2));
      EXPECT_EQ(t.PacketsSent(), 0) << c.Target;
    }
  }
  // Without a bind address the defaults are the specified group and port.
  TIPNodeSearchThread def(TDiscoveryOptions{});
  EXPECT_EQ(def.Destination(), "236.6.6.1");
  EXPECT_EQ(def.Options().RemotePort, 25007);
}

TEST(DiscoveryThread, RepliesAreListedOnceAndReportedByKind) {
  TIPNodeSearchThread t(LoopbackOptions(3));
  std::vector<const TNetIPNode*> found;
  std::vector<TNetIPNode> setups;
  std::vector<std::pair<int, TNetIPNode>> ids;
  t.OnNodeFound = [&](const TNetIPNode* n) { found.push_back(n); };
  t.OnIPSetupReply = [&](TNetIPNode n) { setups.push_back(n); };
  t.OnNodeIDReply = [&](uint8_t r, TNetIPNode n) { ids.emplace_back(r, n); };

  const std::string reply = BuildSearchReply(Node("127.5.5.5", 4), "127.0.0.1");
  for (int pass = 0; pass < 5; ++pass) t.OnMsgReceive(reply, "127.5.5.5");  // answers all five passes
  t.OnMsgReceive(reply, "127.5.5.6");              // same node, another sender: a new entry
  t.OnMsgReceive(reply.substr(0, 75), "127.5.5.7");  // too short
  t.OnMsgReceive("switch" + BuildSearchReply(Node("127.5.5.8", 8, "SN8"), "").substr(6), "127.5.5.8");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->IP, "127.5.5.5");
  EXPECT_EQ(found[1]->IP, "127.5.5.5");
  EXPECT_EQ(found[2]->Nodeid, 8);
  EXPECT_EQ(t.FindNodes().size(), 3u);

  TNetIPNode s = Node("127.6.6.6", 9);
  s.Oldip = "127.6.6.1";
  t.OnMsgReceive(BuildIPSetup(s, dptIPSetupReply), "127.6.6.6");
  t.OnMsgReceive(BuildIPSetup(s, dptIPSetupReply).substr(0, 61), "127.6.6.6");
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].Oldip, "127.6.6.1");
  EXPECT_EQ(setups[0].IP, "127.6.6.6");

  t.OnMsgReceive(BuildNodeIDReply(Node("127.7.7.7", 11), 0), "127.7.7.8");
  t.OnMsgReceive(BuildNodeIDReply(Node("127.7.7.7", 11), 5).substr(0, 58), "127.7.7.8");
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].first, 0);
  EXPECT_EQ(ids[0].second.Nodeid, 11);
  EXPECT_EQ(ids[0].second.IP, "127.7.7.8");  // the sender's address, for both
  EXPECT_EQ(ids[0].second.Oldip, "127.7.7.8");
}

TEST(DiscoveryThread, SearchPassesAreBoundedAndLogged) {
  std::string logPath = TempPath("discovery-log.txt");
  TDiscoveryOptions o = LoopbackOptions(4);
  o.PassIntervalMs = 30;
  TNetRuntime rt({o.BindAddress, logPath, o.Target});
  TFakeDevice target(o.Target, o.RemotePort, nullptr);
  ASSERT_TRUE(target.Ok());
  TIPNodeSearchThread t(o);
  ASSERT_TRUE(t.Open());
  TIPNodeSearchThread second(o);
  EXPECT_FALSE(second.Open());  // the port is taken
  t.Search = true;
  t.Start();
  EXPECT_TRUE(t.Running());
  // Five passes, then no more: the count cannot pass 5 once it has reached it.
  ASSERT_TRUE(WaitUntil([&] { return t.SendCount() >= 5 && target.Received().size() >= 5; }, 5000));
  t.Stop();
  EXPECT_FALSE(t.Running());
  EXPECT_EQ(t.SendCount(), 5);
  EXPECT_EQ(target.Received().size(), 5u);
  rt.Log().Flush();
  std::string log = ReadWholeFile(logPath);
  EXPECT_NE(log.find("UDP S:" + o.Target + " " + HexUpper(BuildSearchRequest(o.BindAddress, 0))), std::string::npos);
}
