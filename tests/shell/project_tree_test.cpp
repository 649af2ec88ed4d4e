// The project tree without widgets: both views, sort orders, moves, the
// Unassigned node, the station notifications and the selection rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "i18n/Lang.h"
#include "shell/ProjectTree.h"
#include "shell/ProjectTreeStatus.h"

namespace {

TIPNode* AddUnit(TProject& p, const std::string& id, int nodeID, uint8_t type, const std::string& building = "") {
  auto n = std::make_unique<TIPNode>();
  n->ID = id;
  n->NodeID = nodeID;
  n->IP = "127.0.0." + std::to_string(nodeID);
  n->Building = building;
  n->SetIPNodeType(type);
  return p.IPNodes.SortAdd(std::move(n));
}

// The name is "B" plus the number, so building 10 is expected as "10-B10".
TBuilding* AddBuilding(TProject& p, const std::string& id, const std::string& no) {
  auto b = std::make_unique<TBuilding>();
  b->ID = id;
  b->BuildingNo = no;
  b->Name = "B" + no;
  return p.Buildings.SortAdd(std::move(b));
}

// The station ID is "S" plus the address; tests look stations up by address.
template <class T>
TBaseDeviceNode* AddStation(TDeviceNodes* list, const std::string& addr) {
  auto s = std::make_unique<T>();
  s->ID = "S" + addr;
  s->Addr = addr;
  return list->SortAdd(std::move(s));
}

// Gives the Text of each direct child in row order.
std::vector<std::string> Labels(const TTreeNode* parent) {
  std::vector<std::string> v;
  for (int i = 0; i < parent->Count(); ++i) v.push_back(parent->Child(i)->Text);
  return v;
}

// Rebuilds the tree from the observer's events alone, as a drawing would,
// so every test also checks that the events describe the tree exactly.
class TShadowObserver : public ITreeObserver {
public:
  // Mirror of one tree node, holding the pointer and shadow children in the same row order.
  struct TShadow {
    const TTreeNode* Node = nullptr;
    std::vector<std::unique_ptr<TShadow>> Children;
  };
  // The observer registers itself on construction and clears the registration in its destructor.
  explicit TShadowObserver(TProjectTree& t) : Tree(t) { t.SetObserver(this); }
  ~TShadowObserver() override { Tree.SetObserver(nullptr); }

  // Only parent and row are recorded here, because the new child can be read through Child(row)
  // only at EndInsert.
  void BeginInsert(TTreeNode* parent, int row) override { Pending = {parent, row}; }
  void EndInsert() override {
    auto s = std::make_unique<TShadow>();
    s->Node = Pending.first->Child(Pending.second);
    auto& kids = Find(Pending.first)->Children;
    // The row may equal the child count, which appends.
    ASSERT_LE(Pending.second, static_cast<int>(kids.size()));
    kids.insert(kids.begin() + Pending.second, std::move(s));
  }
  // Removal is applied at Begin while the node is still in the tree, so the shadow entry can be
  // checked against parent->Child(row).
  void BeginRemove(TTreeNode* parent, int row) override {
    auto& kids = Find(parent)->Children;
    ASSERT_LT(row, static_cast<int>(kids.size()));
    ASSERT_EQ(kids[row]->Node, parent->Child(row));
    kids.erase(kids.begin() + row);
  }
  void EndRemove() override {}
  // The destination row counts rows before the move. Within one parent, erasing the source shifts
  // later rows up, so moving row 1 to row 4 inserts at 3.
  void BeginMove(TTreeNode* sp, int sr, TTreeNode* dp, int dr) override {
    auto& from = Find(sp)->Children;
    ASSERT_LT(sr, static_cast<int>(from.size()));
    auto moving = std::move(from[sr]);
    from.erase(from.begin() + sr);
    if (sp == dp && dr > sr) --dr;
    auto& to = Find(dp)->Children;
    to.insert(to.begin() + dr, std::move(moving));
  }
  void EndMove() override {}
  void NodeChanged(TTreeNode*) override { ++Changes; }
  void Expand(TTreeNode*) override {}
  void SelectionMoved(TTreeNode* n) override { Selection = n; }

