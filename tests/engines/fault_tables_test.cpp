// Table downloads and checks against units with injected faults. For every
// fault: the run ends within its limit with the step's message, no worker is
// left running, the units without the fault finish as usual, a unit keeps no
// half-received table, and a second run after the fault is gone succeeds.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "fault_rig.h"
#include "net/Frame.h"
#include "net/UDPCmdTransfer.h"

using fault::TFaultRig;

namespace {

const std::vector<int> kAllUnits = {1, 3, 4, 5, 6, 7, 8, 201};

// What a failed download step may say when datagrams are lost.
const std::set<std::string> kLossMessages = {"Request Send Fail!",   "Request No Reply!",   "Trans Pack,Send Fail",
                                             "Trans Pack,No Reply",  "End Trans Send Fail!", "End Trans No Reply!"};

void ExpectNoWorkers() {
  EXPECT_EQ(ResDownloadManager().Count(), 0u);
  EXPECT_FALSE(ResDownloadManager().AnyRunning());
  EXPECT_FALSE(ResCheckManager().AnyRunning());
}

// Every unit synchronized, holding each table of the chain byte for byte.
void ExpectAllSynchronized(TFaultRig& rig, const std::map<int, fault::TUnitOutcome>& out,
                           const std::vector<TTableKind>& chain) {
  for (const auto& [id, o] : out) {
    EXPECT_EQ(o.Sync, svSynchronized) << "unit " << id << ": " << o.Brief;
    for (TTableKind k : chain) EXPECT_TRUE(rig.Holds(k, id)) << "unit " << id << " table " << static_cast<int>(k);
  }
}

}  // namespace

// Loss of 1, 5 and 20 % of the datagrams, in and out, on every unit but 201.
TEST(FaultTables, DatagramLoss) {
  struct TCase {
    int Percent;
    uint32_t Seed;
    size_t MinSynced;  // of the seven lossy units
  } cases[] = {{1, 11, 7}, {5, 12, 7}, {20, 13, 6}};
  int n = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE("loss " + std::to_string(c.Percent) + "%");
    TFaultRig rig(n++);
    for (int id : kAllUnits)
      if (id != 201) rig.SetFaults(id, [&](TDevSimFaults& f) {
        f.DropPercent = c.Percent;
        f.Seed = c.Seed;
      });
    const auto& chain = AllResourcesChain();
    // The bound: every attempt of every table lost at its end, each step taking
    // its longest (packets and end every round), then the query and the cancel.
    long long boundMs = 0;
    for (int id : kAllUnits) {
      long long unitMs = 0;
      for (TTableKind k : chain) {
        const long long packets = std::max<long long>(1, (rig.Expected(k, id).size() + 1023) / 1024);
        const long long exchanges = (packets + 1) * fault::kStepRounds + 3;
        unitMs += fault::kAttempts * (exchanges * fault::kExchangeMaxMs + fault::kRetryPauseMs);
      }
      boundMs = std::max(boundMs, unitMs);
    }
    auto out = rig.RunTables(rwtDownload, chain, kAllUnits, static_cast<int>(boundMs) + 2000);
    EXPECT_FALSE(rig.TimedOut);
    EXPECT_LT(rig.ElapsedMs, boundMs + 2000);
    ExpectNoWorkers();
    size_t synced = 0;
    for (const auto& [id, o] : out) {
      if (o.Sync == svSynchronized) {
        if (id != 201) ++synced;
        for (TTableKind k : chain) EXPECT_TRUE(rig.Holds(k, id)) << "unit " << id << " table " << static_cast<int>(k);
      } else {
        EXPECT_EQ(o.Sync, svUnsynchronized);
        EXPECT_TRUE(kLossMessages.count(o.Brief)) << "unit " << id << ": " << o.Brief;
      }
    }
    EXPECT_EQ(out[201].Sync, svSynchronized);
    EXPECT_GE(synced, c.MinSynced);
    std::cerr << "loss " << c.Percent << "%: " << synced << " of 7 synchronized in " << rig.ElapsedMs << " ms (bound "
              << boundMs << " ms)\n";
    // Nothing is left locked or half-done: without the loss every unit gets through.
    for (int id : kAllUnits) rig.Heal(id);
    ExpectAllSynchronized(rig, rig.RunTables(rwtDownload, chain, kAllUnits, 20000), chain);
    ExpectAllSynchronized(rig, rig.RunTables(rwtCheck, chain, kAllUnits, 20000), chain);
    rig.Shutdown();
    EXPECT_TRUE(rig.BackToBaselineThreads());
  }
}

