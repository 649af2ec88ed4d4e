// The station and monitor grids without widgets: address slots, loading,
// tick creates / untick deletes with the tree following, the virtual address
// choices, and Check Online against the in-process simulator.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "devsim/DevSim.h"
#include "model/Utility.h"
#include "i18n/ScriptedMessageBoxes.h"
#include "net/NetRuntime.h"
#include "shell/ProjectTree.h"
#include "shell/StationSlots.h"
#include "model/TestUnits.h"

namespace {

using testunits::AddStation;
using testunits::AddUnit;

// The formatted text of one field for each record, in record order, as a row of the grid would
// show it.
std::vector<std::string> Column(TMyADODataSet& d, const std::string& field) {
  std::vector<std::string> v;
  TField& f = d.FieldByName(field);
  for (int r = 0; r < d.GetRecordCount(); ++r) v.push_back(f.FormatText(d.ViewValue(r, f.Index())));
  return v;
}

// The texts of a tree node's direct children, in tree order.
std::vector<std::string> Labels(const TTreeNode* n) {
  std::vector<std::string> v;
  for (int i = 0; i < n->Count(); ++i) v.push_back(n->Child(i)->Text);
  return v;
}

// The station addresses in the list's own order, which shows where a new station was inserted.
std::vector<std::string> Addrs(const TDeviceNodes& l) {
  std::vector<std::string> v;
  for (const auto& n : l) v.push_back(n->Addr);
  return v;
}

// A unit's grid wired to the tree as its IP node frame wires it.
struct TGridOnTree {
  // Loads the project into the tree in IP view and selects the unit's node. It then points the
  // grid at the unit's CS, DS or IM list according to kind. Every grid notification is recorded in
  // Events and passed on to the tree. SetProject comes last, once the unit, list and callback are
  // set; loading alone raises no event, as SlotCountsFollowKindAndExtendMode checks.
  TGridOnTree(TProject& project, TIPNode* unit, uint8_t kind) : Grid(kind) {
    // Counts each project change the tree reports, so tests can check that a grid edit reached the
    // tree.
    Tree.Hooks.ProjectChange = [this] { ++Changes; };
    Tree.LoadProjectTree(project, TProjectViewType::pvtIP);
    for (int i = 0; i < Tree.Root()->Count(); ++i)
      if (Tree.Root()->Child(i)->Item->Ref<TIPNode>() == unit) Tree.Select(Tree.Root()->Child(i));
    Grid.FIPNode = unit;
    Grid.FNodes = kind == dntCS ? unit->CSNodes() : kind == dntDS ? unit->DSNodes() : unit->IMNodes();
    Grid.FOnNodeChange = [this, kind](TBaseDeviceNode& n, TDeviceNodeNotifyEventType e) {
      Events.push_back(e);
      Tree.OnDeviceNodeNotify(kind, e, n);
    };
    Grid.SetProject(&project);
  }
  // The i-th group under the selected unit. In a DS-and-IM unit the monitors are group 1.
  TTreeNode* Group(int i = 0) const { return Tree.Selected()->Child(i); }

  TProjectTree Tree;
  TStationConfig Grid;
  std::vector<TDeviceNodeNotifyEventType> Events;
  int Changes = 0;
};

}  // namespace

// CS and DS units show 4 slots whatever the extend mode. IM units show 32, or 128 with
// ipemExt_128. Addresses have two digits up to 99 and then three digits, so row 8 is "09" and row
// 99 is "100". Before any station exists, each row's name and input equal its address, and every
// row is unticked.
TEST(StationSlots, SlotCountsFollowKindAndExtendMode) {
  struct TCase {
    uint8_t Type;
    uint8_t Ext;
    size_t Rows;
  } cases[] = {{dntCS, ipemExt_None, 4}, {dntDS, ipemExt_128, 4}, {dntIM, ipemExt_None, 32},
               {dntIM, ipemExt_32, 32}, {dntIM, ipemExt_128, 128}};
  for (const auto& c : cases) {
    TProject p;
    TIPNode* u = AddUnit(p, 1, c.Type == dntCS ? ipntCS : ipntDSandIM, "", c.Ext);
    TGridOnTree g(p, u, c.Type);
    auto addr = Column(g.Grid.DataSet(), "Address");
    ASSERT_EQ(addr.size(), c.Rows) << int(c.Type) << "/" << int(c.Ext);
    EXPECT_EQ(addr.front(), "01");
    EXPECT_EQ(Column(g.Grid.DataSet(), "Name"), addr);
    EXPECT_EQ(Column(g.Grid.DataSet(), "Input"), addr);
    for (const auto& e : Column(g.Grid.DataSet(), "Enabled")) EXPECT_EQ(e, "False");
    if (c.Rows == 128) {
      EXPECT_EQ(addr[8], "09");
      EXPECT_EQ(addr[98], "99");
      EXPECT_EQ(addr[99], "100");
      EXPECT_EQ(addr[127], "128");
    } else {
      EXPECT_EQ(addr.back(), StationSlotAddress(static_cast<int>(c.Rows)));
    }
    EXPECT_TRUE(g.Events.empty());
  }
}

