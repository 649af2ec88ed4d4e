// Commissioning a factory-fresh unit in the place of a project's DS & IM unit,
// against the simulator over loopback with discovery by unicast. The system
// binds 127.88.<n+100>.1, the simulator answers discovery on 127.88.<n+100>.2;
// project units sit on 127.88.<n>.x, factory units on 127.88.<n>.150 and up.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "Cli.h"
#include "devsim/DevSim.h"
#include "devsim/DiscoveryResponder.h"
#include "devsim/FactoryUnit.h"
#include "devsim/LibraryDefaults.h"
#include "engines/TestPackage.h"
#include "library/LibTestUtil.h"
#include "model/DeviceNode.h"
#include "model/IPNode.h"
#include "model/ParamValueStore.h"
#include "model/Project.h"
#include "tables/ResourceTable.h"

namespace {
const std::string kDSIMView = "4C537C56FD0452DDADE1E8F33A1C48F4";
const std::string kDSView = "755799C5DA5F5149A82CD76F67138D45";

// Exit code and both streams of one CliMain call, so a failing assertion can print all three.
struct TRun {
  int Code;
  std::string Out, Err;
};

// A project whose DS & IM unit (node 2) holds stored values for itself and its
// door station at bus address 1; the simulator runs its other units, not unit 2
// (the one that failed), and the factory units the test adds.
struct TSite {
  explicit TSite(int n) : Seg("127.88." + std::to_string(n)), Sys("127.88." + std::to_string(n + 100) + ".1"),
                          Disc("127.88." + std::to_string(n + 100) + ".2") {
    Project = Dir.File("p.pf");
    EXPECT_EQ(Run({"new", Project, "--segment", Seg, "--gu", "1", "--dsim", "2"}, false).Code, 0);
    TProject p;
    EXPECT_TRUE(p.LoadFromFile(Project));
    // Only the first DS & IM unit is taken; the !Unit test keeps later ones from replacing it.
    for (const auto& u : p.IPNodes)
      if (u->IPNodeType == ipntDSandIM && !Unit) Unit = u.get();
    EXPECT_NE(Unit, nullptr);
    Unit->ViewID = kDSIMView;
    auto ds = std::make_unique<TDSNode>();
    ds->ID = "STATION1";
    ds->Addr = "1";
    ds->ViewID = kDSView;
    Unit->DSNodes()->SortAdd(std::move(ds));
    // The unit's own stored values. The device name and both params are expected back on the new
    // unit, and the serial number must not be.
    TDeviceValueStore* s = p.ValueStoreManager.CreateNew(Unit->ID);
    s->PropertyValues.SetValueByID(1, "Lobby");        // DevName: written
    s->PropertyValues.SetValueByID(5, "KVIP00000001");  // SerialNo: the old unit's identity, never copied
    s->ParamValues.SetValueByID(100, "9");
    s->ParamValues.SetValueByID(121, "300");
    p.ValueStoreManager.CreateNew("STATION1")->ParamValues.SetValueByID(110, "7");
    // Copied out because Unit points into p, which ends with this constructor.
    NodeID = Unit->NodeID;
    UnitIP = Unit->IP;
    EXPECT_TRUE(p.SaveToFile(Project));

    TDevSimOptions o;
    o.DiscoveryAddress = Disc;
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(ShippedLib()));
    // Every unit but the replaced one answers in the simulator, so the replaced unit's address is
    // free for the factory unit to take.
    for (const auto& u : p.IPNodes) {
      if (u.get() == Unit) continue;
      TDevSimUnitConfig c;
      c.IP = u->IP;
      c.NodeID = u->NodeID;
      c.IPNodeType = u->IPNodeType;
      EXPECT_TRUE(Sim->AddUnit(c));
    }
  }
  // Stops the simulator before Sim and the scratch directory are destroyed.
  ~TSite() { Sim->Stop(); }

  // A factory unit at .150 + index with the unit's door station on its bus.
  void AddFactoryUnit(const std::string& serial, int index, const TDevSimFaults& faults = {}, const std::string& type = "") {
    TDevSimUnitConfig c;
    std::string why;
    ASSERT_TRUE(ParseFactoryUnit(serial + "@" + Seg + "." + std::to_string(150 + index), index, c, why)) << why;
    // This is the door station the project keeps a value for; the first test reads that value back
    // at bus address 320.
    c.Stations.push_back({320, "DS", "KV-DS4300"});
    c.Faults = faults;
    // The install delay is forced to 0, whatever faults the caller passed.
    c.Faults->InstallDelayMs = 0;
    c.DevType = type;
    ASSERT_TRUE(Sim->AddUnit(c, &why)) << why;
  }
  // Each test adds all its factory units before calling this.
  void Start() {
    std::string why;
    ASSERT_TRUE(Sim->Start(&why)) << why;
  }
  // Looks a unit up by serial in the simulator's discovery view. It returns an empty TNetIPNode
  // when no unit has that serial.
  TNetIPNode Discovered(const std::string& serial) const {
    for (const TNetIPNode& u : Sim->Discovery()->Units())
      if (u.Serialno == serial) return u;
    return {};
  }

