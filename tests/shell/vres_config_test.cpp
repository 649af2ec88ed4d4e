// The video-resource grid without widgets: the 24 slots, the default
// resources of a unit's first showing, the property rule, committing, and
// mapping to other units' public resources with its clean-up.
#include <gtest/gtest.h>

#include "model/Utility.h"
#include "shell/VResConfig.h"
#include "model/TestUnits.h"

namespace {

using testunits::AddStation;
using testunits::AddUnit;

// Each resource gets a fresh GUID and, unless named, the name "R<ResID>". Its type follows the
// slot layout: 1–4 door station, 5–20 camera, anything higher switch. So the out-of-slot ResID 30
// also becomes a switch.
TVideoResource* AddRes(TIPNode* u, int resID, TResProp prop, bool enabled = true, const std::string& name = "") {
  auto r = std::make_unique<TVideoResource>();
  r->ID = GetGUIDStr();
  r->ResID = resID;
  r->Name = name.empty() ? "R" + std::to_string(resID) : name;
  r->ResProp = prop;
  r->Enabled = enabled;
  r->ResType = resID <= 4 ? rtDS : resID <= 20 ? rtCAM : rtQSW;
  return u->VideoResources.SortAdd(std::move(r));
}

// A unit's grid with its host's handling of the reports.
struct TVResGrid {
  // The change handler is installed before SetProject because showing a unit for the first time
  // can create default resources and report them during SetProject. The two vnetUpdate events of
  // the common-station test arrive inside this constructor.
  TVResGrid(TProject& project, TIPNode* unit) : Project(project) {
    Grid.FIPNode = unit;
    Grid.FVideoResources = &unit->VideoResources;
    // Plays the host's part. A vnetDelete removes every project mapping to the deleted resource,
    // which is what clears other units' slots in the clean-up test. Every report also sets
    // Modifyed.
    Grid.FOnResChange = [this, unit](TVideoResource& r, TVResNotifyEventType e) {
      Events.push_back(e);
      if (e == vnetDelete) Project.RemoveVResMap(unit->ID, r.ID);
      Project.Modifyed = true;
    };
    Grid.SetProject(&project);
  }
  TMyADODataSet& D() { return Grid.DataSet(); }
  TField& F(const char* name) { return D().FieldByName(name); }
  // Only Post commits the edited row to the model; Edit plus a field change alone would leave the
  // resource untouched.
  void Tick(int resID, bool on) {
    ASSERT_TRUE(Grid.LocateResID(resID));
    D().Edit();
    F("Enabled").SetAsBoolean(on);
    D().Post();
  }
  void Choose(int resID, int prop) {
    ASSERT_TRUE(Grid.LocateResID(resID));
    D().Edit();
    F("ResProp").SetAsInteger(prop);
    D().Post();
  }
  // Reads the grid's shown value, which can differ from the model's, for example Map shown for a
  // disabled mapped slot. EXPECT is used because gtest's ASSERT macros only work in functions
  // returning void.
  int Prop(int resID) {
    EXPECT_TRUE(Grid.LocateResID(resID));
    return F("ResProp").AsInteger();
  }

  // Held by reference: the grid object must not outlive the project it was built with.
  TProject& Project;
  TVResConfig Grid;
  std::vector<TVResNotifyEventType> Events;
};

// Field order is resource ID, resource name, unit ID, unit name, the same order the tests pass
// directly to SetMap.
TVResSelection Select(const TPublicVRes& r) { return {r.VResID, r.ResName, r.IPNodeID, r.NodeName}; }

}  // namespace

// Slot index plus one is the ResID: ResIDs 1–4 are door stations, 5–20 cameras CAM1–CAM16, and
// 21–24 switches.
TEST(VResConfig, TwentyFourSlotsWithTheirNamesAndTypes) {
  const auto& s = VResSlots();
  ASSERT_EQ(s.size(), 24u);
  struct TCase {
    size_t At;
    int ResID;
    const char* Name;
    TResType Type;
  } cases[] = {{0, 1, "VRES_DS1", rtDS},    {3, 4, "VRES_DS4", rtDS},     {4, 5, "VRES_CAM1", rtCAM},
               {19, 20, "VRES_CAM16", rtCAM}, {20, 21, "VRES_QSW1", rtQSW}, {23, 24, "VRES_QSW4", rtQSW}};
  for (const auto& c : cases) {
    EXPECT_EQ(s[c.At].ResID, c.ResID);
    EXPECT_EQ(s[c.At].Name, c.Name);
    EXPECT_EQ(s[c.At].ResType, c.Type);
  }
}