  TShadow* Find(const TTreeNode* n) { return FindIn(&Top, n); }
  // The search is depth-first. The tree's top maps to Top. At the outermost level a node not found
  // falls back to Top, while nested calls return nullptr so the search goes on.
  TShadow* FindIn(TShadow* s, const TTreeNode* n) {
    if (n == Tree.Top() && s == &Top) return s;
    for (auto& c : s->Children) {
      if (c->Node == n) return c.get();
      if (TShadow* f = FindIn(c.get(), n)) return f;
    }
    return s == &Top ? &Top : nullptr;
  }
  void ExpectMirrors() { Compare(&Top, Tree.Top()); }
  // Compares child counts and node pointers level by level. Any event that was missed or wrongly
  // placed fails here.
  void Compare(const TShadow* s, const TTreeNode* n) {
    ASSERT_EQ(static_cast<int>(s->Children.size()), n->Count());
    for (int i = 0; i < n->Count(); ++i) {
      ASSERT_EQ(s->Children[i]->Node, n->Child(i));
      Compare(s->Children[i].get(), n->Child(i));
    }
  }

  TProjectTree& Tree;
  TShadow Top;
  std::pair<TTreeNode*, int> Pending{};
  int Changes = 0;
  TTreeNode* Selection = nullptr;
};

class ProjectTreeTest : public ::testing::Test {
protected:
  // Language strings are reset so that labels are the defaults, such as "Common Stations". The
  // hooks count project changes and record each node shown.
  void SetUp() override {
    ResetLangStrings();
    Tree.Hooks.ProjectChange = [this] { ++ProjectChanges; };
    Tree.Hooks.SelectionChanged = [this](TTreeNode* n) { Shown.push_back(n); };
  }
  // After every test the shadow built from the events must match the real tree.
  void TearDown() override { Shadow.ExpectMirrors(); }

  TProject P;
  TProjectTree Tree;
  // Declared after Tree, so it is built after Tree and destroyed before it. Its destructor can
  // therefore still call Tree.SetObserver.
  TShadowObserver Shadow{Tree};
  int ProjectChanges = 0;
  std::vector<TTreeNode*> Shown;
};

// In the IP view, units are rows sorted by node ID whatever their insertion order, and each has
// the group children its type calls for.
TEST_F(ProjectTreeTest, ByIPNodeListsUnitsWithTheirGroupsAndStations) {
  P.Name = "Demo";
  TIPNode* dsim = AddUnit(P, "U3", 3, ipntDSandIM);
  AddUnit(P, "U1", 1, ipntCS);
  AddUnit(P, "U201", 201, ipntGL);
  // Type 7 gives the kind titIPNode_None and no group children.
  AddUnit(P, "U9", 9, 7);  // a type outside the list
  AddStation<TIMNode>(dsim->IMNodes(), "02");
  AddStation<TDSNode>(dsim->DSNodes(), "01");

  Tree.LoadProjectTree(P, TProjectViewType::pvtIP);

  TTreeNode* root = Tree.Root();
  EXPECT_EQ(root->Text, "Demo");
  // Sorting is numeric here, so 9 comes before 201.
  EXPECT_EQ(Labels(root), (std::vector<std::string>{"1(127.0.0.1)", "3(127.0.0.3)", "9(127.0.0.9)", "201(127.0.0.201)"}));
  EXPECT_EQ(root->Child(0)->Kind(), titIPNode_CS);
  EXPECT_EQ(Labels(root->Child(0)), std::vector<std::string>{"Common Stations"});
  TTreeNode* u3 = root->Child(1);
  EXPECT_EQ(u3->Kind(), titIPNode_DSIM);
  EXPECT_EQ(Labels(u3), (std::vector<std::string>{"Door Stations", "Indoor Monitors"}));
  EXPECT_EQ(u3->Child(1)->Item->Ref<TDeviceNodes>(), dsim->IMNodes());
  EXPECT_EQ(Labels(u3->Child(1)), std::vector<std::string>{"02"});
  EXPECT_EQ(u3->Child(1)->Child(0)->Kind(), titIM);
  EXPECT_EQ(root->Child(2)->Kind(), titIPNode_None);
  EXPECT_EQ(root->Child(2)->Count(), 0);
  EXPECT_EQ(root->Child(3)->Kind(), titIPNode_GL);
  // Loading selects the root, which shows the project's content.
  EXPECT_EQ(Tree.Selected(), root);
  // Loading shows the root once and counts as no project change.
  EXPECT_EQ(Shown, std::vector<TTreeNode*>{root});
  EXPECT_EQ(ProjectChanges, 0);
}

// Building numbers sort as text, "10" < "2" < "9". Units whose building is empty or unknown share
// the Unassigned node, which stays last.
TEST_F(ProjectTreeTest, ByBuildingSortsAsTextAndKeepsUnassignedLast) {
  AddBuilding(P, "B2", "2");
  AddBuilding(P, "B10", "10");
  AddBuilding(P, "B9", "9");
  AddUnit(P, "U5", 5, ipntDS, "B9");
  AddUnit(P, "U7", 7, ipntDS, "GONE");  // its building was deleted
  AddUnit(P, "U4", 4, ipntDS, "");
  AddUnit(P, "U2", 2, ipntDS, "B9");

  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);
  TTreeNode* root = Tree.Root();
  EXPECT_EQ(Labels(root), (std::vector<std::string>{"10-B10", "2-B2", "9-B9", "Unassigned"}));
  EXPECT_EQ(Labels(root->Child(2)), (std::vector<std::string>{"2(127.0.0.2)", "5(127.0.0.5)"}));
  EXPECT_EQ(Labels(Tree.UnknownBuildingNode()), (std::vector<std::string>{"4(127.0.0.4)", "7(127.0.0.7)"}));
  EXPECT_TRUE(Tree.UnknownBuildingNode()->IsUnassigned());

