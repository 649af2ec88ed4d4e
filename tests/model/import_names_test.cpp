/*
 * Checks ImportNames, which reads a CSV and copies its NAME and INPUT columns onto matching units
 * and stations of an existing project. Units are matched by node number in GATEWAY_SN and TYPE,
 * and stations also by ID within the list their TYPE names. Rows that fit nothing are skipped; an
 * empty file, a header with no rows or a six-column header make the call return false; a bad
 * number throws after the earlier rows have been applied. The fixture keeps one project, so names
 * from one import stay for the next.
 */
#include <gtest/gtest.h>

#include "model/CodePage.h"
#include "model/Errors.h"
#include "model/Project.h"
#include "model/TempDir.h"

namespace {
// Seven columns in this order, with CRLF line ends; every row below uses the same layout.
const std::string kHeader = "ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME\r\n";

// Unit 1 (CS) with station C1, unit 3 (DS & IM) with D1 and M1, unit 201 (guard).
void Build(TProject& p) {
  auto cs = std::make_unique<TIPNode>();
  cs->NodeID = 1;
  cs->SetIPNodeType(ipntCS);
  auto c1 = std::make_unique<TCSNode>();
  c1->ID = "C1";
  cs->CSNodes()->Add(std::move(c1));
  auto u = std::make_unique<TIPNode>();
  u->NodeID = 3;
  u->SetIPNodeType(ipntDSandIM);
  auto d1 = std::make_unique<TDSNode>();
  d1->ID = "D1";
  u->DSNodes()->Add(std::move(d1));
  auto m1 = std::make_unique<TIMNode>();
  m1->ID = "M1";
  u->IMNodes()->Add(std::move(m1));
  auto gu = std::make_unique<TIPNode>();
  gu->NodeID = 201;
  gu->SetIPNodeType(ipntGL);
  p.IPNodes.SortAdd(std::move(cs));
  p.IPNodes.SortAdd(std::move(u));
  p.IPNodes.SortAdd(std::move(gu));
}

struct TFixture {
  TTempDir Dir;
  TProject P;
  TFixture() { Build(P); }
  bool Import(const std::string& bytes) {
    WriteBytes(Dir.File("n.csv"), bytes);
    return P.ImportNames(Dir.File("n.csv"));
  }
  TIPNode* Node(int id) { return P.IPNodes.GetNodeByNodeID(id); }
};
}  // namespace

TEST(ImportNames, AppliesNamesAndInputs) {
  TFixture f;
  // The import must not set the modified flag.
  f.P.Modifyed = false;
  // Quoted fields may hold commas and doubled quotes; the stations built above have no address,
  // yet rows with ADDR 01 and 04 still reach them.
  ASSERT_TRUE(f.Import(kHeader +
                       "X,IP_CS,127.0.0.1,1,0,5,Lobby unit\r\n"
                       "C1,CS,127.0.0.1,1,01,9001,\"Main, entrance\"\r\n"
                       "U,IP_DSIM,,3,0,12,Block A\r\n"
                       "D1,DS,,3,04,01,Door\r\n"
                       "M1,IM,,3,01,101,\"Say \"\"hi\"\"\"\r\n"
                       "G,GU,,201,0,8,Guard\r\n"));
  EXPECT_EQ(f.Node(1)->Name, "Lobby unit");
  EXPECT_EQ(f.Node(1)->Input, "5");
  EXPECT_EQ(f.Node(1)->CSNodes()->Items(0)->Name, "Main, entrance");
  EXPECT_EQ(f.Node(1)->CSNodes()->Items(0)->Input, "9001");
  EXPECT_EQ(f.Node(3)->Name, "Block A");
  EXPECT_EQ(f.Node(3)->DSNodes()->Items(0)->Name, "Door");
  EXPECT_EQ(f.Node(3)->IMNodes()->Items(0)->Name, "Say \"hi\"");
  EXPECT_EQ(f.Node(201)->Name, "Guard");
  EXPECT_FALSE(f.P.Modifyed);
}

TEST(ImportNames, SkipsWhatDoesNotFit) {
  TFixture f;
  ASSERT_TRUE(f.Import(kHeader +
                       "C1,CS,,3,01,1,wrong unit kind\r\n"   // CS row naming a DS & IM unit
                       "D1,IM,,3,01,1,wrong list\r\n"        // IM row with a door station's ID
                       "M1,XX,,3,01,1,unknown type\r\n"
                       "C1,CS,,99,01,1,no such unit\r\n"
                       "C1,CS,,1,01,1\r\n"                   // six fields
                       "\r\n"));
  // Each row above is rejected for its own reason, so every name stays empty.
  EXPECT_EQ(f.Node(3)->DSNodes()->Items(0)->Name, "");
  EXPECT_EQ(f.Node(3)->IMNodes()->Items(0)->Name, "");
  EXPECT_EQ(f.Node(1)->CSNodes()->Items(0)->Name, "");
  EXPECT_EQ(f.Node(3)->Name, "");
}

TEST(ImportNames, HeaderDecidesAndEncodingsAreRead) {
  TFixture f;
  EXPECT_FALSE(f.Import(kHeader));
  EXPECT_FALSE(f.Import("ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT\r\nX,GU,,201,0,8,G\r\n"));
  EXPECT_FALSE(f.Import(""));
  EXPECT_EQ(f.Node(201)->Name, "");

  const std::string name = "Stra\xC3\x9F" "e \xE4\xBD\x8F";
  const std::string text = kHeader + "G,GU,,201,0,8," + name + "\r\n";
  // A UTF-8 byte-order mark and a UTF-16LE one are both recognised, and the name comes out as
  // UTF-8 either way.
  EXPECT_TRUE(f.Import("\xEF\xBB\xBF" + text));
  EXPECT_EQ(f.Node(201)->Name, name);
  f.Node(201)->Name.clear();
  EXPECT_TRUE(f.Import("\xFF\xFE" + UTF8ToUTF16LE(text)));
  EXPECT_EQ(f.Node(201)->Name, name);
  // Without a mark the bytes are read in the system ANSI code page; the name is compared after
  // converting back, because characters missing from that page cannot survive the round trip.
  EXPECT_TRUE(f.Import(UTF8ToAnsi(kHeader + "G,GU,,201,0,8,Caf\xC3\xA9\r\n", SystemAnsiCodePage())));
  EXPECT_EQ(UTF8ToAnsi(f.Node(201)->Name), UTF8ToAnsi("Caf\xC3\xA9"));
}

TEST(ImportNames, BadNumberStopsAfterEarlierLines) {
  TFixture f;
  try {
    // The guard row on the CSV's second line is applied; the bad 1x on its third line throws, and
    // nothing from there on is applied.
    f.Import(kHeader + "G,GU,,201,0,8,Guard\r\nX,IP_CS,,1x,0,5,Never\r\nC1,CS,,1,01,1,Never\r\n");
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_EQ(f.Node(201)->Name, "Guard");
  EXPECT_EQ(f.Node(1)->Name, "");
  // A missing file throws EFileError instead of returning false.
  EXPECT_THROW(f.P.ImportNames(f.Dir.File("missing.csv")), EFileError);
}