// Stations "01" and "03" enable slots 1 and 3 as Public. The other 22 slots are created disabled
// with property None, so the unit gets 24 resources and one update event per station.
TEST(VResConfig, FirstShowingOfACommonStationUnitCreatesItsDefaults) {
  TProject p;
  TIPNode* u = AddUnit(p, 1, ipntCS);
  AddStation<TCSNode>(u->CSNodes(), "01");
  AddStation<TCSNode>(u->CSNodes(), "03");
  TVResGrid g(p, u);
  ASSERT_EQ(u->VideoResources.size(), 24u);
  for (const auto& r : u->VideoResources) {
    bool station = r->ResID == 1 || r->ResID == 3;
    EXPECT_EQ(r->Enabled, station) << r->ResID;
    EXPECT_EQ(r->ResProp, station ? rpPublic : rpNone) << r->ResID;
    // Each default takes the name of its slot, found at ResID − 1.
    EXPECT_EQ(r->Name, VResSlots()[static_cast<size_t>(r->ResID - 1)].Name);
    EXPECT_EQ(r->ID.size(), 32u);
    EXPECT_TRUE(r->MapNodeID.empty());
  }
  EXPECT_EQ(g.Events, (std::vector<TVResNotifyEventType>{vnetUpdate, vnetUpdate}));
  EXPECT_TRUE(p.Modifyed);
  EXPECT_EQ(g.Prop(3), rpPublic);
  EXPECT_EQ(g.Prop(2), rpNone);
}

// A monitor unit gets all 24 slots disabled. Creating them reports nothing and leaves Modifyed
// false.
TEST(VResConfig, OtherUnitsGetDisabledDefaultsOrNothing) {
  TProject p;
  TIPNode* im = AddUnit(p, 2, IpntIM);
  TVResGrid g(p, im);
  EXPECT_EQ(im->VideoResources.size(), 24u);
  for (const auto& r : im->VideoResources) EXPECT_FALSE(r->Enabled);
  EXPECT_TRUE(g.Events.empty());
  EXPECT_FALSE(p.Modifyed);

  // Door stations of a DS & IM unit become public resources.
  TIPNode* dsim = AddUnit(p, 3, ipntDSandIM);
  AddStation<TDSNode>(dsim->DSNodes(), "02");
  // Only "02" yields a slot, so g2 sees a single event.
  AddStation<TDSNode>(dsim->DSNodes(), "x");  // no number: no slot
  TVResGrid g2(p, dsim);
  EXPECT_TRUE(dsim->VideoResources.FindByResID(2)->Enabled);
  EXPECT_EQ(g2.Events.size(), 1u);

  // A unit that already has resources gets no more, and its rows show them.
  TIPNode* cs = AddUnit(p, 4, ipntCS);
  AddStation<TCSNode>(cs->CSNodes(), "01");
  AddRes(cs, 6, rpPrivate, true, "Gate camera");
  // ResID 30 stays in the model but has no grid row, so it cannot be located.
  AddRes(cs, 30, rpPublic);  // outside the slots: kept, not shown
  TVResGrid g3(p, cs);
  // The two existing resources stop the defaults from being created; empty slots are shown from
  // the slot table instead, for example "VRES_DS1".
  EXPECT_EQ(cs->VideoResources.size(), 2u);
  EXPECT_TRUE(g3.Events.empty());
  ASSERT_TRUE(g3.Grid.LocateResID(6));
  EXPECT_TRUE(g3.F("Enabled").AsBoolean());
  EXPECT_EQ(g3.F("Name").AsString(), "Gate camera");
  EXPECT_EQ(g3.F("ResProp").AsInteger(), rpPrivate);
  ASSERT_TRUE(g3.Grid.LocateResID(1));
  EXPECT_FALSE(g3.F("Enabled").AsBoolean());
  EXPECT_EQ(g3.F("Name").AsString(), "VRES_DS1");
  EXPECT_FALSE(g3.Grid.LocateResID(30));
}

TEST(VResConfig, PropertyRule) {
  TProject p;
  TIPNode* a = AddUnit(p, 1, ipntCS);
  TVideoResource* pub = AddRes(a, 1, rpPublic);
  TIPNode* b = AddUnit(p, 2, IpntIM);
  AddRes(b, 9, rpPrivate);
  TVResGrid g(p, b);
  // Enabled and unmapped: 1 and 2 stay, anything else becomes Private.
  struct TCase {
    int Chosen, Shown;
  } enabled[] = {{rpNone, rpPrivate}, {rpPrivate, rpPrivate}, {rpPublic, rpPublic}, {rpMap, rpPrivate}};
  for (const auto& c : enabled) {
    g.Choose(9, c.Chosen);
    EXPECT_EQ(g.Prop(9), c.Shown) << c.Chosen;
    EXPECT_EQ(b->VideoResources.FindByResID(9)->ResProp, c.Shown) << c.Chosen;
  }
  // Disabled: always 0.
  g.Choose(10, rpPublic);
  EXPECT_EQ(g.Prop(10), rpNone);
  // Mapped: always Map, even when Public is chosen.
  ASSERT_TRUE(g.Grid.LocateResID(9));
  // SetMap acts on the located row, so row 9 must be current first.
  g.Grid.SetMap({pub->ID, pub->Name, a->ID, a->Name});
  g.Choose(9, rpPublic);
  EXPECT_EQ(g.Prop(9), rpMap);
  EXPECT_EQ(b->VideoResources.FindByResID(9)->ResProp, rpMap);
}

