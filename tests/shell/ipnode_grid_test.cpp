// The IP node grid without widgets: the user-post checks in their order, the
// commit into the project, batch IP assignment, the Update IP and Check Online
// runs over fakes, and the discovery rows.
#include <gtest/gtest.h>

#include <map>

#include "i18n/Lang.h"
#include "shell/BatchIP.h"
#include "shell/Discovery.h"
#include "shell/IPNodeGrid.h"
#include "shell/UpdateIP.h"

namespace {

// Makes a DS-type node and hands it to SortAdd. The returned pointer is the one the list now owns,
// because the unique_ptr is moved in.
TIPNode* AddUnit(TProject& p, const std::string& id, int nodeID, const std::string& ip, const std::string& building = "") {
  auto n = std::make_unique<TIPNode>();
  n->ID = id;
  n->NodeID = nodeID;
  n->IP = ip;
  n->Building = building;
  n->SetIPNodeType(ipntDS);
  return p.IPNodes.SortAdd(std::move(n));
}

struct TGrid {
  TGrid() {
    AddUnit(P, "A", 1, "10.0.0.1");
    AddUnit(P, "B", 2, "10.0.0.2", "BLD");
    AddUnit(P, "C", 3, "", "BLD");
    DeclareIPNodeFields(Data);
    LoadIPNodeRows(Data, P);
  }
  // Edits row `id` with the values given (field -> text).
  void EditRow(const std::string& id, const std::map<std::string, std::string>& values) {
    ASSERT_TRUE(Data.Locate("ID", {id}));
    // Values are set in the map's key order, which is alphabetical, not the order in which the
    // case lists them; each check sees all of them only once the loop ends.
    Data.Edit();
    for (const auto& [f, v] : values) Data.FieldByName(f).SetAsString(v);
  }
  TProject P;
  TMyADODataSet Data;
};

}  // namespace

TEST(IPNodeGrid, LoadsEveryNodeInListOrderUnselected) {
  TGrid g;
  // With no filter, every node becomes a row, and the first row is node A.
  ASSERT_EQ(g.Data.GetRecordCount(), 3);
  g.Data.First();
  EXPECT_EQ(g.Data.FieldByName("ID").AsString(), "A");
  EXPECT_EQ(g.Data.FieldByName("NodeID").AsString(), "1");
  EXPECT_TRUE(g.Data.FieldByName("Selected").IsNull());
  EXPECT_EQ(g.Data.FieldByName("NodeType").AsInteger(), ipntDS);

  TMyADODataSet building;
  DeclareIPNodeFields(building);
  // The building filter keeps only the nodes whose building is BLD, which are B and C.
  LoadIPNodeRows(building, g.P, {true, "BLD"});
  EXPECT_EQ(building.GetRecordCount(), 2);
}

// Each case edits row A of a fresh grid, mostly with two bad fields, so the expected message shows
// which check runs first. The IP grid checks IP, mask, gateway, input, duplicate IP, duplicate
// node ID and then the integer parse. "" means the row passes. The building grid checks the node
// ID before the IP and ignores the mask.
TEST(IPNodeGrid, ChecksRunInOrderAndTheFirstFailureWins) {
  struct TCase {
    std::map<std::string, std::string> Values;
    std::string Want;  // language key, or the literal message
    bool Building = false;
  } cases[] = {
      {{{"IP", "1.2.3"}}, ""},  // inet_addr takes three parts
      {{{"IP", "300.1.1.1"}, {"Mask", "x"}}, "DM_TIP_InvalidIP"},
      {{{"Mask", "255.255.255.255"}, {"Gateway", "bad"}}, "DM_TIP_Invalidmask"},
      {{{"Gateway", "bad"}, {"Input", "1a"}}, "DM_TIP_Invalidgateway"},
      {{{"Input", "1a"}, {"IP", "10.0.0.2"}}, "DM_TIP_InvalidInput"},
      {{{"IP", "10.0.0.2"}, {"NodeID", "2"}}, "DM_TIP_IPExists"},
      {{{"NodeID", "3"}}, "DM_TIP_NodeIDExists"},
      {{{"NodeID", "x1"}}, "'x1' is not a valid integer value"},
      {{{"NodeID", ""}}, "'' is not a valid integer value"},
      {{{"IP", ""}, {"Input", "007"}}, ""},  // a blank IP may repeat (node C has none)
      // The building grid checks the node ID first.
      {{{"IP", "10.0.0.2"}, {"NodeID", "3"}}, "DM_TIP_NodeIDExists", true},
      {{{"IP", "bad"}, {"Input", "x"}}, "DM_TIP_InvalidIP", true},
      {{{"Mask", "bad"}}, "", true},
  };
  for (const auto& c : cases) {
    TGrid g;
    g.EditRow("A", c.Values);
    // Keys with the DM_ prefix are translated before comparing (rfind at position 0 is a prefix
    // test). The integer-parse messages are compared as written.
    std::string want = c.Want.rfind("DM_", 0) == 0 ? LangStr(c.Want.c_str()) : c.Want;
    EXPECT_EQ(CheckIPNodeRow(g.Data, g.P, {c.Building, "BLD"}), want) << c.Want;
  }
}