TEST(StationSlots, LoadingShowsStationsAtTheirSlotsOnly) {
  TProject p;
  // With Unicode enabled on the project, the grid shows the Uni_Name column, as ShowUniName
  // confirms below.
  p.EnableUnicode = true;
  TIPNode* u = AddUnit(p, 3, ipntDSandIM, "", ipemExt_32);
  auto* m = static_cast<TIMNode*>(AddStation<TIMNode>(u->IMNodes(), "05", "Novák"));
  m->Input = "105";
  m->VirtualAddr = "201";
  m->Uni_Name = "Novák U";
  m->Brief = "note";
  AddStation<TIMNode>(u->IMNodes(), "40");  // beyond 32 slots
  TGridOnTree g(p, u, dntIM);
  EXPECT_TRUE(g.Grid.ShowUniName());
  TMyADODataSet& d = g.Grid.DataSet();
  ASSERT_TRUE(g.Grid.LocateAddr("05"));
  EXPECT_TRUE(d.FieldByName("Enabled").AsBoolean());
  EXPECT_EQ(d.FieldByName("Name").AsString(), "Novák");
  EXPECT_EQ(d.FieldByName("Input").AsString(), "105");
  EXPECT_EQ(d.FieldByName("VirtualAddr").AsString(), "201");
  EXPECT_EQ(d.FieldByName("Uni_Name").AsString(), "Novák U");
  EXPECT_EQ(d.FieldByName("Brief").AsString(), "note");
  // The state stays empty until a Check Online run fills it.
  EXPECT_TRUE(d.FieldByName("State").IsNull());
  // Monitor "40" lies beyond the unit's 32 slots, so it has no row, yet it stays in the model.
  EXPECT_FALSE(g.Grid.LocateAddr("40"));
  // Ticking another slot leaves the hidden monitor in the model and the tree.
  g.Grid.SetEnabled("07", true);
  EXPECT_EQ(Addrs(*u->IMNodes()), (std::vector<std::string>{"05", "07", "40"}));
  EXPECT_EQ(Labels(g.Group(1)), (std::vector<std::string>{"05 Novák", "07", "40 S40"}));
}

