/*
 * Unit tests for the project model's lists: sorted insertion, re-sorting after edits, first-match
 * look-ups and deletes, the holder an IP node gets from its type, building checks, video-mapping
 * clean-up and value stores. IPNode builds a node whose ID is "N" plus its number unless one is
 * given, and VRes builds an enabled resource that is mapped when a map node is given and public
 * otherwise. Each test builds its own lists, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include "model/Project.h"

namespace {
template <class List>
std::vector<std::string> Addrs(const List& l) {
  std::vector<std::string> r;
  for (const auto& n : l) r.push_back(n->Addr);
  return r;
}

std::unique_ptr<TIPNode> IPNode(int nodeID, const std::string& id = "", uint8_t type = ipntNone) {
  auto n = std::make_unique<TIPNode>();
  n->NodeID = nodeID;
  n->ID = id.empty() ? "N" + std::to_string(nodeID) : id;
  n->SetIPNodeType(type);
  return n;
}

std::unique_ptr<TVideoResource> VRes(int resID, const std::string& id, const std::string& mapNode = "",
                                     const std::string& mapRes = "") {
  auto r = std::make_unique<TVideoResource>();
  r->ResID = resID;
  r->ID = id;
  r->MapNodeID = mapNode;
  r->MapResID = mapRes;
  r->Enabled = true;
  r->ResProp = mapNode.empty() ? rpPublic : rpMap;
  return r;
}
}  // namespace

TEST(ModelLists, SortAddOrders) {
  // IP nodes by NodeID, an equal number goes after the existing ones.
  TIPNodes ip;
  for (int id : {1, 5, 7}) ip.SortAdd(IPNode(id));
  // A second NodeID 5 goes behind the first, which is why "new5" follows "N5".
  ip.SortAdd(IPNode(5, "new5"));
  ip.SortAdd(IPNode(0));
  ip.SortAdd(IPNode(9));
  std::vector<std::string> ids;
  for (const auto& n : ip) ids.push_back(n->ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"N0", "N1", "N5", "new5", "N7", "N9"}));

  // Device nodes by Addr as text.
  struct Case { std::vector<std::string> in; std::vector<std::string> want; };
  // Addr is compared as text, not as a number, so "100" sorts before "11" because '0' is below
  // '1'. The third case shows that duplicates are both kept.
  const Case cases[] = {{{"03", "01", "02"}, {"01", "02", "03"}},
                        {{"09", "10", "11", "100"}, {"09", "10", "100", "11"}},
                        {{"02", "01", "02"}, {"01", "02", "02"}}};
  for (const auto& c : cases) {
    TDeviceNodes l;
    for (const auto& a : c.in) {
      auto d = std::make_unique<TDSNode>();
      d->Addr = a;
      l.SortAdd(std::move(d));
    }
    EXPECT_EQ(Addrs(l), c.want);
  }

  // Buildings by number as text, case-sensitively.
  TBuildings b;
  for (const char* no : {"2", "10", "a", "B", ""}) {
    auto x = std::make_unique<TBuilding>();
    x->BuildingNo = no;
    b.SortAdd(std::move(x));
  }
  std::vector<std::string> nos;
  for (const auto& x : b) nos.push_back(x->BuildingNo);
  // Byte order puts the empty number first and upper-case "B" before lower-case "a".
  EXPECT_EQ(nos, (std::vector<std::string>{"", "10", "2", "B", "a"}));

  // Video resources by ResID.
  TVideoResources v;
  for (int r : {1, 2, 21}) v.SortAdd(VRes(r, "R" + std::to_string(r)));
  v.SortAdd(VRes(5, "R5"));
  // With 1, 2 and 21 already in place, ResID 5 lands at index 2 and pushes 21 to index 3.
  EXPECT_EQ(v[2]->ResID, 5);
  EXPECT_EQ(v[3]->ResID, 21);
}

TEST(ModelLists, ResortWithCompareFunctions) {
  TIPNodes ip;
  for (int id : {1, 2, 3}) ip.SortAdd(IPNode(id));
  // SortAdd orders only at insertion. After N1 becomes 10, the list stays out of order until Sort
  // runs with the compare function, which moves N1 from the front to the end.
  ip[0]->NodeID = 10;  // a node number was edited
  ip.Sort(TIPNodeCompare);
  EXPECT_EQ(ip[2]->ID, "N1");
  TBuildings b;
  for (const char* no : {"1", "2"}) {
    auto x = std::make_unique<TBuilding>();
    x->BuildingNo = no;
    b.SortAdd(std::move(x));
  }
  b[0]->BuildingNo = "3";
  b.Sort(TBuildingCompare);
  EXPECT_EQ(b[0]->BuildingNo, "2");
}

TEST(ModelLists, LookUpsReturnFirstMatch) {
  TIPNodes ip;
  ip.SortAdd(IPNode(1, "A"));
  ip.SortAdd(IPNode(2, "B"));
  ip[0]->IP = "192.168.1.10";
  EXPECT_EQ(ip.GetNodeByIP("192.168.1.10"), ip[0]);
  EXPECT_EQ(ip.GetNodeByIP("192.168.1.010"), nullptr);  // no normalisation
  EXPECT_EQ(ip.GetNodeByID("b"), nullptr);              // case-sensitive
  EXPECT_EQ(ip.GetNodeByNodeID(2), ip[1]);
  ip.DeleteByID("nothing");
  EXPECT_EQ(ip.Count(), 2u);
  ip.DeleteByID("A");
  EXPECT_EQ(ip[0]->ID, "B");

  TDeviceNodes l;
  for (const char* id : {"X", "Y"}) {
    auto d = std::make_unique<TCSNode>();
    d->Addr = "01";
    d->ID = id;
    // Add appends without sorting, so X and Y share Addr "01" in insertion order.
    l.Add(std::move(d));
  }
  l.DeleteByAddr("01");  // only the first
  ASSERT_EQ(l.Count(), 1u);
  EXPECT_EQ(l[0]->ID, "Y");
  l.DeleteByAddr("02");
  EXPECT_EQ(l.Count(), 1u);
}

TEST(ModelLists, SetIPNodeTypeKeepsOrDropsStations) {
  TIPNode n;
  EXPECT_EQ(n.Properties, nullptr);
  n.SetIPNodeType(ipntDSandIM);
  n.DSNodes()->Add(std::make_unique<TDSNode>());
  n.IMNodes()->Add(std::make_unique<TIMNode>());
  n.SetIPNodeType(ipntDSandIM);  // same type: stations stay
  EXPECT_EQ(n.DSNodes()->Count(), 1u);
  // A different type replaces the holder, so the stations added above are lost. Going back to DS
  // then yields a new, empty list.
  n.SetIPNodeType(ipntGL);
  EXPECT_EQ(n.DSNodes(), nullptr);
  EXPECT_NE(dynamic_cast<TIPNode_GLProperties*>(n.Properties.get()), nullptr);
  n.SetIPNodeType(ipntDS);
  EXPECT_EQ(n.DSNodes()->Count(), 0u);
  n.SetIPNodeType(ipntNone);
  EXPECT_EQ(n.Properties, nullptr);
  n.SetIPNodeType(7);
  EXPECT_EQ(n.Properties, nullptr);

  // Each type offers only its own lists: CS for CS, DS for DS, IM for IM, DS and IM for the
  // combined type, and none for a guard unit.
  struct Case { uint8_t type; bool cs, ds, im; };
  const Case cases[] = {{ipntCS, true, false, false}, {ipntDS, false, true, false},
                        {IpntIM, false, false, true}, {ipntDSandIM, false, true, true}, {ipntGL, false, false, false}};
  for (const auto& c : cases) {
    TIPNode m;
    m.SetIPNodeType(c.type);
    EXPECT_EQ(m.CSNodes() != nullptr, c.cs) << int(c.type);
    EXPECT_EQ(m.DSNodes() != nullptr, c.ds) << int(c.type);
    EXPECT_EQ(m.IMNodes() != nullptr, c.im) << int(c.type);
  }
}

TEST(ModelLists, BuildingChecksAndReferences) {
  TBuildings b;
  for (auto [id, no, name] : {std::tuple{"B1", "A1", "North"}, {"B2", "2", "South"}}) {
    auto x = std::make_unique<TBuilding>();
    x->ID = id;
    x->BuildingNo = no;
    x->Name = name;
    b.SortAdd(std::move(x));
  }
  // CheckName and CheckNo report whether a building other than the one with the given ID already
  // uses the text. The comparison is exact, so a difference in case is no clash.
  EXPECT_FALSE(b.CheckName("North", "B1"));  // its own name
  EXPECT_TRUE(b.CheckName("North", "B2"));
  EXPECT_TRUE(b.CheckName("North", ""));     // a new building
  EXPECT_FALSE(b.CheckName("north", "B2"));
  EXPECT_FALSE(b.CheckNo("a1", "B2"));       // case differs
  EXPECT_TRUE(b.CheckNo("A1", "B2"));

  TIPNodes ip;
  ip.SortAdd(IPNode(1));
  ip.SortAdd(IPNode(2));
  ip[0]->Building = "B1";
  ip[1]->Building = "B2";
  // Only nodes pointing at the given building ID are cleared; an unknown ID changes nothing.
  ip.RemoveBuildingRef("B9");
  EXPECT_EQ(ip[0]->Building, "B1");
  ip.RemoveBuildingRef("B1");
  EXPECT_EQ(ip[0]->Building, "");
  EXPECT_EQ(ip[1]->Building, "B2");
  b.DeleteByID("B1");
  EXPECT_EQ(b.Count(), 1u);
  EXPECT_EQ(b.GetByID("B1"), nullptr);
}

TEST(ModelLists, VideoMappingCleanUp) {
  TProject p;
  auto a = IPNode(1, "A", ipntDSandIM);
  a->VideoResources.SortAdd(VRes(1, "A1"));
  a->VideoResources.SortAdd(VRes(2, "A2"));
  auto b = IPNode(2, "B", ipntDSandIM);
  b->VideoResources.SortAdd(VRes(5, "B5", "A", "A1"));
  b->VideoResources.SortAdd(VRes(6, "B6", "A", "A2"));
  b->VideoResources.SortAdd(VRes(7, "B7", "C", "C1"));
  p.IPNodes.SortAdd(std::move(a));
  p.IPNodes.SortAdd(std::move(b));

  // GetVResID returns 0 when either the node or the resource is missing. GetGatewayNodeID returns
  // the node's NodeID as text.
  EXPECT_EQ(p.GetVResID("A", "A2"), 2);
  EXPECT_EQ(p.GetVResID("A", "zz"), 0);
  EXPECT_EQ(p.GetVResID("zz", "A2"), 0);
  EXPECT_EQ(p.GetGatewayNodeID("B"), "2");
  EXPECT_EQ(p.GetGatewayNodeID("zz"), "");

  const TVideoResources& bv = p.IPNodes.GetNodeByID("B")->VideoResources;
  // Undoing the mapping onto A1 disables that resource, sets it to rpNone and clears its map IDs,
  // while the mapping onto A2 stays.
  p.RemoveVResMap("A", "A1");
  EXPECT_FALSE(bv[0]->Enabled);
  EXPECT_EQ(bv[0]->ResProp, rpNone);
  EXPECT_EQ(bv[0]->MapNodeID, "");
  EXPECT_EQ(bv[0]->MapResID, "");
  EXPECT_TRUE(bv[1]->Enabled);  // mapped to the other resource of A
  EXPECT_EQ(bv[1]->MapResID, "A2");

  // Clears mappings onto any resource of node A. Mappings onto other nodes are left alone, and so
  // are A's own resources.
  p.RemoveVResIPMap("A");
  EXPECT_FALSE(bv[1]->Enabled);
  EXPECT_EQ(bv[1]->ResProp, rpNone);
  EXPECT_TRUE(bv[2]->Enabled);  // mapped to C
  EXPECT_TRUE(p.IPNodes.GetNodeByID("A")->VideoResources[0]->Enabled);

  TVideoResources& av = p.IPNodes.GetNodeByID("A")->VideoResources;
  // Disabling also sets ResProp to rpNone; an unknown ResID, such as 99 below, is ignored.
  av.DisableByResID(2);
  EXPECT_FALSE(av.FindByResID(2)->Enabled);
  EXPECT_EQ(av.FindByResID(2)->ResProp, rpNone);
  EXPECT_EQ(av.FindByID("A1"), av[0]);
  av.DisableByResID(99);
}

TEST(ModelLists, GuardUnitInputByNumber) {
  TProject p;
  p.IPNodes.SortAdd(IPNode(201, "G", ipntGL));
  p.IPNodes[0]->Input = "8";
  p.IPNodes.SortAdd(IPNode(3, "U", ipntDSandIM));
  // The list is sorted by NodeID, so node 3 is now at index 0. This sets U's input, while G keeps
  // "8".
  p.IPNodes[0]->Input = "12";
  EXPECT_EQ(p.GetGLNodeInput(201), "8");
  EXPECT_EQ(p.GetGLNodeInput(3), "12");  // whatever its type
  EXPECT_EQ(p.GetGLNodeInput(999), "");
  EXPECT_EQ(TProject::GetUTF8AnsiStr("\xC3\xA9"), "\xC3\xA9");
}

TEST(ModelLists, ValueStores) {
  TValueStoreManager m;
  EXPECT_EQ(m.GetByID("D"), nullptr);
  TDeviceValueStore* s = m.CreateNew("D");
  s->ParamValues.SetValueByID(5, "a");
  s->ParamValues.SetValueByID(7, "b");
  // Overwrites the value in place, so the count stays 2 and ID 5 stays first. An unknown ID reads
  // as an empty string.
  s->ParamValues.SetValueByID(5, "c");  // replaced in place
  ASSERT_EQ(s->ParamValues.Count(), 2u);
  EXPECT_EQ(s->ParamValues[0]->ID, 5);
  EXPECT_EQ(s->ParamValues[0]->Value, "c");
  EXPECT_EQ(s->ParamValues.GetValueByID(8), "");
  EXPECT_EQ(s->PropertyValues.Count(), 0u);
  // A duplicate ID adds a second store, but look-ups still find the first. RemoveByID then drops
  // that first one, so the count is 1 and the store found is no longer s.
  m.CreateNew("D");
  EXPECT_EQ(m.GetByID("D"), s);  // the first one
  m.RemoveByID("D");
  EXPECT_EQ(m.Count(), 1u);
  EXPECT_NE(m.GetByID("D"), s);
}