TEST(IPNodeGrid, CommitAddsInNodeIDOrderAndResortsOnNodeIDChange) {
  TGrid g;
  g.Data.Append();
  g.Data.FieldByName("ID").SetAsString("N");
  g.Data.FieldByName("NodeID").SetAsString("2");  // not checked here: the commit only copies
  g.Data.FieldByName("NodeID").SetAsString("5");
  g.Data.FieldByName("NodeType").SetAsInteger(ipntCS);
  g.Data.FieldByName("MFGSN").SetAsString("SERIAL");
  g.Data.FieldByName("Mask").SetAsString("255.0.0.0");
  g.Data.Post();
  // true commits an appended row as a new node. Node ID 5 sorts after nodes 1, 2 and 3, so the
  // node lands at index 3.
  TIPNode* n = CommitIPNodeRow(g.Data, g.P, true);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(g.P.IPNodes[3], n);
  // The node type from the row decides which station list exists; ipntCS gives a CS list.
  EXPECT_NE(n->CSNodes(), nullptr);
  EXPECT_EQ(n->Serialno, "");  // never taken from the row
  EXPECT_EQ(n->NetMask, "255.0.0.0");

  // Node ID 9 moves A behind B(2), C(3) and N(5), back to index 3.
  g.EditRow("A", {{"NodeID", "9"}, {"NodeType", "4"}, {"Mask", "255.255.0.0"}});
  g.Data.Post();
  TIPNode* a = CommitIPNodeRow(g.Data, g.P, false);
  EXPECT_EQ(g.P.IPNodes[3], a);
  EXPECT_EQ(a->NodeID, 9);
  EXPECT_EQ(a->NetMask, "255.255.0.0");
  // The building grid leaves mask and gateway alone.
  g.EditRow("A", {{"Mask", "255.0.0.0"}, {"NodeName", "x"}});
  g.Data.Post();
  // With the building option the name is copied but the mask is not, so the mask set by the
  // earlier commit survives.
  CommitIPNodeRow(g.Data, g.P, false, {true, "BLD"});
  EXPECT_EQ(a->NetMask, "255.255.0.0");
  EXPECT_EQ(a->Name, "x");
}

// Four hosts from 250 end at .253 and pass; a fifth would need .254, and five from 250 are
// refused.
TEST(BatchIP, ChecksAndAssignsConsecutiveHosts) {
  EXPECT_EQ(CheckBatchIP(0, 10), LangStr("DM_TIP_SelectNode"));
  EXPECT_EQ(CheckBatchIP(5, 250), LangStr("DM_ERR_NoEnoughIP"));
  EXPECT_EQ(CheckBatchIP(4, 250), "");

  TBatchIPSettings s;
  s.IP[3] = 10;
  // Unselected entries are skipped without using up an address, so "3" takes .11 right after "1".
  auto list = AssignBatchIP({{"1", true}, {"2", false}, {"3", true}, {"4", true}}, s);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].ID, "1");
  EXPECT_EQ(list[0].IP, "192.168.243.10");
  EXPECT_EQ(list[1].ID, "3");
  EXPECT_EQ(list[1].IP, "192.168.243.11");
  EXPECT_EQ(list[2].IP, "192.168.243.12");
  EXPECT_EQ(list[2].Mask, "255.255.255.0");
  EXPECT_EQ(list[2].Gateway, "192.168.243.200");

  s.IP[3] = 250;
  list = AssignBatchIP({{"1", true}, {"2", true}, {"3", true}, {"4", true}}, s);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].IP, "192.168.243.253");
}

