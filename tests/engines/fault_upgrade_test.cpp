// Firmware upgrades against units with injected faults: unit 5 has the fault,
// unit 6 (same type) upgrades beside it and must finish. For every fault the
// upgrade ends within its bound with the engine's message, no worker is left,
// and a second upgrade once the fault is gone finishes.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "fault_rig.h"

using fault::TFaultRig;

namespace {

struct TCase {
  const char* Name;
  std::function<void(TDevSimFaults&, int packets)> Set;
  std::set<std::string> Messages;  // what unit 5 may end with ("Finished" included where it may get through)
  int LimitMs;
};

// Commands of an upgrade, counted by the unit: the type read, the request,
// the packets, the end, the install order, then the version checks.
const TCase kCases[] = {
      // The lost packet is followed by a cancel and two further attempts whose requests go unanswered.
      {"vanishes during the image transfer", [](TDevSimFaults& f, int p) { f.VanishAfter = 2 + p / 2; },
       {"Request Send Fail!"}, 5000},
      {"vanishes after the install order", [](TDevSimFaults& f, int p) { f.VanishAfter = 4 + p; },
       {"Check Version Fail"}, 8000},
      {"never reports its restart", [](TDevSimFaults& f, int) { f.NoFinishedReport = true; },
       {"Upgrade Fail,no restart report!"}, 8000},
      {"restarts during the image transfer", [](TDevSimFaults& f, int p) {
         f.RestartAfter = 2 + p / 2;
         f.RestartDownMs = 0;
       },
       {"Trans Break,Code:1!"}, 5000},
      {"restarts during the image transfer, down longer than three sends", [](TDevSimFaults& f, int p) {
         f.RestartAfter = 2 + p / 2;
         f.RestartDownMs = 5 * fault::kReplyMs;
       },
       {"Finished"}, 8000},
      {"answers the install order with an error reply", [](TDevSimFaults& f, int) { f.ErrorReplyCode = 0x3011; },
       {"Reboot error!"}, 5000},
      {"duplicates, reorders and delays its answers", [](TDevSimFaults& f, int) {
         f.DupPercent = 100;
         f.ReorderPercent = 100;
         f.AckDelayMs = fault::kReplyMs + 100;
       },
       {"Finished"}, 8000},
      {"loses 5 % of the datagrams", [](TDevSimFaults& f, int) {
         f.DropPercent = 5;
         f.Seed = 3;
       },
       {"Finished", "Device offline", "Request Send Fail!", "Trans Pack,Send Fail", "End Trans Send Fail!",
        "Reboot error!", "Check Version Fail"},
       15000},
};

class FaultUpgrade : public testing::TestWithParam<int> {};

}  // namespace

TEST_P(FaultUpgrade, OneUnitFailsAloneAndUpgradesOnceTheFaultIsGone) {
  const TCase& c = kCases[GetParam()];
  SCOPED_TRACE(c.Name);
  TFaultRig rig(11 + GetParam());
  const std::string type = TDevSim::DefaultUnitDevType(5);
  const int version = 2;
  {
    const std::string pkg = rig.Package(type, "V" + std::to_string(version));
    const int packets = static_cast<int>(TFaultRig::Packets(pkg));
    rig.SetFaults(5, [&](TDevSimFaults& f) { c.Set(f, packets); });
    auto out = rig.Upgrade(pkg, {5, 6}, 30000);
    EXPECT_FALSE(rig.TimedOut);
    EXPECT_LT(rig.ElapsedMs, c.LimitMs);
    EXPECT_EQ(rig.Engines->FirmDownloads().Count(), 0u);
    EXPECT_TRUE(c.Messages.count(out[5].Brief)) << out[5].Brief;
    std::cerr << c.Name << ": \"" << out[5].Brief << "\" after " << rig.ElapsedMs << " ms\n";
    EXPECT_EQ(out[6].Brief, "Finished");
    EXPECT_EQ(rig.Sim->Version(rig.IPOf(6)), "V" + std::to_string(version));
    // With the fault gone the unit upgrades.
    rig.Heal(5);
    auto again = rig.Upgrade(pkg, {5}, 8000);
    EXPECT_EQ(again[5].Brief, "Finished");
    EXPECT_EQ(rig.Sim->Version(rig.IPOf(5)), "V" + std::to_string(version));
  }
  rig.Shutdown();
  EXPECT_TRUE(rig.BackToBaselineThreads());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultUpgrade, testing::Range(0, static_cast<int>(std::size(kCases))));