TEST(VResConfig, TickingCreatesOrUpdatesUntickingDisablesAndKeepsTheMapping) {
  TProject p;
  TIPNode* a = AddUnit(p, 1, ipntCS);
  TVideoResource* pub = AddRes(a, 1, rpPublic);
  TIPNode* b = AddUnit(p, 2, IpntIM);
  AddRes(b, 21, rpPrivate);
  TVResGrid g(p, b);

  // ResID 7 is the third camera slot (CAM1 is 5), hence the name VRES_CAM3. A new resource starts
  // Private.
  g.Tick(7, true);  // no resource yet: a new one
  TVideoResource* r = b->VideoResources.FindByResID(7);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Name, "VRES_CAM3");
  EXPECT_EQ(r->ResType, rtCAM);
  EXPECT_EQ(r->ResProp, rpPrivate);
  EXPECT_TRUE(r->Enabled);
  // b already held ResID 21, so the new 7 is inserted before it.
  EXPECT_EQ(b->VideoResources[0], r);  // kept in ResID order
  EXPECT_EQ(g.Events.back(), vnetAdd);

  ASSERT_TRUE(g.Grid.LocateResID(7));
  g.Grid.SetMap({pub->ID, pub->Name, a->ID, a->Name});
  EXPECT_EQ(r->MapNodeID, a->ID);
  EXPECT_EQ(r->MapResID, pub->ID);
  EXPECT_EQ(r->ResProp, rpMap);
  EXPECT_EQ(g.Events.back(), vnetUpdate);

  // Unticking reports vnetDelete and sets the model's property to None but keeps MapNodeID and
  // MapResID. That is why the grid still shows Map and why ticking again can bring the mapping
  // back.
  g.Tick(7, false);
  EXPECT_EQ(g.Events.back(), vnetDelete);
  EXPECT_FALSE(r->Enabled);
  EXPECT_EQ(r->ResProp, rpNone);
  EXPECT_EQ(r->MapNodeID, a->ID);  // its own mapping stays
  EXPECT_EQ(r->Name, "VRES_CAM3");
  ASSERT_TRUE(g.Grid.LocateResID(7));
  EXPECT_EQ(g.F("ResProp").AsInteger(), rpMap);  // shown mapped while disabled
  EXPECT_EQ(g.F("MapNodeName").AsString(), "Unit 1");

  g.Tick(7, true);  // ticking again restores the mapping
  EXPECT_TRUE(r->Enabled);
  EXPECT_EQ(r->ResProp, rpMap);
  EXPECT_EQ(r->MapResID, pub->ID);

  // Unticking a slot that has no resource changes nothing.
  size_t events = g.Events.size();
  // With no resource behind slot 12, unticking creates nothing and reports nothing.
  g.Tick(12, false);
  EXPECT_EQ(g.Events.size(), events);
  EXPECT_EQ(b->VideoResources.FindByResID(12), nullptr);
}