// Duplicated, reordered and late answers: acks late enough to make the system
// resend, returns that overtake their acks, and answers later than the
// return time-out.
TEST(FaultTables, DuplicatedReorderedAndDelayedAnswers) {
  TFaultRig rig(4);
  rig.SetFaults(3, [](TDevSimFaults& f) { f.DupPercent = 100; });
  rig.SetFaults(4, [](TDevSimFaults& f) { f.ReorderPercent = 100; });
  rig.SetFaults(5, [](TDevSimFaults& f) { f.AckDelayMs = 3 * fault::kReplyMs; });
  rig.SetFaults(6, [](TDevSimFaults& f) {
    f.DupPercent = 50;
    f.ReorderPercent = 50;
    f.AckDelayMs = fault::kReplyMs + 50;
    f.Seed = 5;
  });
  rig.SetFaults(1, [](TDevSimFaults& f) { f.AnswerDelayMs = fault::kReturnMs + 300; });
  const auto& chain = AllResourcesChain();
  auto out = rig.RunTables(rwtDownload, chain, {1, 3, 4, 5, 6, 201}, 30000);
  EXPECT_FALSE(rig.TimedOut);
  ExpectNoWorkers();
  EXPECT_EQ(out[1].Sync, svUnsynchronized);
  EXPECT_EQ(out[1].Brief, "Request Send Fail!");
  std::cerr << "dup/reorder/late acks: the run took " << rig.ElapsedMs << " ms\n";
  out.erase(1);
  ExpectAllSynchronized(rig, out, chain);
  // Each table was stored once: a duplicated or resent command is not executed twice.
  for (int id : {3, 5}) EXPECT_EQ(rig.Sim->Resource(rig.IPOf(id), 1002)->Data, rig.Expected(TTableKind::Gateway, id));
  rig.Heal(1);
  ExpectAllSynchronized(rig, rig.RunTables(rwtDownload, {TTableKind::Gateway}, {1}, 5000), {TTableKind::Gateway});
  rig.Shutdown();
  EXPECT_TRUE(rig.BackToBaselineThreads());
}

// Late and duplicated returns nobody waits for go to the transport's queue,
// which only the firmware engine drains: it keeps the newest, never all.
TEST(FaultTables, UnclaimedReturnsDoNotPileUp) {
  TNetRuntime net({"127.71.5.250", "", ""});
  TUDPCmdTransfer* t = UDPCmdTransferManager().GetTransfer(25008);
  ASSERT_NE(t, nullptr);
  const size_t sent = TUDPCmdTransfer::kMaxQueued + 500;
  for (size_t i = 0; i < sent; ++i)
    t->OnMsgReceive(BuildFrame(0xF1, "127.71.5.250", 0x30, 0x82, static_cast<uint16_t>(i % 60000 + 1), std::string(4, '\0')),
                    "127.71.5.10");
  size_t queued = 0;
  uint16_t first = 0;
  while (auto c = t->PickCmd()) {
    if (queued++ == 0) first = c->CmdID;
    EXPECT_EQ(c->FromIP, "127.71.5.10");
  }
  EXPECT_EQ(queued, TUDPCmdTransfer::kMaxQueued);
  EXPECT_EQ(first, 501);  // the oldest were dropped
}

// A unit that vanishes at the request, at the packet or at the end of a
// download: the failed step is followed by an unanswered cancel, then by the
// further attempts' requests, which go unanswered too; the run ends with the
// last failure's message within its bound, and no table is kept.
TEST(FaultTables, UnitVanishesMidTransfer) {
  struct TCase {
    int After;
    const char* Step;
  } cases[] = {{0, "request"}, {1, "packet"}, {2, "end"}};
  TFaultRig rig(6);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Step);
    rig.SetFaults(3, [&](TDevSimFaults& f) { f.VanishAfter = c.After; });
    auto out = rig.RunTables(rwtDownload, {TTableKind::Gateway}, {3, 5}, 10000);
    EXPECT_FALSE(rig.TimedOut);
    // Each attempt: the failed exchange and the cancel each give up after three sends.
    EXPECT_LT(rig.ElapsedMs, fault::kAttempts * (2 * fault::kExchangeMaxMs + fault::kRetryPauseMs));
    ExpectNoWorkers();
    EXPECT_EQ(out[3].Sync, svUnsynchronized);
    EXPECT_EQ(out[3].Brief, "Request Send Fail!");
    EXPECT_EQ(out[5].Sync, svSynchronized);
    std::cerr << "vanish-after=" << c.After << ": \"" << out[3].Brief << "\" after " << rig.ElapsedMs << " ms\n";
    EXPECT_FALSE(rig.Sim->Resource(rig.IPOf(3), 1002).has_value());
  }
  rig.Heal(3);
  ExpectAllSynchronized(rig, rig.RunTables(rwtDownload, {TTableKind::Gateway}, {3, 5}, 5000), {TTableKind::Gateway});
  rig.Shutdown();
  EXPECT_TRUE(rig.BackToBaselineThreads());
}

