// The installation audit against the device simulator over loopback, through
// the CLI as an installer runs it: units on 127.63.N.x with the real ports,
// the program bound to 127.63.N.250, N of the test's own. One unit is in step, one holds a stale
// table, one a changed parameter, one does not answer; a unit that never
// received anything holds none of the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "Cli.h"
#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "library/LibTestUtil.h"
#include "library/ViewDefaults.h"
#include "model/TestUnits.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a subnet of its own: ctest runs the tests of this file side by
// side, and their simulated units must not compete for the same addresses.
std::string gSeg = "127.63.21";
std::string Addr(int host) { return gSeg + "." + std::to_string(host); }

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun Cli(std::vector<std::string> args) {
  args.insert(args.begin(), {"kvdazoviz-cli", "--bind", Addr(250)});
  std::ostringstream out, err;
  int code = CliMain(args, out, err);
  return {code, out.str(), err.str()};
}

std::string IPGViewID() {
  // The newest view of the DS & IM unit, the model the simulator reports for that kind.
  std::string id, version;
  for (const auto& d : LoadViewDefaults(ShippedLib()))
    if (d.DeviceType == "KV-IPG2100" && d.Version > version) {
      id = d.ViewID;
      version = d.Version;
    }
  return id;
}

// The JSON object of one unit (each stands on a line of its own).
std::string UnitLine(const std::string& json, int nodeID) {
  std::istringstream in(json);
  std::string line;
  const std::string key = "{\"node\": " + std::to_string(nodeID) + ",";
  while (std::getline(in, line))
    if (line.find(key) != std::string::npos) return line;
  return {};
}

class InstallationAudit : public ::testing::Test {
protected:
  fs::path Dir = fs::temp_directory_path() / ("kvaudit-" + std::to_string(::getpid()));
  std::string File = (Dir / "site.pf").string();
  TProject P;
  std::unique_ptr<TDevSim> Sim;

  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    gSeg = "127.63." + std::to_string(21 + std::hash<std::string>{}(test) % 200);
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    P.Name = "Audit site";
    P.IPSeg = gSeg;
    const std::string view = IPGViewID();
    ASSERT_FALSE(view.empty());
    for (int n = 1; n <= 4; ++n) {
      TIPNode* u = testunits::AddUnit(P, n, ipntDSandIM, Addr(10 + n));
      if (n != 2) u->ViewID = view;  // unit 2 has no view of its own
      testunits::AddStation<TDSNode>(u->DSNodes(), "01", "Door " + std::to_string(n));
    }
    // Unit 1 stores what the device holds, unit 3 a value the device does not hold.
    P.ValueStoreManager.CreateNew(P.IPNodes[0]->ID)->ParamValues.SetValueByID(100, "6");
    P.ValueStoreManager.CreateNew(P.IPNodes[2]->ID)->ParamValues.SetValueByID(100, "5");
    P.SaveToFile(File);

    TDevSimOptions o;
    o.StoreDir = (Dir / "store").string();
    Sim = std::make_unique<TDevSim>(o);
    Sim->SetPropertyDefaults(LibraryDefaults(ShippedLib()));
    for (int n = 1; n <= 3; ++n) {  // unit 4 is switched off
      TDevSimUnitConfig c;
      c.IP = Addr(10 + n);
      c.NodeID = n;
      c.IPNodeType = ipntDSandIM;
      ASSERT_TRUE(Sim->AddUnit(c));
    }
    std::string why;
    ASSERT_TRUE(Sim->Start(&why)) << why;
  }

  void TearDown() override {
    Sim.reset();
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  TRun Audit(const std::string& nodes, const std::string& format = "json") {
    return Cli({"audit", File, "--nodes", nodes, "--format", format, "--lib", ShippedLib()});
  }
};

