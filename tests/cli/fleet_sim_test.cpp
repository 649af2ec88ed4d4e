// One set of parameters to many units, and a unit's parameters beside the
// project's and a file's, against the device simulator over loopback.
// Addresses 127.61.6.x and 127.61.7.x, ports of their own where the test
// drives the core, so it runs beside the others under ctest -j.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"
#include "library/LibTestUtil.h"
#include "devsim/DevSim.h"
#include "devsim/LibraryDefaults.h"
#include "library/DevicePage.h"
#include "library/ParamTransceiverExchange.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "net/NetRuntime.h"
#include "net/ParamTransceiver.h"
#include "shell/BulkParamApply.h"
#include "shell/ParamCompare.h"

namespace {

// The two views of the DS & IM unit: the newer holds camera items (150..) the older lacks.
const std::string kNewView = "4C537C56FD0452DDADE1E8F33A1C48F4";
const std::string kOldView = "30F1F94ABC735A5B9C32FB736A73AAB5";

int Cli(const std::vector<std::string>& args, std::string* out, std::string* err) {
  std::vector<std::string> argv{"kvdazoviz-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream o, e;
  const int rc = CliMain(argv, o, e);
  *out = o.str();
  *err = e.str();
  return rc;
}

TIPNode* AddUnit(TProject& p, int32_t nodeID, const std::string& ip, const std::string& view) {
  auto n = std::make_unique<TIPNode>();
  n->ID = "U" + std::to_string(nodeID);
  n->NodeID = nodeID;
  n->IP = ip;
  n->ViewID = view;
  n->SetIPNodeType(ipntDSandIM);
  return p.IPNodes.SortAdd(std::move(n));
}

// A parameter file of the newer view with four chosen values.
void WriteParamFile(const std::string& file) {
  TDevicePage page(ptParameter);
  page.SetViewID(kNewView);
  ASSERT_TRUE(page.LoadContent());
  page.Values().GetItemByID(100)->SetValueStr("9");
  page.Values().GetItemByID(121)->SetValueStr("300");
  page.Values().GetItemByID(150)->SetValueStr("2");
  page.Values().GetItemByID(163)->SetValueStr("Fleet");
  page.SaveParamFile(file);
}

// Units 1 to 3 answer (3 acknowledges writes and keeps its values); 4 is not there.
struct TFleet {
  explicit TFleet(const std::string& prefix, uint16_t resPort = 0, uint16_t onlinePort = 0) {
    TDevSimOptions o;
    if (resPort) o.ResPort = resPort, o.OnlinePort = onlinePort;
    sim = std::make_unique<TDevSim>(o);
    sim->SetPropertyDefaults(LibraryDefaults(ShippedLib()));
    for (int i = 1; i <= 3; ++i) {
      TDevSimUnitConfig u;
      u.IP = prefix + std::to_string(i + 1);
      u.NodeID = i;
      u.IPNodeType = ipntDSandIM;
      if (i == 3) u.Faults = TDevSimFaults{}, u.Faults->KeepValues = true;
      EXPECT_TRUE(sim->AddUnit(u));
    }
    EXPECT_TRUE(sim->Start());
    AddUnit(project, 1, prefix + "2", kNewView);
    AddUnit(project, 2, prefix + "3", kOldView);
    AddUnit(project, 3, prefix + "4", kNewView);
    AddUnit(project, 4, prefix + "5", kNewView);
  }
  ~TFleet() { sim->Stop(); }
  std::unique_ptr<TDevSim> sim;
  TProject project;
};

TEST(BulkParamApply, MixedViewsVerifyAndOfflineEachEndTheirOwnRow) {
  TLibRuntime lib;
  lib.LoadLibrary(ShippedLib());
  TFleet fleet("127.61.6.", 13121, 13122);
  TNetRuntime net({"127.61.6.1", "", ""});
  TParamTransceiver tr(13121, 13121);
  TParamTransceiverExchange exchange(tr);
  TScratchDir dir;
  WriteParamFile(dir.File("p.pvf"));

  TBulkParamApply apply(exchange, &fleet.project.ValueStoreManager);
  apply.MaxParallel = 2;  // fewer than the devices: the others wait their turn
  int changes = 0;
  apply.OnProjectChange = [&] { ++changes; };
  std::vector<TIPNode*> units;
  for (const auto& n : fleet.project.IPNodes) units.push_back(n.get());
  apply.Start(LoadApplySource(dir.File("p.pvf"), {100, 121, 150, 163}), ApplyTargetsOf(units, false));
  apply.RunToEnd(60000);
  const auto& rows = apply.Rows();
  ASSERT_EQ(rows.size(), 4u);

  EXPECT_EQ(TBulkParamApply::RowText(rows[0]), "OK");
  EXPECT_EQ(fleet.sim->PropertyValue("127.61.6.2", 65535, 100), std::string("\x09", 1));
  EXPECT_EQ(fleet.sim->PropertyValue("127.61.6.2", 65535, 150), std::string("\x02", 1));
  EXPECT_EQ(fleet.project.ValueStoreManager.GetByID("U1")->ParamValues.GetValueByID(163), "Fleet");

  // The older view lacks the camera item: listed, never written, the rest verified.
  EXPECT_TRUE(rows[1].Ok());
  EXPECT_EQ(rows[1].Skipped, std::vector<int32_t>{150});
  EXPECT_EQ(TBulkParamApply::RowText(rows[1]), "OK; Skipped (not in this view): 150");
  EXPECT_EQ(fleet.sim->PropertyValue("127.61.6.3", 65535, 121), std::string("\x01\x2C", 2));

  // Acknowledged but not kept: the read-back catches it and nothing is stored.
  EXPECT_EQ(rows[2].State, TApplyRowState::Failed);
  EXPECT_EQ(rows[2].Message.rfind("Read back differs! Parameter:", 0), 0u) << rows[2].Message;
  EXPECT_EQ(rows[2].Done, 0);
  EXPECT_EQ(fleet.project.ValueStoreManager.GetByID("U3"), nullptr);

  EXPECT_EQ(rows[3].State, TApplyRowState::Failed);
  EXPECT_FALSE(rows[3].Message.empty());
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(apply.AllVerified());

  // Retry failed: only the failed rows go again; the mended unit now verifies.
  fleet.sim->SetFaults("127.61.6.4", TDevSimFaults{});
  apply.RetryFailed();
  apply.RunToEnd(60000);
  EXPECT_EQ(TBulkParamApply::RowText(rows[2]), "OK");
  EXPECT_EQ(rows[3].State, TApplyRowState::Failed);
  EXPECT_EQ(changes, 3) << "the verified rows were not written again";
  EXPECT_EQ(fleet.project.ValueStoreManager.GetByID("U3")->ParamValues.GetValueByID(121), "300");

  // Values the item's type cannot take, and a source of another view.
  struct TCase {
    std::vector<TApplyItem> items;
    std::string message;
    std::vector<int32_t> skipped;
    int done;
  } cases[] = {
      {{{121, 6, "70000", ""}, {100, 4, "3", ""}, {9999, 4, "1", ""}}, "Value cannot be encoded! Parameter:", {9999}, 1},
      {{{9999, 4, "1", ""}, {100, 6, "3", ""}}, "Parameter file is for another view!", {9999, 100}, 0},
  };
  for (const TCase& c : cases) {
    apply.Start({"another view", c.items}, ApplyTargetsOf({units[0]}, false));
    apply.RunToEnd(30000);
    const TApplyRow& r = apply.Rows()[0];
    EXPECT_EQ(r.State, TApplyRowState::Failed);
    EXPECT_EQ(r.Message.rfind(c.message, 0), 0u) << r.Message;
    EXPECT_EQ(r.Skipped, c.skipped);
    EXPECT_EQ(r.Done, c.done);
  }
  EXPECT_EQ(fleet.sim->PropertyValue("127.61.6.2", 65535, 100), std::string("\x03", 1)) << "the item that fits";
}

TEST(ParamsCommands, ApplySavesTheProjectAndDiffShowsAllThreeSources) {
  TFleet fleet("127.61.7.");
  TScratchDir dir;
  const std::string pf = dir.File("site.pf");
  fleet.project.SaveToFile(pf);
  {
    TLibRuntime lib;
    lib.LoadLibrary(ShippedLib());
    WriteParamFile(dir.File("p.pvf"));
  }
  std::string out, err;
  const std::vector<std::string> apply{"--bind", "127.61.7.1", "params", "apply", pf, "--file", dir.File("p.pvf"),
                                       "--lib", ShippedLib(), "--items", "100,150", "--nodes", "1,2,3"};
  EXPECT_EQ(Cli(apply, &out, &err), 3) << err;
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line.substr(0, line.find(':') == std::string::npos ? line.size() : line.find(':')));
  EXPECT_EQ(got, (std::vector<std::string>{"1 65535 127.61.7.2 OK", "2 65535 127.61.7.3 OK; Skipped (not in this view)",
                                           "3 65535 127.61.7.4 Read back differs! Parameter"}))
      << out;
  TProject saved;
  ASSERT_TRUE(saved.LoadFromFile(pf));
  EXPECT_EQ(saved.ValueStoreManager.GetByID("U1")->ParamValues.GetValueByID(100), "9");

  // Unit 1 now: 100 is 9 on the device and in the project; the file says 9 too.
  // 121 stays the device's 120 while the project (by default) and the file disagree.
  const std::vector<std::string> diff{"--bind", "127.61.7.1", "params", "diff", pf, "--node", "1",
                                      "--lib", ShippedLib(), "--file", dir.File("p.pvf")};
  EXPECT_EQ(Cli(diff, &out, &err), 3) << err;
  EXPECT_EQ(out.find("100\t"), std::string::npos) << out;
  EXPECT_NE(out.find("\t120\t120\t300\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\tFleet\n"), std::string::npos) << out;

  std::vector<std::string> json = diff;
  json.insert(json.end(), {"--format", "json"});
  EXPECT_EQ(Cli(json, &out, &err), 3) << err;
  EXPECT_NE(out.find("\"device\": \"120\", \"project\": \"120\", \"project_stored\": false, \"file\": \"300\""), std::string::npos) << out;

  // Without a file, against the project alone: the device holds what was applied.
  EXPECT_EQ(Cli({"--bind", "127.61.7.1", "params", "diff", pf, "--node", "1", "--lib", ShippedLib()}, &out, &err), 0)
      << out << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(Cli({"--bind", "127.61.7.1", "params", "diff", pf, "--node", "9", "--lib", ShippedLib()}, &out, &err), 1);

  // A project that stores nothing for the unit says nothing it should hold: the device's 9 beside
  // the view's default 6 is shown as such, not counted as a difference.
  saved.ValueStoreManager.RemoveByID("U1");
  saved.SaveToFile(pf);
  EXPECT_EQ(Cli({"--bind", "127.61.7.1", "params", "diff", pf, "--node", "1", "--lib", ShippedLib()}, &out, &err), 0)
      << out << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(Cli(json, &out, &err), 3) << err;  // the file still differs
  EXPECT_EQ(out.find("\"id\": 100,"), std::string::npos) << out;
}

}  // namespace
