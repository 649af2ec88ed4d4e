// Rows of the room table, name list and a building's station lists: which
// objects each walk yields, in which order, how a row finds its object again,
// and which grids refresh after an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/CrossUpdate.h"
#include "shell/StationRows.h"

namespace {

// Builds one project with six units, each given a node ID, a type and a building string. North is
// never added to the project; only its ID "B1" is compared with the units' Building strings. So
// U3, U201, U9 and U5 belong to it, U4 lies in "B2", and U1 has no building.
struct TSite {
  TProject P;
  // Ownership of the new unit passes to P.IPNodes through SortAdd, and the returned pointer is
  // what callers use to reach the unit's station lists. The expected room-table order U1, U3, U4,
  // U5, U201 shows the list ordered by NodeID as a number. Ordered by the ID string, "U201" would
  // come second.
  TIPNode* Unit(const std::string& id, int nodeID, uint8_t type, const std::string& building) {
    auto n = std::make_unique<TIPNode>();
    n->ID = id;
    n->NodeID = nodeID;
    n->Building = building;
    n->SetIPNodeType(type);
    return P.IPNodes.SortAdd(std::move(n));
  }
  template <class T>
  void Station(TDeviceNodes* list, const std::string& id, const std::string& addr) {
    auto s = std::make_unique<T>();
    s->ID = id;
    s->Addr = addr;
    list->SortAdd(std::move(s));
  }
  TBuilding North;
  TSite() {
    North.ID = "B1";
    // Out of node-ID order on purpose: the walk follows the list, which is sorted.
    TIPNode* dsim = Unit("U3", 3, ipntDSandIM, "B1");
    Station<TDSNode>(dsim->DSNodes(), "D31", "01");
    Station<TIMNode>(dsim->IMNodes(), "M32", "11");
    Station<TIMNode>(dsim->IMNodes(), "M31", "101");  // "101" sorts before "11"
    TIPNode* cs = Unit("U1", 1, ipntCS, "");
    Station<TCSNode>(cs->CSNodes(), "C11", "01");
    // A guard unit has no stations of its own and still yields one row, whose object is the unit
    // itself ("GL:U201@U201").
    Unit("U201", 201, ipntGL, "B1");
    // A unit without a type yields no row in any of the walks checked below, even though it sits
    // in North.
    Unit("U9", 9, ipntNone, "B1");
    TIPNode* ds = Unit("U4", 4, ipntDS, "B2");
    Station<TDSNode>(ds->DSNodes(), "D41", "02");
    TIPNode* im = Unit("U5", 5, IpntIM, "B1");
    Station<TIMNode>(im->IMNodes(), "M51", "128");
  }
};

// Formats each row as kind:object@unit=logic address. The address depends on the row set: the
// guard row gives "" in the room table but "00" in the name list.
std::vector<std::string> Describe(const std::vector<TStationRow>& rows, TRowSet set) {
  std::vector<std::string> out;
  for (const auto& r : rows)
    out.push_back(r.Kind + ":" + r.ID() + "@" + r.IPNode->ID + "=" + RowLogicAddr(r, set));
  return out;
}

}  // namespace

TEST(TablesRows, WalksFollowTheModelOrderPerTableAndBuilding) {
  TSite s;
  using V = std::vector<std::string>;
  // With no building, the room table covers every unit. A DS & IM unit lists its door stations
  // (DSIM_DS) before its monitors (DSIM_IM).
  EXPECT_EQ(Describe(CollectStationRows(s.P, nullptr, TRowSet::RoomTable), TRowSet::RoomTable),
            (V{"CS:C11@U1=01", "DSIM_DS:D31@U3=01", "DSIM_IM:M31@U3=101", "DSIM_IM:M32@U3=11", "DS:D41@U4=02",
               "IM:M51@U5=128", "GL:U201@U201="}));
  // A guard unit's logic address is "00" in the name list; stations of common
  // and door-station units never appear there.
  EXPECT_EQ(Describe(CollectStationRows(s.P, nullptr, TRowSet::NameList), TRowSet::NameList),
            (V{"DSIM_IM:M31@U3=101", "DSIM_IM:M32@U3=11", "IM:M51@U5=128", "GL:U201@U201=00"}));
  // The DS list of North keeps only U3's door station: D41 belongs to "B2", and C11 is a common
  // station.
  EXPECT_EQ(Describe(CollectStationRows(s.P, &s.North, TRowSet::DSList), TRowSet::DSList),
            (V{"DSIM_DS:D31@U3=01"}));
  EXPECT_EQ(Describe(CollectStationRows(s.P, &s.North, TRowSet::IMList), TRowSet::IMList),
            (V{"DSIM_IM:M31@U3=101", "DSIM_IM:M32@U3=11", "IM:M51@U5=128"}));
  // Five rows: the seven of the full room table minus C11 (unit without building) and D41
  // (building "B2").
  EXPECT_EQ(CollectStationRows(s.P, &s.North, TRowSet::RoomTable).size(), 5u);
  TBuilding empty;
  empty.ID = "nobody";
  // A building that no unit names yields no rows at all.
  EXPECT_TRUE(CollectStationRows(s.P, &empty, TRowSet::RoomTable).empty());
}