  // A new building goes before Unassigned; renumbering moves it among buildings only.
  TBuilding* b1 = AddBuilding(P, "B1", "1");
  // An added building is placed among the buildings and always before Unassigned.
  Tree.OnAddBuilding(*b1);
  EXPECT_EQ(Labels(root), (std::vector<std::string>{"1-B1", "10-B10", "2-B2", "9-B9", "Unassigned"}));
  TTreeNode* b1Node = root->Child(0);
  b1->BuildingNo = "99";
  Tree.OnUpdateBuilding(*b1);
  EXPECT_EQ(Labels(root), (std::vector<std::string>{"10-B10", "2-B2", "9-B9", "99-B1", "Unassigned"}));
  // The same node pointer at a new row proves it was moved.
  EXPECT_EQ(root->Child(3), b1Node);  // moved, not rebuilt
  b1->BuildingNo = "0";
  Tree.OnUpdateBuilding(*b1);
  EXPECT_EQ(root->Child(0), b1Node);
  // Three changes: the add and the two updates.
  EXPECT_EQ(ProjectChanges, 3);
}

TEST_F(ProjectTreeTest, ProjectWithoutBuildingsShowsEveryUnitUnderUnassigned) {
  AddUnit(P, "A", 30, ipntGL);
  AddUnit(P, "B", 4, ipntCS);
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);
  // Without buildings, the root still has one child: Unassigned, holding every unit sorted by node
  // ID.
  ASSERT_EQ(Tree.Root()->Count(), 1);
  EXPECT_EQ(Tree.Root()->Child(0), Tree.UnknownBuildingNode());
  EXPECT_EQ(Labels(Tree.UnknownBuildingNode()), (std::vector<std::string>{"4(127.0.0.4)", "30(127.0.0.30)"}));
}

