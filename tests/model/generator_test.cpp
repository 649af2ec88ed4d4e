/*
 * Checks how a new-project description becomes a project: the units created with their node
 * numbers, names, addresses and shared network settings, and the refusals for out-of-range or
 * colliding counts. CheckNewProjectData returns an error text that is empty when the data is
 * acceptable, and GetProjectData throws EConvertError on the same data, so each case tests both.
 * The refusal texts can be replaced with format strings the caller supplies.
 */
#include <gtest/gtest.h>

#include <set>

#include "model/Errors.h"
#include "model/ProjectGenerator.h"

TEST(NewProject, ExampleInstallation) {
  TNewProjectData d;
  d.Name = "Demo";
  d.Description = "desc";
  d.Mark = "mark";
  d.EnableUnicode = true;
  d.CSCount = 2;
  d.GUCount = 1;
  d.DSIMCount = 3;
  auto p = GetProjectData(d);
  EXPECT_EQ(p->Name, "Demo");
  EXPECT_EQ(p->Brief, "mark");
  EXPECT_EQ(p->Description, "desc");
  EXPECT_TRUE(p->EnableUnicode);
  EXPECT_EQ(p->IPSeg, "");  // the segment is not stored
  EXPECT_FALSE(p->Modifyed);

  struct Want { int id; const char* name; const char* ip; uint8_t type; uint8_t ext; };
  // Units are ordered by node number: CS units from 1, DS & IM units right after them (3 to 5
  // here), and guard units from 201; only DS & IM units get ipemExt_32.
  const Want want[] = {{1, "CS_01", "192.168.243.1", ipntCS, ipemExt_None},
                       {2, "CS_02", "192.168.243.2", ipntCS, ipemExt_None},
                       {3, "Unit_003", "192.168.243.3", ipntDSandIM, ipemExt_32},
                       {4, "Unit_004", "192.168.243.4", ipntDSandIM, ipemExt_32},
                       {5, "Unit_005", "192.168.243.5", ipntDSandIM, ipemExt_32},
                       {201, "GU_201", "192.168.243.201", ipntGL, ipemExt_None}};
  ASSERT_EQ(p->IPNodes.Count(), 6u);
  std::set<std::string> ids;
  for (size_t i = 0; i < 6; ++i) {
    const TIPNode* n = p->IPNodes[i];
    EXPECT_EQ(n->NodeID, want[i].id);
    EXPECT_EQ(n->Name, want[i].name);
    EXPECT_EQ(n->IP, want[i].ip);
    EXPECT_EQ(n->IPNodeType, want[i].type);
    EXPECT_EQ(n->ExtendMode, want[i].ext);
    EXPECT_NE(n->Properties, nullptr);
    EXPECT_EQ(n->NetMask, "255.255.255.0");
    EXPECT_EQ(n->Gateway, "192.168.243.200");
    EXPECT_EQ(n->Building, "");
    EXPECT_EQ(n->Input, "");
    EXPECT_EQ(n->State, dtUnknown);
    // Each unit gets a 32-character ID, and the set below requires all six IDs to be different.
    EXPECT_EQ(n->ID.size(), 32u);
    ids.insert(n->ID);
  }
  EXPECT_EQ(ids.size(), 6u);
}

TEST(NewProject, LargeCountsAndEmpty) {
  TNewProjectData d;
  d.Seg[0] = 10;
  d.Seg[1] = 0;
  d.Seg[2] = 254;
  d.CSCount = 32;
  d.DSIMCount = 500;
  auto p = GetProjectData(d);
  // 32 CS units take nodes 1 to 32, so the first DS & IM unit is node 33 at 10.0.254.33.
  ASSERT_EQ(p->IPNodes.Count(), 532u);
  EXPECT_EQ(p->IPNodes[32]->NodeID, 33);
  EXPECT_EQ(p->IPNodes[32]->IP, "10.0.254.33");
  // The last address part is the node number, which is used only up to 199; the gateway stays at
  // .200.
  const TIPNode* u199 = p->IPNodes.GetNodeByNodeID(199);
  const TIPNode* u200 = p->IPNodes.GetNodeByNodeID(200);
  const TIPNode* u532 = p->IPNodes.GetNodeByNodeID(532);
  EXPECT_EQ(u199->IP, "10.0.254.199");
  EXPECT_EQ(u200->IP, "");  // 200 and on get no address
  EXPECT_EQ(u532->IP, "");
  EXPECT_EQ(u532->Name, "Unit_532");
  EXPECT_EQ(u532->Gateway, "10.0.254.200");

  TNewProjectData none;
  // Default data asks for no units at all.
  EXPECT_EQ(GetProjectData(none)->IPNodes.Count(), 0u);
}

TEST(NewProject, RefusesBadValuesAndCollidingNumbers) {
  struct Case { int seg2, gu, cs, dsim; const char* message; };
  // In the last case the DS & IM limit is 200 minus the 2 CS units, which gives 198.
  const Case cases[] = {
      {255, 0, 0, 0, "IP segment"},
      {0, 33, 0, 0, "guard unit count"},
      {0, 0, -1, 0, "CS count"},
      {0, 0, 0, 501, "DS & IM count"},
      {0, 1, 32, 500, "Node ID 201 would be used twice: DS & IM units get 33 to 532, guard units 201."},
      {0, 32, 0, 220, "Node IDs 201 to 220 would be used twice"},
      {0, 3, 2, 300, "at most 198"},
  };
  for (const auto& c : cases) {
    TNewProjectData d;
    d.Seg[2] = c.seg2;
    d.GUCount = c.gu;
    d.CSCount = c.cs;
    d.DSIMCount = c.dsim;
    std::string err = CheckNewProjectData(d);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_THROW(GetProjectData(d), EConvertError);
  }
  // The largest counts that stay clear of the guard units.
  for (auto [gu, cs, dsim] : {std::tuple{32, 32, 168}, {32, 0, 200}, {0, 32, 500}}) {
    TNewProjectData d;
    d.GUCount = gu;
    d.CSCount = cs;
    d.DSIMCount = dsim;
    EXPECT_EQ(CheckNewProjectData(d), "");
    auto p = GetProjectData(d);
    std::set<int> numbers;
    for (const auto& n : p->IPNodes) EXPECT_TRUE(numbers.insert(n->NodeID).second) << n->NodeID;
  }
}

TEST(NewProject, RefusalsTakeTheGivenWording) {
  // The desktop program passes its language's texts; each %d / %s is filled in order.
  TNewProjectTexts t;
  // Range fills each from-to pair, and those pairs go into the %s slots of NodeIDsClash in order:
  // the clashing span, the span of the non-guard units, the guard span, and then the highest
  // allowed node number.
  t.Range = "%d bis %d";
  t.NodeIDsClash = "Knoten-IDs %s doppelt: %s / %s, höchstens %d.";
  t.DSIMCount = "DS & IM: 0 bis %d, nicht %d.";
  TNewProjectData d;
  d.GUCount = 32;
  d.DSIMCount = 220;
  EXPECT_EQ(CheckNewProjectData(d, t), "Knoten-IDs 201 bis 220 doppelt: 1 bis 220 / 201 bis 232, höchstens 200.");
  d.DSIMCount = 501;
  EXPECT_EQ(CheckNewProjectData(d, t), "DS & IM: 0 bis 500, nicht 501.");
}
