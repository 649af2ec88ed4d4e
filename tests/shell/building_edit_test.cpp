// Building checks and model work of the building grid, and the tree following
// a renumbering and a deletion in the building view.
#include <gtest/gtest.h>

#include "i18n/Lang.h"
#include "shell/BuildingEdit.h"
#include "shell/ProjectTree.h"

namespace {

TBuildingRow Row(const std::string& id, const std::string& no, const std::string& name) { return {id, no, name, ""}; }

std::vector<std::string> Numbers(const TProject& p) {
  std::vector<std::string> v;
  for (const auto& b : p.Buildings) v.push_back(b->BuildingNo);
  return v;
}

std::vector<std::string> Labels(const TTreeNode* parent) {
  std::vector<std::string> v;
  for (int i = 0; i < parent->Count(); ++i) v.push_back(parent->Child(i)->Text);
  return v;
}

}  // namespace

TEST(BuildingEdit, NumberAndNameMustBeFreeExactly) {
  TProject p;
  AddBuilding(p, Row("A", "1", "North"));
  AddBuilding(p, Row("B", "2", "South"));
  struct TCase {
    TBuildingRow Row;
    const char* Want;
  } cases[] = {
      {Row("N", "1", "East"), "DM_ERR_BuildingNo_Exist"},
      {Row("N", "3", "South"), "DM_ERR_BuildingName_Exist"},
      {Row("N", "2", "North"), "DM_ERR_BuildingNo_Exist"},  // the number is checked first
      {Row("N", "3", "north"), ""},                         // names differ by case
      {Row("A", "1", "North"), ""},                         // a row keeps its own values
      {Row("A", "2", "North"), "DM_ERR_BuildingNo_Exist"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckBuildingRow(p.Buildings, c.Row), c.Want) << c.Row.ID << " " << c.Row.BuildingNo << " " << c.Row.Name;
}

TEST(BuildingEdit, RenumberingAndDeletingKeepListAndTreeInStep) {
  TProject p;
  TBuilding& b2 = AddBuilding(p, Row("B2", "2", "Two"));
  AddBuilding(p, Row("B10", "10", "Ten"));
  TBuilding& b9 = AddBuilding(p, Row("B9", "9", "Nine"));
  EXPECT_EQ(Numbers(p), (std::vector<std::string>{"10", "2", "9"}));
  for (int i = 1; i <= 3; ++i) {
    auto n = std::make_unique<TIPNode>();
    n->ID = "U" + std::to_string(i);
    n->NodeID = i * 10;
    n->IP = "127.0.0." + std::to_string(i);
    n->Building = i == 1 ? "B2" : "B9";
    n->SetIPNodeType(ipntGL);
    p.IPNodes.SortAdd(std::move(n));
  }
  TProjectTree tree;
  tree.LoadProjectTree(p, TProjectViewType::pvtBuilding);

  // "9" becomes "11": it now sorts before "2", in the list and in the tree.
  ASSERT_EQ(UpdateBuilding(p, Row("B9", "11", "Nine")), &b9);
  tree.OnUpdateBuilding(b9);
  EXPECT_EQ(Numbers(p), (std::vector<std::string>{"10", "11", "2"}));
  EXPECT_EQ(Labels(tree.Root()), (std::vector<std::string>{"10-Ten", "11-Nine", "2-Two"}));
  EXPECT_EQ(UpdateBuilding(p, Row("gone", "1", "x")), nullptr);

  // Deleting: the tree moves the units to Unassigned first, then the model drops
  // the building and the references; the units stay.
  tree.OnDeleteBuilding("B9");
  RemoveBuilding(p, "B9");
  EXPECT_EQ(Numbers(p), (std::vector<std::string>{"10", "2"}));
  EXPECT_EQ(p.IPNodes.Count(), 3u);
  EXPECT_EQ(p.IPNodes.GetNodeByID("U2")->Building, "");
  EXPECT_EQ(p.IPNodes.GetNodeByID("U1")->Building, "B2");
  TTreeNode* unknown = tree.UnknownBuildingNode();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(Labels(unknown), (std::vector<std::string>{"20(127.0.0.2)", "30(127.0.0.3)"}));
  EXPECT_EQ(Labels(tree.Root()).back(), LangStr("DM_LABEL_UnAssigned"));

  // A building without units still leaves its Unassigned node.
  tree.OnDeleteBuilding(b2.ID);
  RemoveBuilding(p, "B2");
  EXPECT_EQ(Labels(tree.Root()), (std::vector<std::string>{"10-Ten", LangStr("DM_LABEL_UnAssigned")}));
  EXPECT_EQ(tree.UnknownBuildingNode()->Count(), 3);
}