TEST_F(ProjectTreeTest, DeletingABuildingMovesItsUnitsIntoUnassignedInOrder) {
  AddBuilding(P, "B1", "1");
  AddBuilding(P, "B2", "2");
  AddUnit(P, "U8", 8, ipntGL, "B1");
  AddUnit(P, "U3", 3, ipntGL, "B1");
  AddUnit(P, "U5", 5, ipntGL, "");
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);
  TTreeNode* u8 = Tree.FindIPNode("U8");

  // A building without units still leaves an Unassigned node. The grid
  // reports a deletion before it frees the building.
  Tree.OnDeleteBuilding("B2");
  // The tree is told before the building is freed, the order the grid uses. B2 has no units, yet
  // Unassigned stays.
  P.Buildings.DeleteByID("B2");
  Tree.OnDeleteBuilding("B1");
  P.Buildings.DeleteByID("B1");
  // The units' references are cleared only after the tree has already moved them.
  P.IPNodes.RemoveBuildingRef("B1");
  ASSERT_EQ(Tree.Root()->Count(), 1);
  // B1's units 3 and 8 merge with unit 5 in node-ID order.
  EXPECT_EQ(Labels(Tree.UnknownBuildingNode()), (std::vector<std::string>{"3(127.0.0.3)", "5(127.0.0.5)", "8(127.0.0.8)"}));
  // Unit 8 keeps its node object, so it was moved, not recreated.
  EXPECT_EQ(Tree.FindIPNode("U8"), u8);

  // A separate tree, with no observer and no hooks of the fixture.
  TProjectTree empty;
  TProject p2;
  AddBuilding(p2, "X", "1");
  empty.LoadProjectTree(p2, TProjectViewType::pvtBuilding);
  // Deleting the only building leaves an empty Unassigned node as the root's sole child.
  empty.DeleteBuildingNodeByID("X");
  ASSERT_NE(empty.UnknownBuildingNode(), nullptr);
  EXPECT_EQ(empty.UnknownBuildingNode()->Count(), 0);
  empty.DeleteBuildingNodeByID("nothing");  // unknown IDs are ignored
  EXPECT_EQ(empty.Root()->Count(), 1);
}

TEST_F(ProjectTreeTest, RenumberingMovesTheNodeWithItsSubtreeBothWays) {
  for (int id : {1, 3, 10, 40, 41}) AddUnit(P, "U" + std::to_string(id), id, ipntDS);
  AddStation<TDSNode>(P.IPNodes.GetNodeByID("U3")->DSNodes(), "01");
  for (auto view : {TProjectViewType::pvtIP, TProjectViewType::pvtBuilding}) {
    SCOPED_TRACE(static_cast<int>(view));
    // Each view is loaded fresh from the same data, so the shadow must follow a full rebuild.
    Tree.LoadProjectTree(P, view);
    TTreeNode* t = Tree.FindIPNode("U3");
    TTreeNode* parent = t->Parent();
    TIPNode* u3 = P.IPNodes.GetNodeByID("U3");

    u3->NodeID = 40;
    Tree.OnUpdateIPNode(*u3);
    EXPECT_EQ(Labels(parent), (std::vector<std::string>{"1(127.0.0.1)", "10(127.0.0.10)", "40(127.0.0.40)",
                                                        "40(127.0.0.3)", "41(127.0.0.41)"}));
    EXPECT_EQ(Tree.FindIPNode("U3"), t);
    // Its group and its station "01" moved along under the same node.
    EXPECT_EQ(t->Child(0)->Child(0)->Text, "01");  // its stations came along

    u3->NodeID = 3;
    Tree.OnUpdateIPNode(*u3);
    EXPECT_EQ(parent->Child(1), t);
    // Node ID 0 sorts before 1, so the unit becomes row 0.
    u3->NodeID = 0;
    Tree.OnUpdateIPNode(*u3);
    EXPECT_EQ(parent->Child(0), t);
    // Node ID 3 is restored without telling the tree, so the next view's load starts from the
    // original data.
    u3->NodeID = 3;
    Shadow.ExpectMirrors();
  }
}

TEST_F(ProjectTreeTest, TypeChangeRebuildsGroupsAndBuildingChangeMovesTheNode) {
  AddBuilding(P, "B1", "1");
  AddBuilding(P, "B2", "2");
  TIPNode* u = AddUnit(P, "U4", 4, ipntDS, "B1");
  AddStation<TDSNode>(u->DSNodes(), "01");
  AddUnit(P, "U2", 2, ipntGL, "B2");
  AddUnit(P, "U6", 6, ipntGL, "B2");
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);

  u->SetIPNodeType(ipntCS);
  // Changing DS to CS rebuilds the groups. The single new group refers to CSNodes and is empty,
  // because the door station "01" belongs to the DS list.
  Tree.OnUpdateIPNode(*u);
  TTreeNode* t = Tree.FindIPNode("U4");
  EXPECT_EQ(t->Kind(), titIPNode_CS);
  EXPECT_EQ(Labels(t), std::vector<std::string>{"Common Stations"});
  EXPECT_EQ(t->Child(0)->Count(), 0);
  EXPECT_EQ(t->Child(0)->Item->Ref<TDeviceNodes>(), u->CSNodes());

  u->Building = "B2";
  Tree.OnUpdateIPNode(*u);
  // B1 is left empty, and U4 lands between units 2 and 6 in B2.
  EXPECT_EQ(Tree.Root()->Child(0)->Count(), 0);
  EXPECT_EQ(Labels(Tree.Root()->Child(1)), (std::vector<std::string>{"2(127.0.0.2)", "4(127.0.0.4)", "6(127.0.0.6)"}));
  u->Building = "";
  Tree.OnUpdateIPNode(*u);
  // An emptied building reference sends the unit under Unassigned.
  EXPECT_EQ(Labels(Tree.UnknownBuildingNode()), std::vector<std::string>{"4(127.0.0.4)"});

  // Unknown to the tree: added; deleted: gone, and its video mappings too.
  TIPNode* fresh = AddUnit(P, "U5", 5, ipntGL, "B2");
  // An update for a unit the tree lacks adds it. B2 then holds 2, 5 and 6, so 5 is row 1.
  Tree.OnUpdateIPNode(*fresh);
  EXPECT_EQ(Tree.Root()->Child(1)->Child(1)->Text, "5(127.0.0.5)");
  Tree.OnDeleteIPNode("U5");
  EXPECT_EQ(Tree.FindIPNode("U5"), nullptr);
}

