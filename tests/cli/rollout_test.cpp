// Staged firmware rollouts: pilots first, a failed pilot holding the rest, and
// units already at the package's version left out.
#include <gtest/gtest.h>

#include "engines/EngineE2E.h"
#include "engines/RolloutStages.h"
#include "engines/fault_rig.h"

using fault::TFaultRig;

namespace {

// Due hands out each unit at most once. With 0 pilots all units come at once. With n pilots the
// first n come first, and the rest come only after those report success through Finished.
TEST(RolloutStages, PilotsGoFirstAndAFailedPilotHoldsTheRest) {
  TRolloutStages none({"a", "b", "c"}, 0);
  EXPECT_EQ(none.Due(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(none.Due().empty()) << "each unit is given once";

  TRolloutStages good({"a", "b", "c"}, 1);
  EXPECT_EQ(good.Due(), std::vector<std::string>{"a"});
  EXPECT_TRUE(good.Due().empty()) << "the rest wait for the pilot";
  good.Finished("a", true);
  EXPECT_EQ(good.Due(), (std::vector<std::string>{"b", "c"}));

  // The loop is run once for each choice a user can make after a failed pilot. Held stays set and
  // Due stays empty, even after the other pilot succeeds, until Continue or Cancel is called.
  // Cancel moves the remaining unit to NotStarted instead of Due.
  for (const bool goOn : {true, false}) {
    TRolloutStages s({"a", "b", "c"}, 2);
    EXPECT_EQ(s.Due(), (std::vector<std::string>{"a", "b"}));
    s.Finished("a", false);
    EXPECT_TRUE(s.Held());
    EXPECT_TRUE(s.Due().empty()) << "the other pilot is still running";
    s.Finished("b", true);
    EXPECT_TRUE(s.Due().empty()) << "held until the user decides";
    goOn ? s.Continue() : s.Cancel();
    EXPECT_FALSE(s.Held());
    EXPECT_EQ(s.Due(), goOn ? std::vector<std::string>{"c"} : std::vector<std::string>{});
    EXPECT_EQ(s.NotStarted(), goOn ? std::vector<std::string>{} : std::vector<std::string>{"c"});
  }

  // Surrounding blanks are ignored when versions are compared. Two empty versions do not match, so
  // a unit with no known version is never left out.
  EXPECT_TRUE(AtPackageVersion(" V7 ", "V7"));
  EXPECT_FALSE(AtPackageVersion("V1.0.0", "V7"));
  EXPECT_FALSE(AtPackageVersion("", ""));
}

TEST(RolloutCli, AFailedPilotHoldsTheRestAndCurrentUnitsAreSkipped) {
  // Unit 5 is the only pilot of nodes 5 and 6, and it carries the RefuseEnd fault, so it fails.
  // The simulator's command count then shows that unit 6 was held without being contacted.
  TFaultRig rig(41, {}, false);
  rig.SetFaults(5, [](TDevSimFaults& f) { f.RefuseEnd = 2; });
  const std::string pkg = rig.Package(TDevSim::DefaultUnitDevType(5), "V7");
  const std::string ip6 = rig.IPOf(6);

  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "5,6", "--pilot", "1"}), 3) << rig.Err;
  auto lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 2u) << rig.Out;
  EXPECT_EQ(lines[0].Status, "Failed");
  EXPECT_EQ(lines[1].Status + "|" + lines[1].Brief, "Held|A pilot unit failed: the other units are held.");
  EXPECT_NE(rig.Err.find("A pilot unit failed"), std::string::npos) << rig.Err;
  EXPECT_EQ(rig.Sim->CommandsReceived(ip6), 0) << "the held unit was never contacted";

  // A good pilot lets the rest follow; then both are at the package's version and left out.
  rig.SetFaults(5, [](TDevSimFaults&) {});
  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "5,6", "--pilot", "1"}), 0) << rig.Err;
  lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 2u) << rig.Out;
  EXPECT_EQ(lines[0].Status + lines[1].Status, "FinishedFinished") << rig.Out;
  EXPECT_EQ(rig.Sim->Version(ip6), "V7");

  // Both units now report the package's version, so --skip-current leaves each one out.
  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "5,6", "--skip-current"}), 0) << rig.Err;
  lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 2u) << rig.Out;
  for (const auto& l : lines) EXPECT_EQ(l.Status + "|" + l.Brief, "Skipped|Skipped: already at this version");
}

}  // namespace
