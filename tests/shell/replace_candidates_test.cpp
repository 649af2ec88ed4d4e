// Which found units may take a project unit's place, and which are refused
// before anything is written to them.
#include <gtest/gtest.h>

#include "library/LibTestUtil.h"
#include "model/IPNode.h"
#include "model/Project.h"
#include "shell/ReplaceCandidates.h"

namespace {
const std::string kDSIMView = "4C537C56FD0452DDADE1E8F33A1C48F4";

// A unit as discovery reports it, with the IP marked as modifiable. The type defaults to
// KV-IPG2100 and the address to a loopback host that no project unit in these tests uses.
TNetIPNode Found(const std::string& serial, const std::string& mac, int nodeID, const std::string& type = "KV-IPG2100",
                 const std::string& ip = "127.0.0.9") {
  TNetIPNode n;
  n.Serialno = serial;
  n.Mac = mac;
  n.Nodeid = nodeID;
  n.DevType = type;
  n.IP = ip;
  n.Canmodifyip = true;
  return n;
}

// Adds a project unit with ID "U<n>" and address 127.0.1.<n>. The netmask and gateway are filled,
// so the project gives the unit a valid address unless a test clears one of them. The returned
// pointer stays owned by the project's sorted list.
TIPNode* AddUnit(TProject& p, int nodeID, uint8_t type, const std::string& view) {
  auto n = std::make_unique<TIPNode>();
  n->ID = "U" + std::to_string(nodeID);
  n->NodeID = nodeID;
  n->IP = "127.0.1." + std::to_string(nodeID);
  n->NetMask = "255.255.255.0";
  n->Gateway = "127.0.1.254";
  n->ViewID = view;
  n->SetIPNodeType(type);
  return p.IPNodes.SortAdd(std::move(n));
}
}  // namespace

// Six records come in and four are offered. OLD3 is dropped because node ID 3 belongs to the
// project. The second FRESH1 record (node 44, so not factory) replaces the first one in the first
// record's place. Both TWIN records stay, flagged DuplicateSerial, and the first of them is a
// factory unit because its node ID is 0.
TEST(ReplaceCandidates, ListsUnitsOutsideTheProjectAndFactoryUnitsOnceEach) {
  TProject p;
  AddUnit(p, 3, ipntDSandIM, kDSIMView);
  const std::vector<TNetIPNode> found = {
      Found("OLD3", "020000000003", 3),      // the project's unit 3: never offered
      Found("FRESH1", "020000000010", 0),    // factory settings
      Found("STRAY", "020000000011", 77),    // a node ID the project does not use
      Found("TWIN", "020000000012", 0),      // one serial number, two units
      Found("TWIN", "020000000013", 0),
      Found("FRESH1", "020000000010", 44),   // the first unit again, after a node-ID change
  };
  const std::vector<TReplaceCandidate> c = ReplacementCandidates(found, p);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].Node.Serialno, "FRESH1");
  EXPECT_EQ(c[0].Node.Nodeid, 44) << "the newest record of a unit";
  EXPECT_FALSE(c[0].Factory);
  EXPECT_EQ(c[1].Node.Serialno, "STRAY");
  EXPECT_TRUE(c[2].Factory);
  EXPECT_TRUE(c[2].DuplicateSerial);
  EXPECT_TRUE(c[3].DuplicateSerial);
  EXPECT_FALSE(c[1].DuplicateSerial);
}

// Every found unit here holds a node ID the project uses. So none is offered unless the unit being
// replaced is passed. For unit 3, OLD3 matches the serial the project keeps and is left out. NEW3
// already holds ID 3, so it is Resumable. Unit 4 keeps no serial, so ANY4 is offered.
TEST(ReplaceCandidates, AUnitHoldingTheReplacedUnitsNodeIDIsOfferedForThatUnitOnly) {
  TProject p;
  TIPNode* unit3 = AddUnit(p, 3, ipntDSandIM, kDSIMView);
  TIPNode* unit4 = AddUnit(p, 4, ipntDSandIM, kDSIMView);
  unit3->Serialno = "OLD3";
  const std::vector<TNetIPNode> found = {
      Found("OLD3", "020000000003", 3, "KV-IPG2100", unit3->IP),  // unit 3 as the project knows it
      Found("NEW3", "020000000030", 3, "KV-IPG2100", unit3->IP),  // a stopped replacement of unit 3
      Found("ANY4", "020000000040", 4, "KV-IPG2100", unit4->IP),  // no serial kept for unit 4
  };
  EXPECT_TRUE(ReplacementCandidates(found, p).empty()) << "without the unit being replaced, none is offered";
  const std::vector<TReplaceCandidate> for3 = ReplacementCandidates(found, p, unit3);
  ASSERT_EQ(for3.size(), 1u);
  EXPECT_EQ(for3[0].Node.Serialno, "NEW3");
  EXPECT_TRUE(for3[0].Resumable);
  const std::vector<TReplaceCandidate> for4 = ReplacementCandidates(found, p, unit4);
  ASSERT_EQ(for4.size(), 1u);
  EXPECT_EQ(for4[0].Node.Serialno, "ANY4");
}

TEST(ReplaceCandidates, RefusesAnotherKindADuplicateOrAnotherProjectUnit) {
  // The shipped library is needed for the no-view cases, where any guard unit type it lists is
  // accepted.
  TLibRuntime lib;
  lib.LoadLibrary(ShippedLib());
  TProject p;
  TIPNode* target = AddUnit(p, 3, ipntDSandIM, kDSIMView);
  AddUnit(p, 4, ipntDSandIM, kDSIMView);
  TIPNode* noView = AddUnit(p, 5, ipntGL, "");
  TIPNode* noAddress = AddUnit(p, 6, ipntDSandIM, kDSIMView);
  // With the gateway empty, the project has no valid address to give unit 6, which the last case
  // refuses.
  noAddress->Gateway = "";
  const TNetIPNode twinA = Found("TWIN", "020000000012", 0), twinB = Found("TWIN", "020000000013", 0);
  struct TCase {
    const char* what;
    TNetIPNode picked;
    TIPNode* unit;
    std::string refusal;  // start of the message, "" = accepted
  } cases[] = {
      {"factory unit of the right kind", Found("NEW", "020000000001", 0), target, ""},
      {"already given the unit's node ID (a resumed run)", Found("NEW", "020000000001", 3), target, ""},
      {"another kind", Found("NEW", "020000000001", 0, "KV-GL3200"), target, "The unit is of another kind (KV-GL3200"},
      {"duplicated serial number", twinA, target, "Two units answer with serial number TWIN"},
      {"another unit of the project", Found("OLD4", "020000000004", 4), target, "The unit is unit 4 of the project"},
      {"no view: any guard unit type of the library", Found("G", "020000000005", 0, "KV-GL3200"), noView, ""},
      {"no view, not a guard unit", Found("G", "020000000005", 0), noView, "The unit is of another kind"},
      {"project without a gateway", Found("NEW", "020000000001", 0), noAddress, "The project gives this unit no valid"},
  };
  for (const TCase& c : cases) {
    // The found list always holds the picked unit and both twins. Only a pick whose serial is TWIN
    // therefore meets a duplicate.
    const std::string why = ReplacementRefusal(c.picked, {c.picked, twinA, twinB}, p, *c.unit);
    if (c.refusal.empty())
      EXPECT_EQ(why, "") << c.what;
    else
      EXPECT_EQ(why.rfind(c.refusal, 0), 0u) << c.what << ": " << why;
  }
}