TEST(TablesRows, RowFindsItsObjectOnlyInTheListItsKindNames) {
  TSite s;
  struct TCase {
    const char *Kind, *IPNode, *ID;
    bool Found;
  } cases[] = {
      {"GL", "U201", "U201", true},  {"GL", "U3", "U3", false},  // not a guard unit
      {"CS", "U1", "C11", true},     {"DS", "U1", "C11", false},  // the node has no door stations
      {"DSIM_DS", "U3", "D31", true}, {"DS", "U3", "D31", false},  // a DS & IM unit's stations are DSIM_DS
      {"DSIM_IM", "U3", "M31", true}, {"DSIM_DS", "U3", "M31", false},
      {"IM", "U5", "M51", true},     {"IM", "gone", "M51", false}, {"XX", "U5", "M51", false},
  };
  for (const auto& c : cases) {
    // The lookup needs the kind, the unit ID and the object ID to agree. A wrong kind for the
    // unit's type, an unknown unit or an unknown kind each give null. For a GL row the object ID
    // is the unit's own ID.
    TBaseDeviceNode* o = FindRowObject(s.P, c.Kind, c.IPNode, c.ID);
    EXPECT_EQ(o != nullptr, c.Found) << c.Kind << " " << c.IPNode << " " << c.ID;
    if (o) {
      EXPECT_EQ(o->ID, c.ID);
    }
  }
}

TEST(TablesRows, DeviceKindAndOnlineAddress) {
  EXPECT_EQ(DeviceRTOfKind("CS"), 1);
  EXPECT_EQ(DeviceRTOfKind("DSIM_DS"), 2);
  EXPECT_EQ(DeviceRTOfKind("DSIM_IM"), 3);
  EXPECT_EQ(DeviceRTOfKind("GL"), 4);
  struct TCase {
    const char *Kind, *Addr;
    int Want;  // -1: refused
  } cases[] = {
      {"CS", "01", 320}, {"DSIM_DS", "02", 321}, {"IM", "128", 128}, {"DSIM_IM", "007", 7},
      {"DS", "", -1},    {"DS", "1a", -1},       {"IM", "-3", -1},   {"DS", "65300", -1},
      {"IM", "70000", -1}, {"GL", "00", -1},
  };
  for (const auto& c : cases) {
    // addr is compared only when the call reports success, so its value after a refusal is not
    // checked.
    uint16_t addr = 0;
    bool ok = OnlineDeviceAddr(c.Kind, c.Addr, addr);
    EXPECT_EQ(ok, c.Want >= 0) << c.Kind << " " << c.Addr;
    if (ok) {
      EXPECT_EQ(addr, c.Want) << c.Kind << " " << c.Addr;
    }
  }
}

// A grid never appears in its own refresh list. With the flag set, an edit from any grid also
// refreshes the IP node grid, and a gateway-table edit additionally refreshes the name list and
// the room table.
TEST(TablesRows, CrossUpdateRouting) {
  using G = TGridRole;
  using V = std::vector<G>;
  EXPECT_EQ(ProjectPageRefreshes(G::GatewayTable, "", true), (V{G::IPNodeGrid, G::NameList, G::RoomTable}));
  EXPECT_EQ(ProjectPageRefreshes(G::GatewayTable, "", false), (V{G::IPNodeGrid}));
  EXPECT_EQ(ProjectPageRefreshes(G::NameList, "GL", true), (V{G::IPNodeGrid, G::GatewayTable, G::RoomTable}));
  EXPECT_EQ(ProjectPageRefreshes(G::NameList, "IM", false), (V{G::RoomTable}));
  EXPECT_EQ(ProjectPageRefreshes(G::RoomTable, "CS", false), (V{G::NameList}));
  EXPECT_EQ(ProjectPageRefreshes(G::RoomTable, "GL", true), (V{G::IPNodeGrid, G::GatewayTable, G::NameList}));

  // The building page has no flag. The refresh list depends only on the source grid and the row
  // kind; for example, an edit to a GL row in the name list also refreshes the IP node grid.
  EXPECT_EQ(BuildingPageRefreshes(G::DSList, "DSIM_DS"), (V{G::RoomTable}));
  EXPECT_EQ(BuildingPageRefreshes(G::IMList, "IM"), (V{G::NameList, G::RoomTable}));
  EXPECT_EQ(BuildingPageRefreshes(G::NameList, "GL"), (V{G::IPNodeGrid, G::IMList, G::RoomTable}));
  EXPECT_EQ(BuildingPageRefreshes(G::NameList, "DSIM_IM"), (V{G::IMList, G::RoomTable}));
  EXPECT_EQ(BuildingPageRefreshes(G::RoomTable, "GL"), (V{G::IPNodeGrid, G::NameList}));
  EXPECT_EQ(BuildingPageRefreshes(G::RoomTable, "DS"), (V{G::DSList, G::IMList, G::NameList}));

  // The gateway table is refreshed by node ID, every other grid by row ID.
  EXPECT_EQ(RefreshID(G::GatewayTable, "row", "node"), "node");
  EXPECT_EQ(RefreshID(G::RoomTable, "row", "node"), "row");
}
