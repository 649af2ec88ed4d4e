/*
 * End-to-end tests of the command-line upgrade, run against a simulated site (TRig) that records
 * the parsed result lines, stderr and unit state. MakePackage writes firmware ZIPs into the rig's
 * folder, built from an upgrade.ini made by UpgradeIni. Each test runs the front end through
 * rig.Cli and checks its exit code, the per-unit status and brief, and what the simulator holds.
 * As the tests expect, the exit code is 3 when some unit fails, 1 when the package is refused, and
 * 0 when every unit finishes.
 */
#include <gtest/gtest.h>

#include "EngineE2E.h"
#include "TestPackage.h"

using e2e::TRig;

namespace {

// A firmware package made here with libzip: an image and an upgrade.ini.
std::string MakePackage(const TRig& rig, const std::string& name, const std::string& ini,
                        const std::string& iniPath = "pkg/upgrade.ini") {
  // The image is 5000 copies of one byte, and entries go under "pkg/". The ini lands at iniPath,
  // so a caller can move or misname it.
  return testpkg::WritePackage((rig.Dir / name).string(), ini, std::string(5000, '\x5C'), "pkg/", iniPath);
}

using testpkg::UpgradeIni;

}  // namespace

TEST(EndToEndUpgrade, UpgradesMatchingUnitsAndRefusesAnotherType) {
  TRig rig(20);
  const std::string pkg = MakePackage(rig, "dsim.zip", UpgradeIni(TDevSim::DefaultUnitDevType(3), "V2.0.1"));
  // NodeID 3 is a door-station-and-monitor unit, 4 a door-station unit.
  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "3,4"}), 3) << rig.Err;
  // There is one result line per node, in --nodes order.
  ASSERT_EQ(rig.Lines.size(), 2u);
  EXPECT_EQ(rig.Lines[0].Status + "|" + rig.Lines[0].Brief, "Finished|Finished");
  EXPECT_EQ(rig.Lines[1].Status + "|" + rig.Lines[1].Brief, "Failed|Invalid device type!");
  EXPECT_EQ(rig.Sim->Version(rig.IPOf(3)), "V2.0.1");
  // Progress on stderr, a line per state change seen.
  EXPECT_NE(rig.Err.find("3 " + rig.IPOf(3) + " 100% Finished\n"), std::string::npos) << rig.Err;
  EXPECT_NE(rig.Err.find("4 " + rig.IPOf(4) + " 0% Invalid device type!\n"), std::string::npos) << rig.Err;

  // This package takes unit 5's type, and exit 0 expects both 5 and 6 to accept it.
  const std::string one = MakePackage(rig, "im.zip", UpgradeIni(TDevSim::DefaultUnitDevType(5), "V3"));
  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", one, "--nodes", "5,6"}), 0) << rig.Err;
}

TEST(EndToEndUpgrade, BadPackagesAreRefusedBeforeAnyUnitIsContacted) {
  TRig rig(21);
  const std::string type = TDevSim::DefaultUnitDevType(3);
  const std::string notZip = (rig.Dir / "fw.zip").string();
  std::ofstream(notZip, std::ios::binary) << "this is not a ZIP archive";
  // Three packages are tried: a misspelt version section, an empty ini, and a file that is not a
  // ZIP archive.
  for (const std::string& pkg : {MakePackage(rig, "spelling.zip", UpgradeIni(type, "V2", "[FIRMWARE VER]")),
                                 MakePackage(rig, "noini.zip", ""), notZip}) {
    EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "3"}), 1) << pkg;
    // rfind at position 0 checks that stderr starts with the message.
    EXPECT_EQ(rig.Err.rfind("Bad firmware file!\n", 0), 0u) << rig.Err;
    EXPECT_TRUE(rig.Lines.empty());
  }
  // Across all three refused runs, unit 3 received no command at all.
  EXPECT_EQ(rig.Sim->CommandsReceived(rig.IPOf(3)), 0);
}

TEST(EndToEndUpgrade, WrongVersionLengthOrDigestAfterTheInstall) {
  TRig rig(22, [](TDevSimOptions& o) {
    // Each faulted unit starts from DefaultFaults, so only the one flag differs.
    o.Faults["127.43.22.11"] = o.Faults["127.43.22.13"] = o.Faults["127.43.22.14"] = o.DefaultFaults;
    o.Faults["127.43.22.11"].WrongVersion = true;  // NodeID 3
    o.Faults["127.43.22.13"].WrongLength = true;   // NodeID 5
    o.Faults["127.43.22.14"].WrongMD5 = true;      // NodeID 6
  });
  // Units 3, 5 and 6 report their own types; one package per type.
  struct TCase {
    int node;
    uint8_t type;
    const char* message;
  };
  // Unit 6 reports type 5, so its package is built for type 5 and passes the type check before
  // failing its digest.
  for (const TCase& c : {TCase{3, 3, "Upgrade Fail,invalid version!"}, TCase{5, 5, "Upgrade Fail,length error!"},
                         TCase{6, 5, "Upgrade Fail, md5 check error!"}}) {
    const std::string pkg = MakePackage(rig, "fw" + std::to_string(c.node) + ".zip",
                                        UpgradeIni(TDevSim::DefaultUnitDevType(c.type), "V9"));
    EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", std::to_string(c.node)}), 3);
    ASSERT_EQ(rig.Lines.size(), 1u);
    EXPECT_EQ(rig.Lines[0].Brief, c.message);
  }
}

TEST(EndToEndUpgrade, AMissingRestartReportEndsAfterTheTimeout) {
  TRig rig(23, [](TDevSimOptions& o) { o.DefaultFaults.NoFinishedReport = true; });
  const std::string pkg = MakePackage(rig, "fw.zip", UpgradeIni(TDevSim::DefaultUnitDevType(3), "V2"));
  // --timeout 1 keeps the wait for the missing restart report short.
  EXPECT_EQ(rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "3", "--timeout", "1"}), 3);
  ASSERT_EQ(rig.Lines.size(), 1u);
  EXPECT_EQ(rig.Lines[0].Brief, "Upgrade Fail,no restart report!");
}