TEST(StationSlots, TickCreatesUntickDeletesAndTheTreeFollows) {
  TProject p;
  TIPNode* u = AddUnit(p, 1, ipntCS);
  AddStation<TCSNode>(u->CSNodes(), "01");
  AddStation<TCSNode>(u->CSNodes(), "04");
  TGridOnTree g(p, u, dntCS);
  ASSERT_EQ(g.Tree.Selected()->Kind(), titIPNode_CS);

  // Ticking slot 03 creates a station there. Its name and input are the address, it gets a
  // 32-character ID, and it is placed between 01 and 04 in both the list and the tree. This gives
  // one Add event and one project change.
  g.Grid.SetEnabled("03", true);
  TBaseDeviceNode* s = u->CSNodes()->GetNodeByAddr("03");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name, "03");
  EXPECT_EQ(s->Input, "03");
  EXPECT_EQ(s->ID.size(), 32u);
  EXPECT_EQ(s->NodeType, dntCS);
  EXPECT_EQ(Addrs(*u->CSNodes()), (std::vector<std::string>{"01", "03", "04"}));
  EXPECT_EQ(Labels(g.Group()), (std::vector<std::string>{"01 S01", "03", "04 S04"}));
  EXPECT_EQ(g.Events, (std::vector<TDeviceNodeNotifyEventType>{dnnetAdd}));
  EXPECT_EQ(g.Changes, 1);
  const std::string firstID = s->ID;

  g.Grid.SetEnabled("03", false);
  EXPECT_EQ(u->CSNodes()->GetNodeByAddr("03"), nullptr);
  EXPECT_EQ(Labels(g.Group()), (std::vector<std::string>{"01 S01", "04 S04"}));
  EXPECT_EQ(g.Events.back(), dnnetDelete);

  // Unticking a slot without a station changes nothing.
  g.Grid.SetEnabled("02", false);
  EXPECT_EQ(g.Events.size(), 2u);

  // A station ticked again gets a new ID, not the one it had before it was deleted.
  g.Grid.SetEnabled("03", true);
  ASSERT_NE(u->CSNodes()->GetNodeByAddr("03"), nullptr);
  EXPECT_NE(u->CSNodes()->GetNodeByAddr("03")->ID, firstID);
}

TEST(StationSlots, EditsOfTickedRowsUpdateTheStation) {
  TProject p;
  // Guard unit 201 exists so that "201" names a real guard unit when the monitor's virtual address
  // is set.
  AddUnit(p, 201, ipntGL)->Name = "Guard";
  TIPNode* u = AddUnit(p, 3, IpntIM, "", ipemExt_128);
  AddStation<TIMNode>(u->IMNodes(), "10");
  AddStation<TIMNode>(u->IMNodes(), "11");
  TGridOnTree g(p, u, dntIM);
  TMyADODataSet& d = g.Grid.DataSet();

  // Edited before ticking: the new monitor takes the edited texts.
  ASSERT_TRUE(g.Grid.LocateAddr("100"));
  d.Edit();
  d.FieldByName("Name").SetText("Flat 100");
  d.FieldByName("VirtualAddr").SetText("201");
  d.FieldByName("Enabled").SetAsBoolean(true);
  // Posting the row with Enabled set creates monitor 100 from the edited texts. Its input still
  // comes from the address. The tree sorts by text, so "100" falls between "10" and "11".
  d.Post();
  auto* m = static_cast<TIMNode*>(u->IMNodes()->GetNodeByAddr("100"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Name, "Flat 100");
  EXPECT_EQ(m->Input, "100");
  EXPECT_EQ(m->VirtualAddr, "201");
  EXPECT_EQ(Labels(g.Group()), (std::vector<std::string>{"10 S10", "100 Flat 100", "11 S11"}));  // the rename shows

  d.Edit();
  d.FieldByName("Brief").SetText("corner flat");
  d.FieldByName("Uni_Name").SetText("Flat U");
  d.Post();
  EXPECT_EQ(m->Brief, "corner flat");
  EXPECT_EQ(m->Uni_Name, "Flat U");
  EXPECT_EQ(g.Events.back(), dnnetUpdate);

  // A row that is not ticked has no station to edit.
  ASSERT_TRUE(g.Grid.LocateAddr("12"));
  d.Edit();
  d.FieldByName("Name").SetText("nobody");
  d.Post();
  EXPECT_EQ(u->IMNodes()->GetNodeByAddr("12"), nullptr);

  // A pending edit is posted when the grid is left.
  ASSERT_TRUE(g.Grid.LocateAddr("11"));
  d.Edit();
  d.FieldByName("Name").SetText("Flat 11");
  // Leaving the grid posts the unfinished edit, so the name reaches the monitor without an
  // explicit Post.
  g.Grid.QueryLeave();
  EXPECT_EQ(u->IMNodes()->GetNodeByAddr("11")->Name, "Flat 11");
}

TEST(StationSlots, TextsTheCellsCannotHoldSurviveAPostOfTheRow) {
  TProject p;
  TIPNode* u = AddUnit(p, 1, ipntDS);
  // 150 characters and trailing spaces are texts the grid's cells cannot hold. Posting a change to
  // the input alone leaves both exactly as the station had them.
  const std::string longName(150, 'x');
  AddStation<TDSNode>(u->DSNodes(), "02", longName)->Brief = "trailing  ";
  TGridOnTree g(p, u, dntDS);
  ASSERT_TRUE(g.Grid.LocateAddr("02"));
  g.Grid.DataSet().Edit();
  g.Grid.DataSet().FieldByName("Input").SetText("22");
  g.Grid.DataSet().Post();
  TBaseDeviceNode* s = u->DSNodes()->GetNodeByAddr("02");
  EXPECT_EQ(s->Input, "22");
  EXPECT_EQ(s->Name, longName);
  EXPECT_EQ(s->Brief, "trailing  ");
}

TEST(StationSlots, VirtualAddressChoicesListGuardUnitsInListOrder) {
  TProject p;
  AddUnit(p, 7, ipntGL)->Name = "Gate";
  AddUnit(p, 3, IpntIM);
  AddUnit(p, 201, ipntGL)->Name = "Lodge";
  // The first choice is empty. After it come only the guard units, in the project's list order,
  // each shown as a three-digit node ID and a name. Node 7 shows as "007-Gate", and IM unit 3 is
  // left out.
  auto c = VirtualAddrChoices(p);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].Value, "");
  EXPECT_EQ(c[0].Text, "");
  EXPECT_EQ(c[1].Value, "7");
  EXPECT_EQ(c[1].Text, "007-Gate");
  EXPECT_EQ(c[2].Value, "201");
  EXPECT_EQ(c[2].Text, "201-Lodge");
}