TEST_F(ProjectTreeTest, StationGroupFollowsTheSelectionRule) {
  AddUnit(P, "CS", 1, ipntCS);
  AddUnit(P, "DS", 2, ipntDS);
  AddUnit(P, "IM", 3, IpntIM);
  AddUnit(P, "DSIM", 4, ipntDSandIM);
  AddUnit(P, "GL", 5, ipntGL);
  Tree.LoadProjectTree(P, TProjectViewType::pvtIP);
  auto unit = [&](const char* id) { return Tree.FindIPNode(id); };

  // Each case gives the selected node, a station type, and the group an add of that type should
  // use.
  struct Case {
    TTreeNode* Selected;
    uint8_t Type;
    TTreeNode* Group;
  } cases[] = {
      {unit("CS"), dntCS, unit("CS")->Child(0)},
      {unit("CS")->Child(0), dntCS, unit("CS")->Child(0)},
      {unit("DS"), dntDS, unit("DS")->Child(0)},
      {unit("DSIM"), dntDS, unit("DSIM")->Child(0)},
      {unit("DSIM")->Child(0), dntDS, unit("DSIM")->Child(0)},
      {unit("IM"), dntIM, unit("IM")->Child(0)},
      {unit("DSIM"), dntIM, unit("DSIM")->Child(1)},
      {unit("DSIM")->Child(1), dntIM, unit("DSIM")->Child(1)},
      // A selection that leads to no group of the kind gives none.
      {unit("GL"), dntIM, nullptr},
      {Tree.Root(), dntCS, nullptr},
      {unit("DSIM")->Child(0), dntIM, nullptr},
  };
  for (const auto& c : cases) {
    // Each case sets the selection first, since the group is found from the selected node.
    Tree.Select(c.Selected);
    EXPECT_EQ(Tree.StationGroup(c.Type), c.Group) << c.Selected->Text << " type " << int(c.Type);
  }
  // An add with no fitting group changes no tree node but still marks the project.
  Tree.Select(unit("GL"));
  TIMNode stray;
  stray.Addr = "01";
  // GL has no monitor group, so no node is inserted, yet the project counts one change.
  Tree.OnAddIMNode(stray);
  EXPECT_EQ(unit("GL")->Count(), 0);
  EXPECT_EQ(ProjectChanges, 1);
}

