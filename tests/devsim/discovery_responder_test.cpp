/*
 * Tests the simulator's discovery responder from the requesting side. TDiscoveryRig starts a
 * TDevSim whose units sit on .10 upwards, with a discovery address and ports chosen from the test
 * number. Thread opens a TIPNodeSearchThread bound on .1 and aimed at the responder on .2. Its
 * reply callbacks run on the search thread and append to Setups or IDReplies under Lock, waking
 * WaitCount. The tests cover five full search passes, a search for one node, moving a unit to a
 * new address, changing a node ID, and refusing requesters off loopback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "WaitUntil.h"
#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"
#include "net/CommLog.h"
#include "net/IPNodeSearch.h"

// Addresses 127.32.<n>.x and discovery port 13300 + n per test: the system on
// .1, the responder on .2, units from .10.
namespace {

std::string Addr(int n, int host) { return "127.32." + std::to_string(n) + "." + std::to_string(host); }

struct TDiscoveryRig {
  // For n=1 the ports are 13301 for discovery, then 13402 and 13403; stepping by 2n keeps each
  // test's pair apart from the next one's, e.g. n=2 uses 13404 and 13405.
  TDiscoveryRig(int n, int units) : N(n), Port(static_cast<uint16_t>(13300 + n)) {
    TDevSimOptions o;
    o.DiscoveryAddress = Addr(n, 2);
    o.DiscoveryPort = Port;
    o.OnlinePort = static_cast<uint16_t>(13400 + 2 * n);
    o.ResPort = static_cast<uint16_t>(13401 + 2 * n);
    Sim = std::make_unique<TDevSim>(o);
    // Unit i gets host 10+i and node ID i+1, so the third unit is .12 with node ID 3.
    for (int i = 0; i < units; ++i) {
      TDevSimUnitConfig c;
      c.IP = Addr(n, 10 + i);
      c.NodeID = i + 1;
      c.IPNodeType = 1;
      EXPECT_TRUE(Sim->AddUnit(c));
    }
    std::string why;
    EXPECT_TRUE(Sim->Start(&why)) << why;
  }

  // A search thread on the system address, unicast to the responder.
  std::unique_ptr<TIPNodeSearchThread> Thread(bool search) {
    TDiscoveryOptions o;
    o.BindAddress = Addr(N, 1);
    o.Target = Addr(N, 2);
    // Both ends use the same port on different loopback addresses; the 40 ms pass interval keeps
    // the test short.
    o.LocalPort = o.RemotePort = Port;
    o.PassIntervalMs = 40;
    auto t = std::make_unique<TIPNodeSearchThread>(o);
    // With Search false, only the requests a test sends go out.
    t->Search = search;
    t->OnIPSetupReply = [this](TNetIPNode x) { Push(Setups, x); };
    // Replyver is overwritten with the result byte so the test can read it from the stored node.
    t->OnNodeIDReply = [this](uint8_t r, TNetIPNode x) {
      x.Replyver = r;  // the result byte, kept for the test
      Push(IDReplies, x);
    };
    EXPECT_TRUE(t->Open());
    t->Start();
    return t;
  }

  // The vector is changed under the lock and waiters are woken after it is released.
  void Push(std::vector<TNetIPNode>& v, const TNetIPNode& x) {
    {
      std::lock_guard<std::mutex> l(Lock);
      v.push_back(x);
    }
    Cv.notify_all();
  }
  // The predicate form also counts replies that came before the wait began and rides out spurious
  // wakeups; it returns false if fewer than count arrived in time.
  bool WaitCount(std::vector<TNetIPNode>& v, size_t count, int ms) {
    std::unique_lock<std::mutex> l(Lock);
    return Cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return v.size() >= count; });
  }

  int N;
  uint16_t Port;
  std::unique_ptr<TDevSim> Sim;
  std::mutex Lock;
  std::condition_variable Cv;
  std::vector<TNetIPNode> Setups, IDReplies;
};

}  // namespace

TEST(DiscoveryResponder, FivePassesListEveryUnitOnceFromItsOwnAddress) {
  TDiscoveryRig rig(1, 3);
  auto t = rig.Thread(true);
  // The wait asks for at least five sends, yet exactly five are expected after Stop, so the thread
  // makes no more than five passes. Each unit then appears once, in node-ID order, with a
  // 12-character serial and MAC unique to it.
  ASSERT_TRUE(WaitUntil([&] { return t->SendCount() >= 5 && t->FindNodes().size() >= 3; }, 5000));
  t->Stop();
  EXPECT_EQ(t->SendCount(), 5);
  auto found = t->FindNodes();
  ASSERT_EQ(found.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const TNetIPNode& n = found[i];
    EXPECT_EQ(n.Nodeid, i + 1);
    EXPECT_EQ(n.IP, Addr(1, 10 + i));
    EXPECT_EQ(n.DevType, TDevSim::DefaultUnitDevType(1));
    EXPECT_EQ(n.Serialno.size(), 12u);
    EXPECT_EQ(n.Mac.size(), 12u);
    EXPECT_TRUE(n.Canmodifyip);
  }
  EXPECT_NE(found[0].Serialno, found[1].Serialno);
  EXPECT_NE(found[0].Mac, found[1].Mac);
}

TEST(DiscoveryResponder, SmallSearchFindsOnlyTheNodeSoughtAndSetupMovesIt) {
  TDiscoveryRig rig(2, 3);
  auto t = rig.Thread(false);
  TNetIPNode ask;
  // Only the node ID is set, so only the unit with node ID 2, at .11, should answer.
  ask.Nodeid = 2;
  ASSERT_TRUE(t->SmallSearch(ask));
  ASSERT_TRUE(WaitUntil([&] { return !t->FindNodes().empty(); }, 3000));
  auto found = t->FindNodes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].IP, Addr(2, 11));

  std::vector<std::pair<std::string, std::string>> moves;
  // Registered before the set-ups so the successful move is recorded; it takes rig.Lock like the
  // reply callbacks.
  rig.Sim->Discovery()->SetOnUnitChanged([&](const TNetIPNode& b, const TNetIPNode& a) {
    std::lock_guard<std::mutex> l(rig.Lock);
    moves.emplace_back(b.IP, a.IP);
  });
  TNetIPNode rec = found[0];
  rec.Oldip = rec.IP;
  // Addresses the simulation may not take are refused without an answer.
  for (const char* bad : {"192.168.1.50", "not-an-ip"}) {
    rec.IP = bad;
    ASSERT_TRUE(t->SetupNode(rec));
  }
  rec.IP = Addr(2, 50);
  rec.Mask = "255.255.0.0";
  ASSERT_TRUE(t->SetupNode(rec));
  // The refused set-ups went first: an answer to them would have come before this one.
  ASSERT_TRUE(rig.WaitCount(rig.Setups, 1, 2000));
  // Exactly one reply: the two refused set-ups got none.
  ASSERT_EQ(rig.Setups.size(), 1u);
  EXPECT_EQ(rig.Setups[0].Oldip, Addr(2, 11));
  EXPECT_EQ(rig.Setups[0].IP, Addr(2, 50));
  EXPECT_EQ(rig.Setups[0].Mask, "255.255.0.0");
  EXPECT_EQ(rig.Setups[0].Serialno, rec.Serialno);
  {
    std::lock_guard<std::mutex> l(rig.Lock);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].second, Addr(2, 50));
  }

  // The unit now answers from its new address.
  ASSERT_TRUE(t->SmallSearch(ask));
  // FindNodes keeps earlier finds, so the answer from the new address is the second entry.
  ASSERT_TRUE(WaitUntil([&] { return t->FindNodes().size() >= 2; }, 3000));
  found = t->FindNodes();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].IP, Addr(2, 50));
}

TEST(DiscoveryResponder, NodeIDChangeMatchesSerialAndDeviceType) {
  TDiscoveryRig rig(3, 2);
  auto t = rig.Thread(false);
  // Index 1 is the unit with node ID 2 at .11. A request with the wrong device type gets no
  // answer, new ID 0 is answered with result 1 and the ID kept, and new ID 9 is answered with
  // result 0.
  TNetIPNode unit = rig.Sim->Discovery()->Units()[1];
  TNetIPNode wrongType = unit;
  wrongType.DevType = "OTHER";
  ASSERT_TRUE(t->ModifyNodeID(wrongType, 9));
  ASSERT_TRUE(t->ModifyNodeID(unit, 0));  // refused with a result code
  ASSERT_TRUE(t->ModifyNodeID(unit, 9));
  // The wrong-type request went first: an answer to it would have come before these.
  ASSERT_TRUE(rig.WaitCount(rig.IDReplies, 2, 2000));
  ASSERT_EQ(rig.IDReplies.size(), 2u);
  EXPECT_EQ(rig.IDReplies[0].Replyver, 1);
  EXPECT_EQ(rig.IDReplies[0].Nodeid, 2);
  EXPECT_EQ(rig.IDReplies[1].Replyver, 0);
  EXPECT_EQ(rig.IDReplies[1].Nodeid, 9);
  EXPECT_EQ(rig.IDReplies[1].Serialno, unit.Serialno);
  EXPECT_EQ(rig.IDReplies[1].IP, Addr(3, 11));
  EXPECT_EQ(rig.Sim->Discovery()->Units()[1].Nodeid, 9);
  // The other unit keeps node ID 1.
  EXPECT_EQ(rig.Sim->Discovery()->Units()[0].Nodeid, 1);
}

TEST(DiscoveryResponder, NeverListensOrAnswersOutsideLoopback) {
  TDiscoveryResponder outside({"10.1.2.3", 13399, 13399, false, nullptr});
  std::string why;
  // A responder on an address outside loopback does not start, and the reason names loopback.
  EXPECT_FALSE(outside.Start(&why));
  EXPECT_NE(why.find("loopback"), std::string::npos);

  auto path = std::filesystem::temp_directory_path() / ("kvdisc-" + std::to_string(::getpid()) + ".txt");
  TCommLog log;
  ASSERT_TRUE(log.StartLog(path.string()));
  // This responder is never started; datagrams go straight to OnDatagram and the log shows which
  // requesters were answered.
  TDiscoveryResponder r({Addr(4, 2), 13304, 13304, false, &log});
  r.AddUnit(TDiscoveryResponder::MakeUnit(Addr(4, 10), 1, "GU"));
  r.OnDatagram(BuildSearchRequest("", 0), "10.1.1.1");     // a requester off loopback: no answer
  r.OnDatagram(BuildSearchRequest("", 0), Addr(4, 1));     // on loopback: answered
  log.StopLog();
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(path);
  EXPECT_EQ(ss.str().find("DISC S:10.1.1.1"), std::string::npos);
  EXPECT_NE(ss.str().find("DISC S:" + Addr(4, 1)), std::string::npos);
}