// ---- Check Online -------------------------------------------------------------------

namespace {

// Units on 127.58.<n>.10.., the system bound to 127.58.<n>.250, real ports.
struct TCheckRig {
  // Each test passes its own n, which gives it its own address block and store folder. The process
  // ID in the folder name keeps concurrent runs apart.
  explicit TCheckRig(int n) : N(n) {
    TDevSimOptions o;
    o.StoreDir = (std::filesystem::temp_directory_path() /
                  ("kvstation-" + std::to_string(::getpid()) + "-" + std::to_string(n)))
                     .string();
    Store = o.StoreDir;
    Sim = std::make_unique<TDevSim>(o);
  }
  ~TCheckRig() {
    // The network runtime is released first and the simulator second. The store folder is removed
    // last, ignoring errors through ec.
    Net.reset();
    Sim.reset();
    std::error_code ec;
    std::filesystem::remove_all(Store, ec);
  }
  std::string Addr(int host) const { return "127.58." + std::to_string(N) + "." + std::to_string(host); }
  void Start() {
    std::string why;
    ASSERT_TRUE(Sim->Start(&why)) << why;
    // The network runtime is bound to host 250 of the block. It is created only once the simulator
    // has started.
    Net = std::make_unique<TNetRuntime>(TNetOptions{Addr(250), "", ""});
  }
  // Ticks every 10 ms until the run ends (bounded).
  bool Run(TStationConfig& grid) {
    // At most 1500 ticks of 10 ms, about 15 seconds. Returns false if the run has not ended by
    // then.
    for (int i = 0; i < 1500; ++i) {
      if (grid.CheckTick()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int N;
  std::string Store;
  std::unique_ptr<TDevSim> Sim;
  std::unique_ptr<TNetRuntime> Net;
};

int StateOf(TStationConfig& g, const std::string& addr) {
  EXPECT_TRUE(g.LocateAddr(addr));
  TField& f = g.DataSet().FieldByName("State");
  // -1 stands for a row with no state yet. A missing row also fails the expectation in LocateAddr.
  return f.IsNull() ? -1 : f.AsInteger();
}

}  // namespace

TEST(StationCheckOnline, CommonStationsAreAskedAtAddressPlus319) {
  TCheckRig rig(1);
  TDevSimUnitConfig c;
  c.IP = rig.Addr(10);
  c.NodeID = 1;
  c.IPNodeType = ipntCS;
  // Slot 01 is asked at 1 + 319 = 320, where the simulator has a station, so it is online. Slot 02
  // is asked at 321, which nothing answers, so it goes offline even though a station sits at 2.
  c.Stations = {{320, "CS", ""}, {2, "CS", ""}};  // "01" present; "02" answers only at 2, not 321
  ASSERT_TRUE(rig.Sim->AddUnit(c));
  rig.Start();

  TProject p;
  TIPNode* u = AddUnit(p, 1, ipntCS, rig.Addr(10));
  AddStation<TCSNode>(u->CSNodes(), "01", "Concierge");
  AddStation<TCSNode>(u->CSNodes(), "02");
  TGridOnTree g(p, u, dntCS);
  EXPECT_EQ(g.Grid.DeviceAddrOf(*u->CSNodes()->GetNodeByAddr("01")), 320);
  // The cursor is left on slot 03, which has no station. Its state stays empty after the run.
  g.Grid.LocateAddr("03");
  ASSERT_TRUE(g.Grid.StartCheck());
  ASSERT_TRUE(rig.Run(g.Grid));
  EXPECT_FALSE(g.Grid.Checking());
  EXPECT_EQ(StateOf(g.Grid, "01"), dtOnline);
  EXPECT_EQ(StateOf(g.Grid, "02"), dtOffline);
  EXPECT_EQ(StateOf(g.Grid, "03"), -1);
  // Each result is posted as the user's: the station is reported updated.
  EXPECT_EQ(g.Events, (std::vector<TDeviceNodeNotifyEventType>{dnnetUpdate, dnnetUpdate}));
  EXPECT_GE(g.Changes, 2);
  EXPECT_EQ(u->CSNodes()->GetNodeByAddr("01")->Name, "Concierge");
}

TEST(StationCheckOnline, MonitorsAreAskedAtTheirAddressAndHiddenOnesStayUnshown) {
  TCheckRig rig(2);
  TDevSimUnitConfig c;
  c.IP = rig.Addr(10);
  c.NodeID = 5;
  c.IPNodeType = ipntDSandIM;
  c.Stations = {{5, "IM", ""}, {40, "IM", ""}};
  ASSERT_TRUE(rig.Sim->AddUnit(c));
  rig.Start();

  TProject p;
  TIPNode* u = AddUnit(p, 5, ipntDSandIM, rig.Addr(10), ipemExt_32);
  AddStation<TIMNode>(u->IMNodes(), "05");
  AddStation<TIMNode>(u->IMNodes(), "06");
  AddStation<TIMNode>(u->IMNodes(), "40");  // no slot while the unit has 32
  TGridOnTree g(p, u, dntIM);
  ASSERT_TRUE(g.Grid.StartCheck());
  ASSERT_TRUE(rig.Run(g.Grid));
  EXPECT_EQ(StateOf(g.Grid, "05"), dtOnline);
  EXPECT_EQ(StateOf(g.Grid, "06"), dtOffline);
  // Monitors are asked at their own address. Monitor 40 was asked too, but its answer has no row
  // to post to, so only 05 and 06 produce updates. The model still holds all three monitors.
  EXPECT_EQ(g.Events.size(), 2u);  // "40" was asked, its answer has no row
  EXPECT_EQ(u->IMNodes()->size(), 3u);

  // Pressing again abandons the outstanding request and starts over.
  ASSERT_TRUE(g.Grid.StartCheck());
  // Pressing again while a check is running returns true, and the next tick reports it unfinished.
  // Pressing a third time starts over. Only the full run that follows adds updates, so 2 + 2 = 4
  // events in all.
  EXPECT_FALSE(g.Grid.CheckTick());
  ASSERT_TRUE(g.Grid.StartCheck());
  ASSERT_TRUE(rig.Run(g.Grid));
  EXPECT_EQ(g.Events.size(), 4u);
}

TEST(StationCheckOnline, NothingToCheckAndAPortThatCannotOpen) {
  TProject p;
  TIPNode* u = AddUnit(p, 1, ipntDS);
  TGridOnTree g(p, u, dntDS);
  // A unit with no stations makes StartCheck return false without any message.
  EXPECT_FALSE(g.Grid.StartCheck());  // no stations: nothing happens

  AddStation<TDSNode>(u->DSNodes(), "01");
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  // No network runtime: the transceiver cannot be opened.
  EXPECT_FALSE(RunUserCommand([&] { g.Grid.StartCheck(); }));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Can't open UDP transfer port!"}));
  EXPECT_FALSE(g.Grid.Checking());
}
