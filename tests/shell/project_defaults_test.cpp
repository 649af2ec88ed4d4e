// What new rows and the batch IP window propose: the project's own subnet,
// the next free host and the next free node ID of the chosen type.
#include <gtest/gtest.h>

#include "dataset/DataSet.h"
#include "shell/IPNodeGrid.h"
#include "shell/NodeIDProposal.h"
#include "shell/ProjectDefaults.h"

namespace {
void AddUnit(TProject& p, int nodeID, uint8_t type, const std::string& ip, const std::string& gateway = "") {
  auto n = std::make_unique<TIPNode>();
  n->ID = "U" + std::to_string(nodeID);
  n->NodeID = nodeID;
  n->IP = ip;
  n->NetMask = "255.255.0.0";
  n->Gateway = gateway;
  n->SetIPNodeType(type);
  p.IPNodes.SortAdd(std::move(n));
}
}  // namespace

TEST(ProjectDefaults, ProposalsComeFromTheProjectsOwnSubnet) {
  TProject p;
  EXPECT_FALSE(ProjectSubnet(p).Known);
  EXPECT_EQ(NextFreeIP(p), "");
  EXPECT_EQ(BatchIPDefaults(p).IP[0], TBatchIPSettings{}.IP[0]);  // nothing to go by
  EXPECT_EQ(NextFreeNodeID(p, ipntDS), 1);
  EXPECT_EQ(NextFreeNodeID(p, ipntGL), 201);

  AddUnit(p, 1, ipntCS, "127.0.1.1", "127.0.1.3");
  AddUnit(p, 2, ipntDSandIM, "127.0.1.2", "127.0.1.3");
  AddUnit(p, 4, ipntDSandIM, "127.0.1.4");
  AddUnit(p, 201, ipntGL, "127.0.9.5");  // a stray unit outside the main segment
  AddUnit(p, 7, ipntDS, "not an ip");
  TProjectSubnet s = ProjectSubnet(p);
  ASSERT_TRUE(s.Known);
  EXPECT_EQ(s.Seg[2], 1);
  EXPECT_EQ(s.Mask, "255.255.0.0");
  EXPECT_EQ(s.Gateway, "127.0.1.3");
  EXPECT_EQ(NextFreeIP(p), "127.0.1.5");  // .3 is the gateway

  struct Case { uint8_t Type; int Expect; } cases[] = {
      {ipntDS, 3}, {IpntIM, 3}, {ipntCS, 3}, {ipntGL, 202}, {ipntNone, 3}};
  for (const auto& c : cases) EXPECT_EQ(NextFreeNodeID(p, c.Type), c.Expect) << int(c.Type);

  TBatchIPSettings b = BatchIPDefaults(p);
  EXPECT_EQ((std::vector<int>(b.IP, b.IP + 4)), (std::vector<int>{127, 0, 1, 1}));
  EXPECT_EQ((std::vector<int>(b.Mask, b.Mask + 4)), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ((std::vector<int>(b.Gateway, b.Gateway + 4)), (std::vector<int>{127, 0, 1, 3}));

  TMyADODataSet ds;
  DeclareIPNodeFields(ds);
  ds.CreateDataSet();
  ds.Append();
  ProposeIPNodeRow(ds, p, ipntDS);
  EXPECT_EQ(ds.FieldByName("NodeID").AsString(), "3");
  EXPECT_EQ(ds.FieldByName("IP").AsString(), "127.0.1.5");
  EXPECT_EQ(ds.FieldByName("Mask").AsString(), "255.255.0.0");
  EXPECT_EQ(ds.FieldByName("Gateway").AsString(), "127.0.1.3");
  ds.Cancel();
}

TEST(ProjectDefaults, FullRangesMoveOnInsteadOfProposingATakenNumber) {
  TProject p;
  for (int id = 1; id <= 200; ++id) AddUnit(p, id, ipntDS, "127.0.1." + std::to_string(id));
  AddUnit(p, 201, ipntGL, "127.0.1.201");
  EXPECT_EQ(NextFreeNodeID(p, ipntDS), 202);  // no room below the guard units
  EXPECT_EQ(NextFreeNodeID(p, ipntGL), 202);
  for (int h = 202; h <= 254; ++h) AddUnit(p, 1000 + h, ipntDS, "127.0.1." + std::to_string(h));
  EXPECT_EQ(NextFreeIP(p), "");  // the segment is full
}

// Add's proposed node ID follows the new row's type until the user types one.
TEST(ProjectDefaults, ProposedNodeIDFollowsTheNewRowsType) {
  TProject p;
  AddUnit(p, 1, ipntCS, "127.0.1.1");
  AddUnit(p, 201, ipntGL, "127.0.1.201");
  TMyADODataSet ds;
  DeclareIPNodeFields(ds);
  TNodeIDProposal proposal(ds, [&p] { return &p; });
  bool propose = true;
  ds.OnNewRecord = [&](TMyADODataSet& d) {
    if (!propose) return;
    ProposeIPNodeRow(d, p, ipntNone);
    proposal.Proposed();
  };
  ds.CreateDataSet();
  auto id = [&] { return ds.FieldByName("NodeID").AsString(); };
  auto type = [&](uint8_t t) { ds.FieldByName("NodeType").SetAsInteger(t); };

  ds.Append();
  EXPECT_EQ(id(), "2");
  type(ipntGL);
  EXPECT_EQ(id(), "202");
  type(ipntDS);
  EXPECT_EQ(id(), "2");
  ds.FieldByName("NodeID").SetAsString("9");  // typed: stays whatever the type
  type(ipntGL);
  EXPECT_EQ(id(), "9");
  ds.Cancel();

  // A row not proposed (a copy, a posted row being edited) keeps its ID.
  propose = false;
  ds.Append();
  ds.FieldByName("NodeID").SetAsString("5");
  type(ipntGL);
  EXPECT_EQ(id(), "5");
  ds.Post();
  ds.Edit();
  type(ipntDS);
  EXPECT_EQ(id(), "5");
  ds.Cancel();
}
