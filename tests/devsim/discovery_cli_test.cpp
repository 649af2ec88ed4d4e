/*
 * Runs the command-line front end in process through CliMain against a TDevSim that serves a
 * project generated by the front end's own "new" command. TCliSim builds the project in a per-test
 * temporary directory, loads and starts the simulator, and adds the bind and discovery-target
 * options to each command. TCliRun splits the tab-separated standard output into rows and columns
 * for the checks. The tests cover discovery listing, changing address and node ID, refused or
 * failing commands with their exit codes, and the online, devtype and props commands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "Cli.h"
#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"

// The device commands of the front end against an in-process simulator. Units
// of a generated project sit on 127.32.<n>.{1,2,3,201}; the system binds
// 127.32.<n+100>.1 and the simulator answers discovery on 127.32.<n+100>.2.
// The commands use the real ports (25000, 25007, 25008) on these own addresses.
namespace {

struct TCliRun {
  int Code;
  std::string Out, Err;
  std::vector<std::vector<std::string>> Lines() const {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(Out);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cols;
      std::istringstream l(line);
      for (std::string col; std::getline(l, col, '\t');) cols.push_back(col);
      rows.push_back(cols);
    }
    return rows;
  }
};

struct TCliSim {
  explicit TCliSim(int n, const std::function<void(TDevSimOptions&)>& setup = {})
      : Seg("127.32." + std::to_string(n)), Sys("127.32." + std::to_string(n + 100) + ".1"),
        Disc("127.32." + std::to_string(n + 100) + ".2") {
    // The process ID and n in the name keep parallel test processes and different tests out of
    // each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("kvdisc-cli-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::filesystem::create_directories(dir);
    Dir = dir.string();
    Project = Dir + "/p.pf";
    // Runs with net false: generating a project needs no network options, so none are added.
    EXPECT_EQ(Run({"new", Project, "--segment", Seg, "--gu", "1", "--cs", "1", "--dsim", "2"}, false).Code, 0);
    TDevSimOptions o;
    o.DiscoveryAddress = Disc;
    // The callback runs before the simulator is built, so it can still change options such as
    // DevTypes.
    if (setup) setup(o);
    Sim = std::make_unique<TDevSim>(o);
    std::string why;
    // The project must be loaded before Start; a failure's reason is printed with the expectation.
    EXPECT_TRUE(Sim->LoadProject(Project, &why)) << why;
    EXPECT_TRUE(Sim->Start(&why)) << why;
  }
  ~TCliSim() {
    // The simulator is destroyed before its project directory is removed.
    Sim.reset();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(Dir, ec);
  }
  // With net true, "--bind Sys --discovery-target Disc" goes before the command's own arguments,
  // so every device command talks to this test's simulator.
  TCliRun Run(std::vector<std::string> args, bool net = true) const {
    std::vector<std::string> argv = {"kvdazoviz-cli"};
    if (net) argv.insert(argv.end(), {"--bind", Sys, "--discovery-target", Disc});
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    int code = CliMain(argv, out, err);
    return {code, out.str(), err.str()};
  }
  std::string Seg, Sys, Disc, Dir, Project;
  std::unique_ptr<TDevSim> Sim;
};

}  // namespace

// Discovery over one second should list the four generated units in node-ID order, each at Seg
// plus its node ID, marked Found, with the mask in the detail column.
TEST(DiscoveryCli, DiscoverListsEveryUnitSortedByNodeID) {
  TCliSim s(1);
  TCliRun r = s.Run({"discover", "--seconds", "1"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  auto rows = r.Lines();
  ASSERT_EQ(rows.size(), 4u) << r.Out;
  const char* ids[] = {"1", "2", "3", "201"};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(rows[i].size(), 4u);
    EXPECT_EQ(rows[i][0], ids[i]);
    EXPECT_EQ(rows[i][1], s.Seg + "." + ids[i]);
    EXPECT_EQ(rows[i][2], "Found");
    EXPECT_NE(rows[i][3].find("mask=255.255.255.0"), std::string::npos) << rows[i][3];
  }
}

TEST(DiscoveryCli, SetIPAndSetNodeIDChangeTheUnit) {
  TCliSim s(2);
  const std::string newIP = s.Seg + ".33";
  TCliRun r = s.Run({"set-ip", "--node-id", "3", "--ip", newIP, "--mask", "255.255.0.0", "--gateway", s.Seg + ".254"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  auto rows = r.Lines();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "3");
  EXPECT_EQ(rows[0][1], newIP);
  EXPECT_EQ(rows[0][2], "Updated");
  EXPECT_NE(rows[0][3].find("was " + s.Seg + ".3"), std::string::npos);

  // Renumbers the unit with node ID 2 to 7; the reported row carries the new ID.
  r = s.Run({"set-node-id", "--node-id", "2", "--new-id", "7"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  rows = r.Lines();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "7");
  EXPECT_EQ(rows[0][2], "Changed");

  // Units() keeps the units' own order, so index 1 is the unit that was node 2 and index 2 the one
  // that was node 3.
  auto units = s.Sim->Discovery()->Units();
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units[1].Nodeid, 7);
  EXPECT_EQ(units[2].IP, newIP);
  EXPECT_EQ(units[2].Mask, "255.255.0.0");

  // By serial number, through full search passes.
  r = s.Run({"set-node-id", "--serial", units[0].Serialno, "--new-id", "11"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(s.Sim->Discovery()->Units()[0].Nodeid, 11);
  // The project's own configuration, written back to one unit.
  r = s.Run({"set-ip", s.Project, "--nodes", "201"});
  // With a project and --nodes, set-ip takes the address from the project for node 201.
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Lines()[0][2], "Updated");
}

TEST(DiscoveryCli, FailuresAndRefusals) {
  // Each case runs on its own; the needle may be in either stream. Code 3 means no unit answered,
  // 2 a refused argument, 1 an unusable network setup. The last two cases run without the added
  // options and give their own: one has no discovery target, the other has a target off loopback.
  TCliSim s(3);
  struct TCase {
    std::vector<std::string> Args;
    bool Net;
    int Code;
    std::string Needle;  // in stdout or stderr
  } cases[] = {
      {{"set-ip", "--node-id", "99", "--ip", s.Seg + ".9", "--mask", "255.0.0.0", "--gateway", s.Seg + ".1",
        "--seconds", "1"},
       true, 3, "no unit with this node ID answered"},
      {{"set-node-id", "--node-id", "1", "--new-id", "501"}, true, 2, "--new-id"},
      {{"set-node-id", "--node-id", "1", "--serial", "X", "--new-id", "5"}, true, 2, "--serial"},
      {{"set-ip", "--node-id", "1", "--ip", "300.1.1.1", "--mask", "255.0.0.0", "--gateway", "1.1.1.1"}, true, 2, "--ip"},
      {{"--bind", s.Sys, "discover", "--seconds", "1"}, false, 1, "needs --discovery-target"},
      {{"--bind", s.Sys, "--discovery-target", "10.1.1.1", "discover"}, false, 1, "needs --discovery-target"},
  };
  for (const auto& c : cases) {
    TCliRun r = s.Run(c.Args, c.Net);
    EXPECT_EQ(r.Code, c.Code) << c.Args[0] << " " << r.Out << r.Err;
    EXPECT_NE((r.Out + r.Err).find(c.Needle), std::string::npos) << r.Out << r.Err;
  }
}

TEST(DeviceCli, OnlineDevtypeAndProps) {
  // Gives the unit at .2 its own device type for the devtype check below.
  TCliSim s(4, [](TDevSimOptions& o) { o.DevTypes["127.32.4.2"] = "CS-UNIT-X"; });
  // The lambda is called at once to build a fault set that makes unit 201 absent.
  s.Sim->SetFaults(s.Seg + ".201", [] {
    TDevSimFaults f;
    f.Absent = true;
    return f;
  }());
  TCliRun r = s.Run({"online", s.Project});
  // One offline unit makes the whole command exit 3, and its row still appears last with Offline;
  // limited to nodes 1 and 3 the command exits 0 with two rows.
  EXPECT_EQ(r.Code, 3) << r.Err;
  auto rows = r.Lines();
  ASSERT_EQ(rows.size(), 4u) << r.Out;
  EXPECT_EQ(rows[0][2], "Online");
  EXPECT_EQ(rows[1][2], "Online");
  EXPECT_EQ(rows[3][0], "201");
  EXPECT_EQ(rows[3][2], "Offline");
  r = s.Run({"online", s.Project, "--nodes", "1,3"});
  EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Lines().size(), 2u);

  r = s.Run({"devtype", "--ip", s.Seg + ".2"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  // A unit addressed by IP alone shows "-" in the node-ID column.
  EXPECT_EQ(r.Out, "-\t" + s.Seg + ".2\tOK\tCS-UNIT-X\n");

  // 65535 on the command line is the 0xFFFF address checked in the simulator; the three hex bytes
  // are read back as "01020A".
  r = s.Run({"props", "write", "--ip", s.Seg + ".1", "--addr", "65535", "--id", "40", "--hex", "01 02 0A"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(s.Sim->PropertyValue(s.Seg + ".1", 0xFFFF, 40), std::string("\x01\x02\x0A", 3));
  r = s.Run({"props", "read", "--ip", s.Seg + ".1", "--addr", "65535", "--id", "40", "--len", "3"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Lines()[0][3], "01020A");

  // Reading from the absent unit fails with exit 3 and a Failed row. A read without --len and a
  // write with the non-hex "0G" are refused with exit 2.
  r = s.Run({"props", "read", "--ip", s.Seg + ".201", "--addr", "65535", "--id", "2", "--len", "18"});
  EXPECT_EQ(r.Code, 3);
  EXPECT_EQ(r.Lines()[0][2], "Failed");
  EXPECT_EQ(s.Run({"props", "read", "--ip", s.Seg + ".1", "--addr", "1", "--id", "2"}).Code, 2);
  EXPECT_EQ(s.Run({"props", "write", "--ip", s.Seg + ".1", "--addr", "1", "--id", "2", "--hex", "0G"}).Code, 2);
  // Bound to loopback, a unit outside it is never contacted.
  EXPECT_EQ(s.Run({"devtype", "--ip", "10.1.2.3"}).Code, 1);
}