  // With net, --bind and --discovery-target come before the command's own arguments, pointing the
  // CLI at this site's loopback addresses. Project creation runs with net false.
  TRun Run(std::vector<std::string> args, bool net = true) const {
    std::vector<std::string> argv = {"kvdazoviz-cli"};
    if (net) argv.insert(argv.end(), {"--bind", Sys, "--discovery-target", Disc});
    argv.insert(argv.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int code = CliMain(argv, out, err);
    return {code, out.str(), err.str()};
  }
  // Commissions the project's node with the shipped library; --seconds 3 and --wait 5 bound the
  // run, and any extra arguments follow.
  TRun Commission(const std::string& serial, std::vector<std::string> more = {}) const {
    std::vector<std::string> a = {"commission", Project, "--node", std::to_string(NodeID), "--serial", serial,
                                  "--lib", ShippedLib(), "--seconds", "3", "--wait", "5"};
    a.insert(a.end(), more.begin(), more.end());
    return Run(a);
  }

  TScratchDir Dir;
  std::string Seg, Sys, Disc, Project, UnitIP;
  int NodeID = 0;
  TIPNode* Unit = nullptr;  // valid only while building the project
  std::unique_ptr<TDevSim> Sim;
};

// "name\tState" of each line.
std::vector<std::string> StepStates(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) v.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
  return v;
}
}  // namespace

TEST(Commission, FactoryUnitTakesTheFailedUnitsPlaceWithTablesValuesAndFirmware) {
  TSite s(1);
  s.AddFactoryUnit("FAC0001", 0);
  s.Start();
  // A firmware package for KV-IPG2100 at V2.0.0 with a 3000-byte body; after the run the unit must
  // report that version.
  const std::string pkg = testpkg::WritePackage(s.Dir.File("fw.zip"), testpkg::UpgradeIni("KV-IPG2100", "V2.0.0"),
                                                std::string(3000, 'x'));
  const TRun r = s.Commission("FAC0001", {"--firmware", pkg});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(StepStates(r.Out), (std::vector<std::string>{"node-id\tDone", "ip\tDone", "wait\tDone", "tables\tDone",
                                                          "params\tDone", "firmware\tDone", "check\tDone"}));
  // Of the five stored values, the serial number is never copied. That leaves four: property 1 and
  // params 100 and 121 on the unit, and param 110 on its door station.
  EXPECT_NE(r.Out.find("params\tDone\t4 value(s) written and verified on 2 device(s)"), std::string::npos) << r.Out;

  const TNetIPNode now = s.Discovered("FAC0001");
  EXPECT_EQ(now.Nodeid, s.NodeID);
  EXPECT_EQ(now.IP, s.UnitIP);
  EXPECT_EQ(now.Mask, "255.255.255.0");
  for (uint16_t res : {1001, 1002, 1012, 1013, 1014})
    EXPECT_TRUE(s.Sim->Resource(s.UnitIP, res).has_value()) << res;
  // Stored text comes back as binary. "9" is the single byte 0x09, and "300" is the two bytes 0x01
  // 0x2C, which is 300 with the high byte first.
  EXPECT_EQ(s.Sim->PropertyValue(s.UnitIP, 65535, 100), std::string("\x09", 1));
  EXPECT_EQ(s.Sim->PropertyValue(s.UnitIP, 65535, 121), std::string("\x01\x2C", 2));
  EXPECT_EQ(s.Sim->PropertyValue(s.UnitIP, 65535, 1).substr(0, 5), "Lobby");
  EXPECT_NE(s.Sim->PropertyValue(s.UnitIP, 65535, 5).substr(0, 12), "KVIP00000001") << "identity items stay the unit's own";
  EXPECT_EQ(s.Sim->PropertyValue(s.UnitIP, 320, 110), std::string("\x07", 1)) << "the door station's stored value";
  EXPECT_EQ(s.Sim->Version(s.UnitIP), "V2.0.0");
}