TEST_F(ProjectTreeTest, StationsSortAsBytesAndDeletesCleanUpVideo) {
  TIPNode* u = AddUnit(P, "DSIM", 4, ipntDSandIM);
  TIPNode* other = AddUnit(P, "OTHER", 5, ipntDSandIM);
  auto res = std::make_unique<TVideoResource>();
  res->ID = "VR7";
  res->ResID = 7;
  res->Enabled = true;
  res->ResProp = rpPublic;
  u->VideoResources.SortAdd(std::move(res));
  auto map = std::make_unique<TVideoResource>();
  map->ID = "MAP";
  map->ResID = 1;
  map->Enabled = true;
  map->ResProp = rpMap;
  map->MapNodeID = "DSIM";
  map->MapResID = "VR7";
  other->VideoResources.SortAdd(std::move(map));
  Tree.LoadProjectTree(P, TProjectViewType::pvtIP);
  TTreeNode* unit = Tree.FindIPNode("DSIM");

  Tree.Select(unit);  // a DS & IM unit: monitors go to its second group
  std::vector<std::string> expect;
  // Addresses are added from 128 down to 01, so the order checked below must come from sorting on
  // each insert.
  for (int a = 128; a >= 1; --a) {
    char buf[12];
    snprintf(buf, sizeof buf, "%02d", a);
    Tree.OnAddIMNode(*AddStation<TIMNode>(u->IMNodes(), buf));
  }
  std::vector<std::string> got = Labels(unit->Child(1));
  ASSERT_EQ(got.size(), 128u);
  // Sorting is by bytes: after "09" come "10" and then "100" to "109", so "11" lands at index 20.
  EXPECT_EQ((std::vector<std::string>(got.begin(), got.begin() + 13)),
            (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "100", "101", "102"}));
  EXPECT_EQ(got[20], "11");

  TBaseDeviceNode* imSeven = u->IMNodes()->GetNodeByAddr("07");
  // Deleting a monitor leaves the unit's camera VR7 enabled.
  Tree.OnDeleteIMNode(*imSeven);  // monitors leave video alone
  EXPECT_TRUE(u->VideoResources.FindByResID(7)->Enabled);
  EXPECT_EQ(unit->Child(1)->Count(), 127);

  TBaseDeviceNode* ds = AddStation<TDSNode>(u->DSNodes(), "07");
  Tree.OnAddDSNode(*ds);
  EXPECT_EQ(Labels(unit->Child(0)), std::vector<std::string>{"07"});
  // Deleting a door station of the same unit disables VR7 and clears the other unit's mapping that
  // pointed at it.
  Tree.OnDeleteDSNode(*ds);
  EXPECT_EQ(unit->Child(0)->Count(), 0);
  EXPECT_FALSE(u->VideoResources.FindByResID(7)->Enabled);
  EXPECT_TRUE(other->VideoResources.FindByID("MAP")->MapResID.empty());  // mapping to it went too
  // 128 monitor adds plus the monitor delete, the door-station add and the door-station delete
  // give 131 changes.
  EXPECT_EQ(ProjectChanges, 128 + 3);
}

TEST_F(ProjectTreeTest, SelectionRunsQueryLeaveAndFallsBackWhenItsNodeGoes) {
  AddUnit(P, "A", 1, ipntDS);
  AddUnit(P, "B", 2, ipntDS);
  std::vector<TTreeNode*> left;
  Tree.Hooks.SelectionChanging = [&](TTreeNode* n) { left.push_back(n); };
  Tree.LoadProjectTree(P, TProjectViewType::pvtIP);
  TTreeNode* a = Tree.FindIPNode("A");
  Tree.Select(a);
  // SelectionChanging gets the node being left, which is the root selected at load.
  EXPECT_EQ(left, std::vector<TTreeNode*>{Tree.Root()});
  EXPECT_EQ(Shown.back(), a);

  // The selected unit is deleted: the selection and the content fall back to its parent.
  Tree.OnDeleteIPNode("A");
  // Deleting the selected unit moves the selection to its parent, tells the observer, and shows
  // the parent.
  EXPECT_EQ(Tree.Selected(), Tree.Root());
  EXPECT_EQ(Shadow.Selection, Tree.Root());
  EXPECT_EQ(Shown.back(), Tree.Root());

  // Clearing tears everything down without showing anything, even with a
  // leaf selected that goes before the rest.
  Tree.Select(Tree.FindIPNode("B")->Child(0));
  size_t shown = Shown.size();
  // Clear empties Root and Selected without calling SelectionChanged.
  Tree.Clear();
  EXPECT_EQ(Tree.Root(), nullptr);
  EXPECT_EQ(Tree.Selected(), nullptr);
  EXPECT_EQ(Shown.size(), shown);

  // Reloading in the other view selects the new root.
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);
  // A load after Clear again selects and shows the new root.
  EXPECT_EQ(Tree.Selected(), Tree.Root());
  EXPECT_EQ(Shown.back(), Tree.Root());
}