TEST_F(InstallationAudit, TellsOfflineStaleTableAndChangedParameterApart) {
  // Before any download a unit holds none of the tables.
  TRun fresh = Audit("1");
  EXPECT_EQ(fresh.Code, 3) << fresh.Err;
  const std::string unit1 = UnitLine(fresh.Out, 1);
  EXPECT_NE(unit1.find("\"tables\": {\"gateway\": \"not-held\", \"room\": \"not-held\", \"ds-names\": \"not-held\", "
                       "\"im-names\": \"not-held\", \"video\": \"not-held\", \"im-gu-map\": \"not-held\"}"),
            std::string::npos)
      << unit1;

  TRun download = Cli({"download", File, "--table", "all", "--nodes", "1,2,3"});
  ASSERT_EQ(download.Code, 0) << download.Out << download.Err;
  // A camera added to unit 2 afterwards changes its video table only.
  auto cam = std::make_unique<TVideoResource>();
  cam->ID = "CAM";
  cam->ResID = 1;
  cam->Name = "Gate";
  cam->Enabled = true;
  cam->ResType = rtCAM;
  P.IPNodes[1]->VideoResources.SortAdd(std::move(cam));
  P.SaveToFile(File);

  TRun all = Audit("all");
  EXPECT_EQ(all.Code, 3) << all.Err;
  const std::string inStep = UnitLine(all.Out, 1), stale = UnitLine(all.Out, 2), changed = UnitLine(all.Out, 3),
                    off = UnitLine(all.Out, 4);
  EXPECT_NE(inStep.find("\"state\": \"in-step\", \"online\": true, \"device_type\": \"KV-IPG2100\", "
                        "\"library_has_view\": true"),
            std::string::npos)
      << inStep;
  EXPECT_NE(inStep.find("\"firmware\": \"1.4.12\""), std::string::npos) << inStep;
  EXPECT_NE(inStep.find("\"differences\": []"), std::string::npos) << inStep;

  EXPECT_NE(stale.find("\"state\": \"problem\""), std::string::npos) << stale;
  EXPECT_NE(stale.find("\"room\": \"synchronized\""), std::string::npos) << stale;
  EXPECT_NE(stale.find("\"video\": \"differs\""), std::string::npos) << stale;
  EXPECT_NE(stale.find("\"differences\": []"), std::string::npos) << stale;
  // Without a view of its own, the firmware comes through the library's view for the reported type.
  EXPECT_NE(stale.find("\"view\": \"\", \"firmware\": \"1.4.12\""), std::string::npos) << stale;

  EXPECT_NE(changed.find("\"state\": \"problem\""), std::string::npos) << changed;
  EXPECT_NE(changed.find("\"video\": \"synchronized\""), std::string::npos) << changed;
  EXPECT_NE(changed.find("\"differences\": [{\"kind\": \"parameter\", \"id\": 100, "), std::string::npos) << changed;
  EXPECT_NE(changed.find("\"project\": \"5\", \"device\": \"6\"}]"), std::string::npos) << changed;

  EXPECT_NE(off.find("\"state\": \"offline\", \"online\": false"), std::string::npos) << off;

  // Only unit 1 in step: exit 0; the HTML report goes to its file.
  const std::string html = (Dir / "report.html").string();
  TRun one = Cli({"audit", File, "--nodes", "1", "--format", "html", "--output", html, "--lib", ShippedLib()});
  EXPECT_EQ(one.Code, 0) << one.Err;
  EXPECT_EQ(one.Out, "");
  EXPECT_NE(ReadAll(html).find("<td class=\"ok\">In step</td>"), std::string::npos);
}

TEST_F(InstallationAudit, BadInputIsReportedNotRun) {
  EXPECT_EQ(Cli({"audit", (Dir / "none.pf").string()}).Code, 1);
  EXPECT_EQ(Cli({"audit", File, "--nodes", "9"}).Code, 1) << "an unknown node is refused before anything is sent";
  EXPECT_EQ(Cli({"audit", File, "--format", "pdf"}).Code, 2);
}

}  // namespace
