/*
 * Checks the download planner and the table-run engine against the tables fixture, without a
 * network. The planner tests compare each table kind's resource ID, file name, content and MD5
 * with the project's own generators, and check how node lists are parsed. The run tests drive
 * TResRun with a scripted transceiver, ticking it to the end as the window timer would. They then
 * read each row's sync state, brief and per-table progress, along with the calls the fake
 * recorded.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "EngineTestUtil.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/ResRun.h"
#include "model/Project.h"
#include "net/Md5.h"
#include "tables/GenerateTable.h"

namespace {

std::unique_ptr<TProject> LoadTables() {
  auto p = std::make_unique<TProject>();
  EXPECT_TRUE(p->LoadFromFile(std::string(KV_TEST_DATA) + "/tables/tables.pf"));
  return p;
}

// Runs Tick as the windows' timer does until the run ends (bounded).
void RunToEnd(TResRun& run) {
  // At most 2000 ticks 2 ms apart, about four seconds of sleep in all, so a run that never ends
  // fails the Busy assertion instead of hanging the test.
  for (int i = 0; i < 2000 && run.Tick(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(run.Busy());
}

}  // namespace

TEST(DownloadPlan, EachKindGoesWhereItsWindowSendsIt) {
  auto p = LoadTables();
  TDownloadPlanner plan(*p);
  TIPNode& unit = *p->IPNodes.GetNodeByNodeID(3);
  struct TCase {
    TTableKind kind;
    int resID;
    const char* file;
    std::string expected;
  };
  const TCase cases[] = {
      {TTableKind::Gateway, 1002, "IPMapTable.csv", p->GenGatewayTable()},
      {TTableKind::Room, 1001, "DeviceMapTable.csv", p->GenBuildingRoomTable(unit.Building)},
      // The project's Unicode option is on: the UTF-8 list under 2011.
      {TTableKind::DSNames, 2011, "DSNameListTable.csv", p->GenDSNameList_Unicode(unit.Building, unit.ID)},
      {TTableKind::IMNames, 1012, "IMNameListTable.csv", p->GenIMNameList(unit.Building, unit.ID)},
      {TTableKind::Video, 1014, "VideoResource.csv", p->GenVResTable(unit.ID)},
      {TTableKind::IMGUMap, 1013, "imglmap_table.csv", p->GenIMMapGL(unit.ID)},
  };
  for (const auto& c : cases) {
    TPlanItem item = plan.Item(c.kind, unit);
    EXPECT_EQ(item.Table->ResID, c.resID);
    EXPECT_STREQ(item.Table->FileName, c.file);
    EXPECT_EQ(item.Content, c.expected) << c.file;
    EXPECT_EQ(item.MD5, MD5Raw(c.expected));
  }
  // Turning the option off after the loop switches the DS name list to the ANSI generator and
  // resource 1011. The same planner object sees the change, so it reads the option on each Item
  // call.
  p->EnableUnicode = false;
  EXPECT_EQ(plan.Item(TTableKind::DSNames, unit).Table->ResID, 1011);
  EXPECT_EQ(plan.Item(TTableKind::DSNames, unit).Content, p->GenDSNameList(unit.Building, unit.ID));

  // A unit without a building gets the tables of all buildings.
  unit.Building.clear();
  EXPECT_EQ(plan.Item(TTableKind::Room, unit).Content, p->GenBuildingRoomTable(""));
}

TEST(DownloadPlan, SelectsUnitsByNodeID) {
  auto p = LoadTables();
  std::vector<TIPNode*> nodes;
  std::string why;
  ASSERT_TRUE(SelectNodes(*p, "201,3", nodes, why));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->NodeID, 3);  // in the project's order
  EXPECT_EQ(nodes[1]->NodeID, 201);
  ASSERT_TRUE(SelectNodes(*p, "all", nodes, why));
  EXPECT_EQ(nodes.size(), p->IPNodes.Count());
  // Each malformed or unmatched list must be refused and must leave a reason in why.
  for (const char* bad : {"", "3,,4", "x", "3;4", "99", "-3", "99999999999"}) {
    EXPECT_FALSE(SelectNodes(*p, bad, nodes, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST(ResRun, SingleTableRunOverThreeUnitsWithOneUnreachable) {
  TEngineRuntime rt;
  auto p = LoadTables();
  TDownloadPlanner plan(*p);
  TScriptedTransceiver t;
  t.Req = [](const std::string& ip, uint16_t) { return ip == "127.0.0.4" ? uint8_t(255) : uint8_t(0); };
  TResRun run(plan, t, {TTableKind::Gateway});
  std::vector<TIPNode*> nodes;
  std::string why;
  ASSERT_TRUE(SelectNodes(*p, "1,3,4", nodes, why));
  EXPECT_FALSE(run.Start(rwtDownload, {}));  // nothing selected: nothing happens
  ASSERT_TRUE(run.Start(rwtDownload, nodes));
  RunToEnd(run);
  std::map<int, std::pair<int, std::string>> got;
  for (const auto& r : run.Rows()) got[r.Node->NodeID] = {r.Sync, r.Brief};
  EXPECT_EQ(got[1], std::make_pair(int(svSynchronized), std::string("finished")));
  EXPECT_EQ(got[3], std::make_pair(int(svSynchronized), std::string("finished")));
  EXPECT_EQ(got[4], std::make_pair(int(svUnsynchronized), std::string("Request Send Fail!")));
  EXPECT_EQ(ResDownloadManager().Count(), 0u);  // a finished download run clears its manager
}

TEST(ResRun, AllResourcesChainStopsAtARefusedTable) {
  TEngineRuntime rt;
  auto p = LoadTables();
  TDownloadPlanner plan(*p);
  TScriptedTransceiver t;
  // Only unit 3's room-table request (1001) is refused, with code 2. The chain sends the gateway
  // table first, so unit 3 shows 100 for it, then 0 for the refused table and the four tables
  // after it.
  t.Req = [](const std::string& ip, uint16_t res) { return ip == "127.0.0.3" && res == 1001 ? uint8_t(2) : uint8_t(0); };
  TResRun run(plan, t, AllResourcesChain());
  std::vector<TIPNode*> nodes;
  std::string why;
  ASSERT_TRUE(SelectNodes(*p, "3,5", nodes, why));
  ASSERT_TRUE(run.Start(rwtDownload, nodes));
  RunToEnd(run);
  const TResRunRow& refused = run.Rows()[0];
  const TResRunRow& fine = run.Rows()[1];
  EXPECT_EQ(refused.Sync, svUnsynchronized);
  EXPECT_EQ(refused.Brief, "Request Refuse,Code:2!");
  EXPECT_EQ(refused.Progress, (std::vector<int>{100, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fine.Sync, svSynchronized);
  EXPECT_EQ(fine.Brief, "finished");
  EXPECT_EQ(fine.Progress, std::vector<int>(6, 100));
  // Unit 5 got all six tables in chain order; unit 3 got two requests and nothing after the refusal.
  EXPECT_EQ(t.Count("req 1002"), 2u);
  EXPECT_EQ(t.Count("req 1001"), 2u);
  for (const char* later : {"req 2011", "req 1012", "req 1014", "req 1013"}) EXPECT_EQ(t.Count(later), 1u) << later;
}

TEST(ResRun, AllResourcesCheckMarksStaleTablesAndGoesOn) {
  TEngineRuntime rt;
  auto p = LoadTables();
  TDownloadPlanner plan(*p);
  TIPNode& unit = *p->IPNodes.GetNodeByNodeID(5);
  std::map<uint16_t, std::string> held;  // what the device holds: current tables but a stale video table
  for (TTableKind k : AllResourcesChain()) {
    TPlanItem item = plan.Item(k, unit);
    // Each table's current MD5 is stored under its resource ID, so the fake query answers as an
    // up-to-date device would; 1014, the video table, is then overwritten with a different digest.
    held[static_cast<uint16_t>(item.Table->ResID)] = item.MD5;
  }
  held[1014] = MD5Raw("stale");
  TScriptedTransceiver t;
  t.Query = [&](const std::string&, uint16_t res, std::string& md5, double& time) {
    md5 = held[res];
    // The receive time the fake reports; the single-table check below shows it in a brief starting
    // with "Update time:".
    time = 45000;
    return uint8_t(0);
  };
  TResRun run(plan, t, AllResourcesChain());
  ASSERT_TRUE(run.Start(rwtCheck, {&unit}));
  RunToEnd(run);
  const TResRunRow& row = run.Rows()[0];
  EXPECT_EQ(row.Sync, svUnsynchronized);
  EXPECT_EQ(row.Brief, "finished");
  EXPECT_EQ(t.Count("query"), 6u);  // a stale table does not end the chain
  // The columns follow chain order: gateway, room, DS names, IM names, video, IM-GU map. Only the
  // fifth column, video, is red.
  EXPECT_EQ(run.ColumnColours(), (std::vector<int>{bcGreen, bcGreen, bcGreen, bcGreen, bcRed, bcGreen}));

  // The single-table check shows the device's receive time.
  TResRun one(plan, t, {TTableKind::Room});
  ASSERT_TRUE(one.Start(rwtCheck, {&unit}));
  RunToEnd(one);
  // The room table's digest matches, so this single-table run reads Synchronized even though the
  // video table held by the same unit is stale.
  EXPECT_EQ(one.Rows()[0].Sync, svSynchronized);
  EXPECT_EQ(one.Rows()[0].Brief.rfind("Update time:", 0), 0u);
}
