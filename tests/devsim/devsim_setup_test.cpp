/*
 * Checks that a saved project becomes simulator units and that the simulator's command line parses
 * into options. The project test builds nodes in memory, saves them to a temporary file and loads
 * that file, so it goes through the project file format rather than the objects. The command-line
 * test checks parsed values and a table of argument lists that must be rejected.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SimTestUtil.h"
#include "devsim/DevSimArgs.h"
#include "model/DeviceNode.h"
#include "model/Project.h"
#include "net/Bytes.h"

TEST(DevSimSetup, ProjectUnitsOnLoopbackWithTheirStations) {
  TProject p;
  auto addUnit = [&](int32_t id, uint8_t type, const std::string& ip) {
    auto n = std::make_unique<TIPNode>();
    n->NodeID = id;
    n->IP = ip;
    n->SetIPNodeType(type);
    // SortAdd takes the node and returns the stored one, so stations can be added to it
    // afterwards.
    return p.IPNodes.SortAdd(std::move(n));
  };
  TIPNode* cs = addUnit(1, 2, "127.22.20.1");
  auto st = std::make_unique<TCSNode>();
  st->Addr = "02";
  cs->CSNodes()->Add(std::move(st));
  TIPNode* dsim = addUnit(2, 3, "127.22.20.2");
  dsim->DevType = "FROM-DISCOVERY";
  auto ds = std::make_unique<TDSNode>();
  ds->Addr = "01";
  dsim->DSNodes()->Add(std::move(ds));
  auto im = std::make_unique<TIMNode>();
  im->Addr = "128";
  dsim->IMNodes()->Add(std::move(im));
  addUnit(3, 1, "192.0.2.7");  // not loopback: left out
  addUnit(4, 4, "");           // no address: left out
  std::string file = (std::filesystem::temp_directory_path() / ("kvsim-" + std::to_string(::getpid()) + ".pf")).string();
  ASSERT_TRUE(p.SaveToFile(file));

  TDevSim sim;
  ASSERT_TRUE(sim.LoadProject(file));
  std::filesystem::remove(file);
  EXPECT_EQ(sim.UnitIPs(), (std::vector<std::string>{"127.22.20.1", "127.22.20.2"}));
  EXPECT_EQ(sim.Skipped().size(), 2u);
  EXPECT_EQ(TrimCtl(sim.PropertyValue("127.22.20.1", 0xFFFF, 2)), TDevSim::DefaultUnitDevType(2));
  EXPECT_EQ(TrimCtl(sim.PropertyValue("127.22.20.1", 321, 2)), "KV-CS");  // "02" + 319
  EXPECT_EQ(TrimCtl(sim.PropertyValue("127.22.20.2", 0xFFFF, 2)), "FROM-DISCOVERY");
  // The DS address "01" lands at 320, while the IM address "128" is used as it stands.
  EXPECT_EQ(TrimCtl(sim.PropertyValue("127.22.20.2", 320, 2)), "KV-DS");
  EXPECT_EQ(TrimCtl(sim.PropertyValue("127.22.20.2", 128, 2)), "KV-IM");

  std::string why;
  // A file that cannot be read fails with a reason in why.
  EXPECT_FALSE(TDevSim().LoadProject("/no/such/file.pf", &why));
  EXPECT_FALSE(why.empty());
}

TEST(DevSimSetup, CommandLine) {
  TDevSimCmdLine cl;
  std::string err;
  ASSERT_TRUE(ParseDevSimArgs({"--project", "p.pf", "--store", "S", "--fault", "*:drop=10,seed=3", "--fault",
                               "127.0.1.5:refuse-pack=4@2,no-finish,delay=200", "--devtype", "127.0.1.5=GL-X",
                               "--res-port", "26008", "--duration", "5"},
                              cl, err))
      << err;
  EXPECT_EQ(cl.Project, "p.pf");
  EXPECT_EQ(cl.Options.StoreDir, "S");
  EXPECT_EQ(cl.Options.DefaultFaults.DropPercent, 10);
  const TDevSimFaults& f = cl.Options.Faults.at("127.0.1.5");
  EXPECT_EQ(f.DropPercent, 10);  // defaults first, then the unit's own
  EXPECT_EQ(f.Seed, 3u);
  // "refuse-pack=4@2" splits into the code 4 and the packet number 2.
  EXPECT_EQ(f.RefusePacket, 4);
  EXPECT_EQ(f.RefusePacketNo, 2);
  EXPECT_TRUE(f.NoFinishedReport);
  EXPECT_EQ(f.AnswerDelayMs, 200);
  EXPECT_EQ(cl.Options.DevTypes.at("127.0.1.5"), "GL-X");
  EXPECT_EQ(cl.Options.ResPort, 26008);
  EXPECT_EQ(cl.DurationSec, 5);

  // Each list must be rejected: no arguments, an option without its value, a drop above 100, an
  // unknown fault, a fault with no colon, a port above 65535, an unknown option and a device type
  // with no address before the equals sign.
  struct Bad {
    std::vector<std::string> args;
  } bad[] = {
      {{}},
      {{"--project"}},
      {{"--project", "p", "--fault", "127.0.0.1:drop=101"}},
      {{"--project", "p", "--fault", "127.0.0.1:explode"}},
      {{"--project", "p", "--fault", "nocolon"}},
      {{"--project", "p", "--res-port", "70000"}},
      {{"--project", "p", "--bogus", "1"}},
      {{"--project", "p", "--devtype", "=X"}},
  };
  for (const auto& b : bad) {
    TDevSimCmdLine c;
    // The failure message names the last argument, the one each case spoils.
    EXPECT_FALSE(ParseDevSimArgs(b.args, c, err)) << (b.args.empty() ? "(none)" : b.args.back());
  }
}