TEST(VResConfig, MappingAcrossUnitsAndItsCleanUp) {
  TProject p;
  TIPNode* a = AddUnit(p, 1, ipntCS);
  AddRes(a, 1, rpPublic, true, "Lobby cam");
  AddRes(a, 2, rpPublic, false, "Spare");  // public though disabled: listed
  AddRes(a, 3, rpPrivate);
  TIPNode* b = AddUnit(p, 2, IpntIM);
  AddRes(b, 5, rpPublic, true, "Own cam");
  AddRes(b, 6, rpMap);
  AddRes(b, 9, rpPrivate);
  AddRes(b, 10, rpPrivate);

  // Public resources are listed whether enabled or not; Map and Private ones are left out. The
  // expected order follows the units, a's entries before b's.
  auto list = PublicVResList(p);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].ResName, "Lobby cam");
  EXPECT_EQ(list[0].NodeID, 1);
  EXPECT_EQ(list[0].IP, "127.0.0.1");
  EXPECT_EQ(list[0].NodeName, "Unit 1");
  EXPECT_EQ(list[0].ResType, rtDS);
  EXPECT_EQ(list[1].ResName, "Spare");
  EXPECT_EQ(list[2].ResName, "Own cam");  // the unit's own public resource too
  EXPECT_EQ(list[2].IPNodeID, b->ID);

  TVResGrid gb(p, b);
  ASSERT_TRUE(gb.Grid.LocateResID(9));
  gb.Grid.SetMap(Select(list[0]));
  ASSERT_TRUE(gb.Grid.LocateResID(10));
  // A slot may map to a public resource of its own unit.
  gb.Grid.SetMap(Select(list[2]));  // mapped to its own unit
  EXPECT_EQ(gb.F("MapVResName").AsString(), "Own cam");
  EXPECT_EQ(b->VideoResources.FindByResID(10)->MapNodeID, b->ID);

  // Unticking A's public resource clears B's mapping to it and disables the slot.
  TVResGrid ga(p, a);
  // The handler's RemoveVResMap reaches into b. Slot 9, which was mapped to the resource, loses
  // both map IDs and becomes disabled with property None.
  ga.Tick(1, false);
  TVideoResource* r9 = b->VideoResources.FindByResID(9);
  EXPECT_FALSE(r9->Enabled);
  EXPECT_EQ(r9->ResProp, rpNone);
  EXPECT_TRUE(r9->MapNodeID.empty());
  EXPECT_TRUE(r9->MapResID.empty());

  // Unticking B's own public resource: its slot mapped to it shows the clean-up at once.
  gb.Tick(5, false);
  ASSERT_TRUE(gb.Grid.LocateResID(10));
  EXPECT_FALSE(gb.F("Enabled").AsBoolean());
  EXPECT_EQ(gb.F("ResProp").AsInteger(), rpNone);
  EXPECT_EQ(gb.F("MapNodeName").AsString(), "");
  // Editing that row now cannot bring the stale mapping back.
  gb.D().Edit();
  gb.F("Name").SetText("Renamed");
  gb.D().Post();
  EXPECT_TRUE(b->VideoResources.FindByResID(10)->MapNodeID.empty());
}

TEST(VResConfig, ClearButtonAndAnEmptySelection) {
  TProject p;
  TIPNode* a = AddUnit(p, 1, ipntCS);
  TVideoResource* pub = AddRes(a, 1, rpPublic);
  TIPNode* b = AddUnit(p, 2, IpntIM);
  TVideoResource* r = AddRes(b, 5, rpPrivate);
  TVResGrid g(p, b);
  const TVResSelection map{pub->ID, pub->Name, a->ID, a->Name};

  ASSERT_TRUE(g.Grid.LocateResID(5));
  g.Grid.SetMap(map);
  // Clearing an enabled slot leaves it Private and empties its mapped names.
  g.Grid.ClearMap();  // enabled: Private
  EXPECT_EQ(r->ResProp, rpPrivate);
  EXPECT_TRUE(r->MapNodeID.empty());
  EXPECT_EQ(g.F("MapVResName").AsString(), "");

  g.Grid.SetMap(map);
  // An empty selection behaves like ClearMap.
  g.Grid.SetMap({});  // OK in an empty window: the mapping goes, the slot is Private
  EXPECT_EQ(r->ResProp, rpPrivate);
  EXPECT_TRUE(r->MapResID.empty());

  // Slot 6 of b has no resource. It can be shown as Map, but clearing gives None rather than
  // Private.
  ASSERT_TRUE(g.Grid.LocateResID(6));  // disabled: clearing gives 0
  g.Grid.SetMap(map);
  EXPECT_EQ(g.F("ResProp").AsInteger(), rpMap);
  g.Grid.ClearMap();
  EXPECT_EQ(g.F("ResProp").AsInteger(), rpNone);
}

TEST(VResConfig, RowsShowTheNamesOfMappedUnitsAndResources) {
  TProject p;
  TIPNode* a = AddUnit(p, 1, ipntCS);
  TVideoResource* pub = AddRes(a, 1, rpPublic, true, "Lobby cam");
  TIPNode* b = AddUnit(p, 2, IpntIM);
  TVideoResource* m = AddRes(b, 5, rpMap);
  m->MapNodeID = a->ID;
  m->MapResID = pub->ID;
  // MapResID names no resource of unit a, so the row still finds the unit's name but shows an
  // empty resource name.
  TVideoResource* dangling = AddRes(b, 6, rpMap);
  dangling->MapNodeID = a->ID;
  dangling->MapResID = "0123";
  TVResGrid g(p, b);
  ASSERT_TRUE(g.Grid.LocateResID(5));
  EXPECT_EQ(g.F("MapNodeName").AsString(), "Unit 1");
  EXPECT_EQ(g.F("MapVResName").AsString(), "Lobby cam");
  ASSERT_TRUE(g.Grid.LocateResID(6));
  EXPECT_EQ(g.F("MapNodeName").AsString(), "Unit 1");
  EXPECT_EQ(g.F("MapVResName").AsString(), "");
  // An empty unit ID or an unknown unit gives an empty name instead of a failure.
  EXPECT_EQ(GetIPNodeName(p, ""), "");
  EXPECT_EQ(GetVResName(p, "nope", pub->ID), "");
}
