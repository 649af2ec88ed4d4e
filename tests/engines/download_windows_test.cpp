// The widget-free side of the download and upgrade windows: grid rows and
// selection, close refusal, loopback rehearsal, the firmware list's Add /
// Remove / Clear rules and the package choice of the selection window.
#include <gtest/gtest.h>
#include "TestPackage.h"

#include <atomic>
#include <thread>

#include "EngineE2E.h"
#include "WaitUntil.h"
#include "EngineTestUtil.h"
#include "engines/EngineRuntime.h"
#include "engines/FirmUpgradeList.h"
#include "engines/ResDownloadSession.h"
#include "engines/UpgradeSelection.h"
#include "model/Project.h"
#include "net/NetRuntime.h"

using e2e::TRig;

namespace {

std::unique_ptr<TProject> LoadTables() {
  auto p = std::make_unique<TProject>();
  EXPECT_TRUE(p->LoadFromFile(std::string(KV_TEST_DATA) + "/tables/tables.pf"));
  return p;
}

void Select(TResDownloadSession& s, std::initializer_list<int> nodeIDs) {
  for (auto& r : s.Rows())
    for (int id : nodeIDs)
      if (r.NodeID == id) r.Select = true;
}

const TResGridRow& RowOf(TResDownloadSession& s, int nodeID) {
  for (auto& r : s.Rows())
    if (r.NodeID == nodeID) return r;
  throw std::runtime_error("no row");
}

void RunToEnd(TResDownloadSession& s) {
  for (int i = 0; i < 3000 && s.Tick(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(s.Running());
}

std::string MakePackage(const std::string& path, const std::string& ini, const std::string& iniPath = "upgrade.ini") {
  return testpkg::WritePackage(path, ini, std::string(6000, '\x3A'), "", iniPath);
}

using testpkg::UpgradeIni;

}  // namespace

TEST(ResDownloadSession, RowsSelectionAndCloseRefusal) {
  TNetRuntime net;
  TEngineRuntime rt;
  auto p = LoadTables();
  TResDownloadSession s(*p, {TTableKind::Room});
  ASSERT_EQ(s.Rows().size(), p->IPNodes.Count());
  EXPECT_EQ(s.Rows()[0].ID, (*p->IPNodes.begin())->ID);  // the project's order
  EXPECT_EQ(s.Rows()[0].Progress, std::vector<int>{0});

  auto t = std::make_unique<TScriptedTransceiver>();
  TScriptedTransceiver& script = *t;
  std::atomic<bool> release{false};
  script.Req = [&](const std::string&, uint16_t) {
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return uint8_t(0);
  };
  s.SetTransceiver(std::move(t));

  EXPECT_EQ(s.Start(rwtDownload), rsrNothingSelected);  // nothing selected: nothing happens
  EXPECT_TRUE(script.Calls().empty());
  EXPECT_TRUE(s.CanClose());

  s.SelectAll(true);
  s.SelectAll(false);
  Select(s, {1, 3});
  ASSERT_EQ(s.Start(rwtDownload), rsrStarted);
  EXPECT_EQ(RowOf(s, 1).Sync, svDownloading);
  EXPECT_EQ(RowOf(s, 4).Sync, svUnchecked);  // not selected: left alone
  EXPECT_FALSE(s.CanClose());                // a run in progress keeps the window open
  s.Tick();
  EXPECT_FALSE(s.CanClose());
  release = true;  // the worker need not be waited out
  s.Stop();
  EXPECT_TRUE(s.CanClose());

  // The next run goes to its end; a refused unit fails on its own row.
  script.Req = [](const std::string& ip, uint16_t) { return ip == "127.0.0.4" ? uint8_t(7) : uint8_t(0); };
  s.SelectAll(false);
  Select(s, {3, 4});
  ASSERT_EQ(s.Start(rwtDownload), rsrStarted);
  s.TakeChangedRows();  // the window shows every row at Start
  RunToEnd(s);
  // The window's timer redraws the rows the run changed, its last changes
  // included, and no other.
  auto index = [&](int nodeID) { return static_cast<int>(&RowOf(s, nodeID) - s.Rows().data()); };
  EXPECT_EQ(s.TakeChangedRows(), (std::vector<int>{std::min(index(3), index(4)), std::max(index(3), index(4))}));
  EXPECT_TRUE(s.TakeChangedRows().empty());
  EXPECT_EQ(RowOf(s, 3).Sync, svSynchronized);
  EXPECT_EQ(RowOf(s, 3).Brief, "finished");
  EXPECT_EQ(RowOf(s, 3).Progress, std::vector<int>{100});
  EXPECT_EQ(RowOf(s, 4).Sync, svUnsynchronized);
  EXPECT_EQ(RowOf(s, 4).Brief, "Request Refuse,Code:7!");
  EXPECT_EQ(RowOf(s, 1).Sync, svDownloading);  // the stopped run's row keeps what it showed
}

TEST(ResDownloadSession, AllResourcesStartResetsEveryRow) {
  TNetRuntime net;
  TEngineRuntime rt;
  auto p = LoadTables();
  TResDownloadSession s(*p, AllResourcesChain());
  s.SetTransceiver(std::make_unique<TScriptedTransceiver>());
  for (auto& r : s.Rows()) {
    r.Sync = svSynchronized;
    r.Brief = "old";
  }
  Select(s, {5});
  ASSERT_EQ(s.Start(rwtCheck), rsrStarted);
  EXPECT_EQ(RowOf(s, 1).Sync, svUnchecked);
  EXPECT_EQ(RowOf(s, 1).Brief, "");
  EXPECT_EQ(RowOf(s, 5).Progress, std::vector<int>(6, 0));
  EXPECT_EQ(s.ColumnColours(), std::vector<int>(6, bcGreen));  // a check turns every column green first
  RunToEnd(s);
  EXPECT_EQ(RowOf(s, 5).Progress, std::vector<int>(6, 100));
}

TEST(ResDownloadSession, ALoopbackRehearsalLeavesOtherUnitsUncontacted) {
  TNetRuntime net({"127.43.60.250", "", ""});
  TEngineRuntime rt;
  auto p = LoadTables();
  p->IPNodes.GetNodeByNodeID(3)->IP = "192.0.2.3";
  TResDownloadSession s(*p, {TTableKind::Gateway});
  auto t = std::make_unique<TScriptedTransceiver>();
  TScriptedTransceiver& script = *t;
  s.SetTransceiver(std::move(t));
  Select(s, {3});
  ASSERT_EQ(s.Start(rwtDownload), rsrStarted);
  EXPECT_FALSE(s.Running());
  EXPECT_EQ(RowOf(s, 3).Sync, svUnsynchronized);
  EXPECT_NE(RowOf(s, 3).Brief.find("not contacted"), std::string::npos);
  EXPECT_TRUE(script.Calls().empty());
}

TEST(UpgradeSelection, PackageChoiceAndOKRules) {
  TRig rig(61);
  auto& p = *rig.Project;
  TUpgradeSelection sel(p);
  ASSERT_EQ(sel.Rows().size(), p.IPNodes.Count());
  EXPECT_EQ(sel.Rows()[0].NodeType, "Common Station");
  EXPECT_EQ(IPNodeTypeText(1), "Gard Unit");
  EXPECT_EQ(IPNodeTypeText(9), "9");

  EXPECT_EQ(sel.CheckOK(), "Please select firmware file!");
  const std::string good = MakePackage((rig.Dir / "good.zip").string(), UpgradeIni("DSIM-1", "V2"), "a/b/upgrade.ini");
  ASSERT_TRUE(sel.ChoosePackage(good));  // found in a subfolder
  EXPECT_EQ(sel.DevType(), "DSIM-1");
  EXPECT_EQ(sel.FirmVersion(), "V2");
  EXPECT_EQ(sel.CheckOK(), "Please select upgrade node!");
  EXPECT_EQ(sel.PackageText(), "Device type: DSIM-1    Version: V2");
  sel.Rows()[2].Select = true;
  sel.Rows()[1].Select = true;

  // Bad packages are refused; the earlier choice and the ticked units stay.
  const std::string notZip = (rig.Dir / "x.zip").string();
  std::ofstream(notZip) << "not an archive";
  for (const std::string& bad : {MakePackage((rig.Dir / "spell.zip").string(), UpgradeIni("T", "V", "[FIRMWARE VER]")),
                                 MakePackage((rig.Dir / "noini.zip").string(), ""), notZip,
                                 (rig.Dir / "missing.zip").string()}) {
    std::string why;
    EXPECT_FALSE(sel.ChoosePackage(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(sel.Package(), good);
    EXPECT_EQ(sel.DevType(), "DSIM-1");
  }
  EXPECT_EQ(sel.CheckOK(), "");
  EXPECT_EQ(sel.ConfirmText(), "Upgrade 2 unit(s) with firmware for DSIM-1, version V2?");
  auto nodes = sel.SelectedNodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->ID, sel.Rows()[1].ID);  // top to bottom
}

TEST(FirmUpgradeList, UpgradesClearsAndRemoves) {
  TRig rig(62, [](TDevSimOptions& o) {
    o.DefaultFaults.InstallDelayMs = 100;
    o.Faults["127.43.62.14"] = o.DefaultFaults;
    o.Faults["127.43.62.14"].InstallDelayMs = 20000;  // NodeID 6 stays "installing" until it is stopped
  });
  TNetRuntime net({rig.Bind, "", ""});
  TEngineOptions options;
  options.RebootWaitTimeoutMs = options.InstallWaitTimeoutMs = 30000;
  TEngineRuntime rt(options);
  TProject& p = *rig.Project;
  TFirmUpgradeList list;
  ASSERT_TRUE(list.Open());

  const std::string pkg = MakePackage((rig.Dir / "im.zip").string(), UpgradeIni(TDevSim::DefaultUnitDevType(5), "V7"));
  TFirmwarePackageInfo info;
  ASSERT_TRUE(ReadFirmwarePackage(pkg, info));
  // 5 and 6 are monitor units; 3 is of another type.
  for (int id : {5, 6, 3}) EXPECT_EQ(list.Add(*p.IPNodes.GetNodeByNodeID(id), pkg, info), farAdded);
  EXPECT_EQ(list.Add(*p.IPNodes.GetNodeByNodeID(5), pkg, info), farDuplicate);  // one row per node
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.Rows()[0].Sync, svDownloading);
  EXPECT_EQ(list.Rows()[0].LastState, -1);

  // Tick until 5 has finished and 3 has failed; 6 is still installing.
  auto ended = [&](size_t i) { return list.Rows()[i].Sync == svSynchronized || list.Rows()[i].Sync == svUnsynchronized; };
  EXPECT_TRUE(WaitUntil([&] { list.Tick(); return ended(0) && ended(2) && list.Rows()[1].Sync == svInstalling; }, 15000));
  EXPECT_EQ(list.Rows()[0].Sync, svSynchronized);
  EXPECT_EQ(list.Rows()[0].Brief, "Finished, version V7") << "the version the unit reports";
  EXPECT_EQ(list.Rows()[0].Progress, 100);
  EXPECT_EQ(list.Rows()[2].Sync, svUnsynchronized);
  EXPECT_EQ(list.Rows()[2].Brief, "Invalid device type!");
  EXPECT_EQ(list.Rows()[1].Sync, svInstalling);  // the image is sent: not "Downloading 99 %"
  EXPECT_EQ(list.Rows()[1].Progress, 100);
  EXPECT_TRUE(list.Tick());  // 6 still runs
  EXPECT_EQ(rig.Sim->Version(rig.IPOf(5)), "V7");

  list.ClearFailed();  // finished and running rows stay
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[0].NodeID, 5);
  EXPECT_EQ(list.Rows()[1].NodeID, 6);

  // The running upgrade is told to stop without waiting: its row reads
  // "Stopping" until the worker has ended, then goes, and the worker is freed.
  list.Remove(1);
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.Rows()[1].Sync, svStopping);
  EXPECT_TRUE(list.AnyInProgress());
  EXPECT_EQ(list.UpgradingCount(), 0);
  EXPECT_TRUE(WaitUntil([&] { return !list.Tick(); }, 10000));
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(FirmDownloadManager().Count(), 0u);  // nothing runs: the manager is emptied

  // A node can be upgraded again once its row is gone.
  list.ClearFinished();
  EXPECT_TRUE(list.Rows().empty());
  EXPECT_EQ(list.Add(*p.IPNodes.GetNodeByNodeID(5), pkg, info), farAdded);
  list.ClearAll();
  EXPECT_TRUE(WaitUntil([&] { list.Tick(); return list.Rows().empty(); }, 10000));
  EXPECT_FALSE(list.AnyInProgress());
}