TEST(Commission, AFailedStepIsResumedFromThatStep) {
  TSite s(2);
  TDevSimFaults refuse;
  refuse.RefuseRequest = 3;  // the unit refuses every download: the tables step fails
  s.AddFactoryUnit("FAC0002", 0, refuse);
  s.Start();
  // When tables fails, the later steps must read Skipped and check Not run, and exit code 3 marks
  // a failed step. No --firmware is given, so firmware stays Skipped in both runs.
  TRun r = s.Commission("FAC0002", {"--skip-params"});
  ASSERT_EQ(r.Code, 3) << r.Out << r.Err;
  EXPECT_EQ(StepStates(r.Out), (std::vector<std::string>{"node-id\tDone", "ip\tDone", "wait\tDone", "tables\tFailed",
                                                          "params\tSkipped", "firmware\tSkipped", "check\tNot run"}));
  EXPECT_NE(r.Err.find("step tables failed: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("--from-step tables"), std::string::npos) << r.Err;

  // The faults are cleared and the command count recorded first, so the resumed run can be shown
  // to have talked to the unit again.
  s.Sim->SetFaults(s.UnitIP, TDevSimFaults{});
  const int before = s.Sim->CommandsReceived(s.UnitIP);
  // Resuming from tables leaves the first three steps Not run. Params run this time because
  // --skip-params is not given.
  r = s.Commission("FAC0002", {"--from-step", "tables"});
  ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  EXPECT_EQ(StepStates(r.Out), (std::vector<std::string>{"node-id\tNot run", "ip\tNot run", "wait\tNot run",
                                                          "tables\tDone", "params\tDone", "firmware\tSkipped",
                                                          "check\tDone"}));
  EXPECT_GT(s.Sim->CommandsReceived(s.UnitIP), before);
  EXPECT_TRUE(s.Sim->Resource(s.UnitIP, 1001).has_value());
}

TEST(Commission, RefusedUnitsAndBadArgumentsWriteNothing) {
  TSite s(3);
  // The units needed by the cases below: one of another type, two sharing a serial, and a good one
  // for the bad firmware case.
  s.AddFactoryUnit("GUARD01", 0, {}, "KV-GL3200");
  s.AddFactoryUnit("TWIN01", 1);
  s.AddFactoryUnit("TWIN01", 2);
  s.AddFactoryUnit("FAC0003", 3);
  s.Start();
  struct TCase {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--serial", "GUARD01"}, "refused: The unit is of another kind (KV-GL3200"},
      {{"--serial", "TWIN01"}, "refused: Two units answer with serial number TWIN01"},
      {{"--serial", "NOSUCH", "--seconds", "1"}, "no unit with serial number NOSUCH answered"},
      {{"--serial", "TWIN01", "--mac", "020000000001"}, "give the new unit by --serial or by --mac"},
      {{"--serial", "TWIN01", "--from-step", "tablez"}, "unknown step 'tablez'"},
      {{"--serial", "FAC0003", "--firmware", s.Dir.File("missing.zip")}, "refused: Bad firmware file!"},
  };
  // Every refusal must end with exit code 1 and its own message, not the 3 of a failed step.
  for (const TCase& c : cases) {
    std::vector<std::string> a = {"commission", s.Project, "--node", std::to_string(s.NodeID), "--lib", ShippedLib()};
    a.insert(a.end(), c.args.begin(), c.args.end());
    const TRun r = s.Run(a);
    EXPECT_EQ(r.Code, 1) << c.err;
    EXPECT_NE(r.Err.find(c.err), std::string::npos) << r.Err;
  }
  // A Nodeid of 0 on every refused unit shows that none of them was written.
  for (const char* serial : {"GUARD01", "TWIN01", "FAC0003"})
    EXPECT_EQ(s.Discovered(serial).Nodeid, 0) << serial;
}

TEST(Commission, AUnitThatDoesNotComeBackEndsTheRunWithinTheBound) {
  TSite s(4);
  TDevSimFaults silent;
  silent.VanishAfter = 0;  // answers discovery, never the command protocol
  s.AddFactoryUnit("FAC0004", 0, silent);
  s.Start();
  const auto t0 = std::chrono::steady_clock::now();
  // --wait 2 bounds the wait step, and the 20-second check catches a run that hangs instead of
  // failing.
  const TRun r = s.Commission("FAC0004", {"--wait", "2"});
  const auto took = std::chrono::steady_clock::now() - t0;
  ASSERT_EQ(r.Code, 3) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("wait\tFailed\tThe unit did not answer at " + s.UnitIP + " within 2 s."), std::string::npos)
      << r.Out;
  EXPECT_LT(took, std::chrono::seconds(20));
}