namespace {
// Rows by node ID; what was sent and written is recorded.
struct TFakeHost : IIPNodeRunHost, IIPSetupSender, IOnlineChecker {
  // State is the value the runs write: 0 untouched, 1 done or online, 2 failed or offline, 3 still
  // waiting, as the assertions below use it.
  struct TRow {
    std::string ID;
    int NodeID;
    bool Selected;
    int State = 0;
    std::string Serial{}, Mac{};
  };
  std::vector<TRow> Rows;
  std::vector<std::string> Sent;
  // Online checks: answers by IP (absent: no answer, failure after `FailAfter` polls).
  std::map<std::string, bool> Online;
  std::string Asked;
  int Polls = 0;

  TRow* ByNode(int id) {
    for (auto& r : Rows)
      if (r.NodeID == id) return &r;
    return nullptr;
  }
  int NodeCount() const override { return static_cast<int>(Rows.size()); }
  std::string NodeIDText(int i) const override { return Rows[i].ID; }
  int NodeNumber(int i) const override { return Rows[i].NodeID; }
  // The fake's IP is 127.0.0.<node ID>, which is how the Online map in the check-online test picks
  // out rows 1 and 3.
  std::string NodeIP(int i) const override { return "127.0.0." + std::to_string(Rows[i].NodeID); }
  // Carries the serial that SetFoundByNodeID stored, so a later lookup sees the serial of the
  // device that was found.
  std::optional<TNetIPNode> SelectedRowByNodeID(int id) const override {
    for (auto& r : Rows)
      if (r.NodeID == id && r.Selected) {
        TNetIPNode n;
        n.Nodeid = id;
        n.Serialno = r.Serial;
        return n;
      }
    return std::nullopt;
  }
  bool RowSelected(const std::string& id) const override {
    for (auto& r : Rows)
      if (r.ID == id) return r.Selected;
    return false;
  }
  void SetStateByNodeID(int id, int s) override { ByNode(id)->State = s; }
  void SetStateByID(const std::string& id, int s) override {
    for (auto& r : Rows)
      if (r.ID == id) r.State = s;
  }
  void SetFoundByNodeID(int id, const std::string& serial, const std::string& mac) override {
    ByNode(id)->Serial = serial;
    ByNode(id)->Mac = mac;
  }
  void SmallSearch(const TNetIPNode& n) override { Sent.push_back("search " + std::to_string(n.Nodeid)); }
  void SetupNode(const TNetIPNode& n) override { Sent.push_back("setup " + std::to_string(n.Nodeid) + " " + n.Oldip); }
  bool Start(const std::string& ip) override {
    Asked = ip;
    Polls = 0;
    return true;
  }
  // An IP in Online answers at once with 1. Any other IP is pending (0) on the first two polls and
  // fails (2) on the third, because Start resets Polls.
  int Poll(bool& online) override {
    auto it = Online.find(Asked);
    if (it != Online.end()) {
      online = it->second;
      return 1;
    }
    return ++Polls < 3 ? 0 : 2;
  }
  void Drop() override {}
};

// Found devices sit on 127.0.9.x, apart from the fake's and the project's 127.0.0.x, so a test can
// tell which IP was copied where.
TNetIPNode Found(int nodeID, bool canChange, const std::string& serial = "SN") {
  TNetIPNode n;
  n.Nodeid = nodeID;
  n.IP = "127.0.9." + std::to_string(nodeID);
  n.Serialno = serial;
  n.Mac = "00AABBCCDDEE";
  n.Canmodifyip = canChange;
  return n;
}
}  // namespace