// A unit that restarts during a download forgets it: a resent packet is then
// refused by the unit (a refusal ends the run at once), or goes unanswered
// while the unit is still down; then the download starts again from the
// request and the unit, back up, takes the table.
TEST(FaultTables, UnitRestartsMidTransfer) {
  struct TCase {
    int DownMs;
    const char* Message;
  } cases[] = {{0, "Trans Break,Code:1!"}, {5 * fault::kReplyMs, "finished"}};
  TFaultRig rig(7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    rig.SetFaults(4, [&](TDevSimFaults& f) {
      f.RestartAfter = 1;  // the request is taken, the packet is lost to the restart
      f.RestartDownMs = c.DownMs;
    });
    const uint16_t resID = static_cast<uint16_t>(rig.ResID(TTableKind::Room, 4));
    const auto before = rig.Sim->Resource(rig.IPOf(4), resID);
    auto out = rig.RunTables(rwtDownload, {TTableKind::Room}, {4, 6}, 10000);
    EXPECT_FALSE(rig.TimedOut);
    EXPECT_LT(rig.ElapsedMs, 6 * fault::kExchangeMaxMs);
    ExpectNoWorkers();
    EXPECT_EQ(out[4].Brief, c.Message);
    std::cerr << "restart down " << c.DownMs << " ms: \"" << out[4].Brief << "\" after " << rig.ElapsedMs << " ms\n";
    EXPECT_EQ(out[6].Sync, svSynchronized);
    const auto after = rig.Sim->Resource(rig.IPOf(4), resID);
    if (out[4].Sync == svSynchronized) {
      EXPECT_TRUE(rig.Holds(TTableKind::Room, 4));
    } else {
      // What the unit held before (nothing, then the table of the first case) is kept whole.
      ASSERT_EQ(after.has_value(), before.has_value());
      if (after) {
        EXPECT_EQ(after->Data, before->Data);
      }
    }
    // Once up again, the unit takes a fresh download.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.DownMs));
    ExpectAllSynchronized(rig, rig.RunTables(rwtDownload, {TTableKind::Room}, {4}, 5000), {TTableKind::Room});
  }
  rig.Shutdown();
  EXPECT_TRUE(rig.BackToBaselineThreads());
}

// Error replies in place of the acks of one step: that step's failure message;
// a failed packet or end is followed by a cancel, a failed request is not.
TEST(FaultTables, ErrorReplies) {
  struct TCase {
    uint16_t Code;
    TResWorkType Work;
    const char* Message;
    int Cancels;
  } cases[] = {{0x3001, rwtDownload, "Request Send Fail!", 0},
               {0x3002, rwtDownload, "Trans Pack,Send Fail", 1},
               {0x3003, rwtDownload, "End Trans Send Fail!", 1},
               {0x3105, rwtCheck, "Request Send Fail", 0}};
  int n = 8, unit = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TFaultRig rig(n);
    const int id = std::vector<int>{3, 4, 5, 6}[unit++];
    // The units hold the table already, so a check has something to compare.
    ExpectAllSynchronized(rig, rig.RunTables(rwtDownload, {TTableKind::Gateway}, {id, 201}, 5000), {TTableKind::Gateway});
    rig.SetFaults(id, [&](TDevSimFaults& f) { f.ErrorReplyCode = c.Code; });
    auto out = rig.RunTables(c.Work, {TTableKind::Gateway}, {id, 201}, 5000);
    EXPECT_FALSE(rig.TimedOut);
    // An error reply ends an exchange at once, without waiting for time-outs.
    EXPECT_LT(rig.ElapsedMs, fault::kExchangeMaxMs);
    ExpectNoWorkers();
    EXPECT_EQ(out[id].Sync, svUnsynchronized);
    EXPECT_EQ(out[id].Brief, c.Message);
    std::cerr << "error reply to " << std::hex << c.Code << std::dec << ": \"" << out[id].Brief << "\" after "
              << rig.ElapsedMs << " ms\n";
    EXPECT_EQ(out[201].Sync, svSynchronized) << out[201].Brief;
    EXPECT_EQ(rig.Received(0x30, 0x04, id), c.Cancels);
  }
}