TEST_F(ProjectTreeTest, LanguageSwitchRelabelsGroupsAndUnassigned) {
  AddUnit(P, "A", 1, ipntDSandIM);
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding);
  SetLangStr("DM_LABEL_DSGroup", "Türstationen");
  SetLangStr("DM_LABEL_UnAssigned", "Nicht zugeordnet");
  // Only the door-station group key was set, so the monitor group keeps its default label.
  Tree.ApplyLanguage();
  EXPECT_EQ(Tree.UnknownBuildingNode()->Text, "Nicht zugeordnet");
  EXPECT_EQ(Tree.FindIPNode("A")->Child(0)->Text, "Türstationen");
  EXPECT_EQ(Tree.FindIPNode("A")->Child(1)->Text, "Indoor Monitors");
  // Resetting here keeps the German strings out of any later code.
  ResetLangStrings();
}

}  // namespace

// Labels carry the names the installer gave; a view switch keeps the place.
TEST_F(ProjectTreeTest, NamedLabelsFollowRenamesAndAViewSwitchKeepsTheSelection) {
  AddBuilding(P, "B1", "1");
  TIPNode* u = AddUnit(P, "U3", 3, ipntDS, "B1");
  u->Name = "North Stair A";
  TBaseDeviceNode* door = AddStation<TDSNode>(u->DSNodes(), "01");
  door->Name = "Back door";
  AddStation<TDSNode>(u->DSNodes(), "02");
  Tree.LoadProjectTree(P, TProjectViewType::pvtIP);
  TTreeNode* unit = Tree.FindIPNode("U3");
  // A unit with a name gets the name appended after a space.
  EXPECT_EQ(unit->Text, "3(127.0.0.3) North Stair A");
  // A station label is its address, plus its name after a space when the name is not empty.
  EXPECT_EQ(Labels(unit->Child(0)), (std::vector<std::string>{"01 Back door", "02"}));

  Tree.Select(unit);
  door->Name = "Front door";
  Tree.OnUpdateDSNode(*door);
  EXPECT_EQ(unit->Child(0)->Child(0)->Text, "01 Front door");
  // Adding sorts by the bus address, not by the label with its name.
  Tree.OnAddDSNode(*AddStation<TDSNode>(u->DSNodes(), "010"));
  // Sorting uses the address, so "010" lies between "01" and "02" although the label "01 Front
  // door" would sort after it.
  EXPECT_EQ(Labels(unit->Child(0)), (std::vector<std::string>{"01 Front door", "010", "02"}));
  // The tree is told before the station leaves its list.
  Tree.OnDeleteDSNode(*door);
  u->DSNodes()->DeleteByAddr("01");
  EXPECT_EQ(Labels(unit->Child(0)), (std::vector<std::string>{"010", "02"}));

  TBaseDeviceNode* second = u->DSNodes()->GetNodeByAddr("02");
  Tree.Select(unit->Child(0)->Child(1));
  // The selected node's reference is passed to the load as the place to keep.
  TTreeRef keep = Tree.Selected()->Item->FRefObj;
  Tree.LoadProjectTree(P, TProjectViewType::pvtBuilding, keep);
  ASSERT_NE(Tree.Selected(), nullptr);
  EXPECT_EQ(Tree.Selected()->Item->Ref<TBaseDeviceNode>(), second);
  EXPECT_EQ(Shadow.Selection, Tree.Selected());
  // In the building view the station sits under its group, its unit and building "1-B1".
  EXPECT_EQ(Tree.Selected()->Parent()->Parent()->Parent()->Text, "1-B1");
  // A node the other view lacks falls back to the root.
  keep = Tree.Selected()->Parent()->Parent()->Parent()->Item->FRefObj;
  Tree.LoadProjectTree(P, TProjectViewType::pvtIP, keep);
  EXPECT_EQ(Tree.Selected(), Tree.Root());

  TTreeNode* station = Tree.FindIPNode("U3")->Child(0)->Child(1);
  u->IP = "127.0.1.3";
  second->State = dtOnline;
  EXPECT_EQ(TreeNodeStatus(station), "Door Station 02 | IP: 127.0.1.3 | Online");
  EXPECT_EQ(TreeNodeStatus(Tree.FindIPNode("U3")), "Door Station 3(127.0.0.3) North Stair A | IP: 127.0.1.3 | Unknown");
  EXPECT_EQ(TreeNodeStatus(Tree.Root()), "");
}