TEST(UpdateIPRun, SkipsUnselectedSetsUpFoundNodesAndGivesUpOnSilentOnes) {
  TFakeHost h;
  h.Rows = {{"a", 1, true}, {"b", 2, false}, {"c", 3, true}, {"d", 4, true}};
  TUpdateIPRun run(h, h);
  uint32_t t = 1000;
  // Tick times are in milliseconds. The first tick searches node 1 and marks it waiting.
  ASSERT_TRUE(run.Tick(t));
  EXPECT_EQ(h.Rows[0].State, 3);
  // Found: set-up sent with the found IP as the previous one; the row takes serial and MAC.
  run.OnFound(Found(9, true));  // another node: ignored
  // The found device's serial and MAC go into the row, and a set-up is sent with the found IP as
  // the old one.
  run.OnFound(Found(1, true));
  EXPECT_EQ(h.Rows[0].Mac, "00AABBCCDDEE");
  run.OnFound(Found(1, true));  // step 1 now: no second set-up
  run.OnSetupReply(Found(1, true, "OTHER"));  // another serial: ignored
  EXPECT_EQ(h.Rows[0].State, 3);
  run.OnSetupReply(Found(1, true));
  EXPECT_EQ(h.Rows[0].State, 1);
  // Next tick: node 2 unselected is passed over, node 3 cannot change its IP.
  ASSERT_TRUE(run.Tick(t += 500));
  EXPECT_EQ(h.Rows[1].State, 0);
  // A node that cannot change its IP fails at once: "search 3" is sent but no set-up.
  run.OnFound(Found(3, false));
  EXPECT_EQ(h.Rows[2].State, 2);
  // Node 4 never answers: a repeat on each tick after 3 s, three in all, then offline.
  ASSERT_TRUE(run.Tick(t += 500));
  EXPECT_EQ(h.Rows[3].State, 3);
  const uint32_t start = t;
  while (run.Tick(t += 500) && t - start < 10000) EXPECT_EQ(h.Rows[3].State, 3);
  EXPECT_EQ(h.Rows[3].State, 2);
  EXPECT_EQ(t - start, 5000u);  // repeats at 3.5, 4.0, 4.5 s; given up at 5.0 s
  std::vector<std::string> want = {"search 1", "setup 1 127.0.9.1", "search 3", "search 4",
                                   "search 4", "search 4", "search 4"};
  EXPECT_EQ(h.Sent, want);
}

TEST(UpdateIPRun, NothingSelectedEndsAtOnce) {
  TFakeHost h;
  h.Rows = {{"a", 1, false}, {"b", 2, false}};
  TUpdateIPRun run(h, h);
  // With nothing selected, the very first tick ends the run and sends nothing.
  EXPECT_FALSE(run.Tick(0));
  EXPECT_TRUE(h.Sent.empty());
}

TEST(CheckOnlineRun, AnswersAndFailuresSetTheRowState) {
  TFakeHost h;
  h.Rows = {{"a", 1, true}, {"b", 2, false}, {"c", 3, true}, {"d", 4, true}};
  h.Online = {{"127.0.0.1", true}, {"127.0.0.3", false}};
  TCheckOnlineRun run(h, h);
  int ticks = 0;
  while (run.Tick() && ticks < 50) ++ticks;
  EXPECT_EQ(h.Rows[0].State, 1);
  EXPECT_EQ(h.Rows[1].State, 0);
  EXPECT_EQ(h.Rows[2].State, 2);
  // Row 3 answered "offline" and so gets 2 at once; row 4 gets 2 only after its third empty poll.
  EXPECT_EQ(h.Rows[3].State, 2);  // no answer: offline once the request fails
}

TEST(DiscoveryRows, MatchByNodeIDAndAddOnlyOnce) {
  TProject p;
  AddUnit(p, "A", 5, "127.0.0.5");
  TMyADODataSet ds;
  DeclareDiscoveryFields(ds);
  ds.CreateDataSet();
  // The match is by node ID alone: node 5 counts as added although its IP and MAC differ from the
  // project's.
  TNetIPNode known = Found(5, true, "S5");  // other IP and MAC than the project's
  AddDiscoveryRow(ds, known, p);
  AddDiscoveryRow(ds, Found(7, true, "S7"), p);
  ds.First();
  EXPECT_TRUE(ds.FieldByName("Added").AsBoolean());
  EXPECT_EQ(ds.FieldByName("State").AsInteger(), 1);
  ds.Next();
  EXPECT_FALSE(ds.FieldByName("Added").AsBoolean());
  EXPECT_EQ(ds.FieldByName("State").AsInteger(), 0);

  // Adds the current row, which is node 7 after Next. Its input is the node ID padded to three
  // digits and its type is none, and it sorts in after node 5.
  TIPNode& added = AddDiscoveredNode(ds, p);
  EXPECT_EQ(added.NodeID, 7);
  EXPECT_EQ(added.Input, "007");
  EXPECT_EQ(added.Serialno, "S7");
  EXPECT_EQ(added.IPNodeType, ipntNone);
  EXPECT_EQ(p.IPNodes[1], &added);

  ds.First();
  // Back on the first row, the found IP and MAC are copied into project node 5, and the row's
  // device reports the found IP as its old one.
  EXPECT_TRUE(UpdateNodeFromDiscovery(ds, p));
  EXPECT_EQ(p.IPNodes[0]->IP, "127.0.9.5");
  EXPECT_EQ(p.IPNodes[0]->Mac, "00AABBCCDDEE");
  EXPECT_EQ(DiscoveryRowDevice(ds).Oldip, "127.0.9.5");
}
