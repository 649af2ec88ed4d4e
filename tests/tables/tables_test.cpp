// Device tables byte for byte on a small project (tests/data/tables/tables.pf):
// units 1 CS, 3 DS+IM, 4 DS, 5 IM, 6 IM, 7 untyped, 8 IM, 201 guard unit;
// buildings North (B1…: 1, 3, 4, 7, 8) and South (B2…: 5, 6, 201).
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "model/Errors.h"
#include "model/Project.h"
#include "tables/GenerateTable.h"
#include "tables/ResourceTable.h"

namespace {

// Pads a prefix to the fixture's 32-character IDs, e.g. "A5" plus 30 zeros.
std::string Id(const std::string& prefix) { return prefix + std::string(32 - prefix.size(), '0'); }

const std::string kNorth = Id("B1"), kSouth = Id("B2");
// From the export table: A1 is the common-station unit 1, A3 is unit 3 "Block A", and A5 is unit 5
// "Tower".
const std::string kBlockA = Id("A3"), kTower = Id("A5"), kCSUnit = Id("A1");

std::string Fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/tables/" + name; }

std::unique_ptr<TProject> Load(const std::string& name) {
  auto p = std::make_unique<TProject>();
  EXPECT_TRUE(p->LoadFromFile(Fixture(name))) << p->LoadError();
  return p;
}

// Joins with CRLF between lines and none after the last: {"a", "b"} gives "a\r\nb". The first
// element is recognised by its address.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) {
    if (&l != lines.begin()) s += "\r\n";
    s += l;
  }
  return s;
}

// The four header lines of each keyed table, as the devices expect them, byte for byte.
const char* const kRoomHeader =
    "[TABLE_KEY_NAME],,,,,\r\nkey=,GATEWAY_SN,INPUT,NAME,ADDR,VIRTUAL_DEVICE\r\nmax=,40,40,40,40,40\r\n[TABLE_KEY_VALUE],,,,,";
const char* const kGatewayHeader =
    "[TABLE_KEY_NAME],,,,,,,\r\nkey=,GATEWAY_SN,DEVICE_TYPE,PROPERTY,IP_ADDR,EXTEND_MODE,INPUT_PREFIX,NAME\r\nmax=,40,40,40,40,40,40,40\r\n[TABLE_KEY_VALUE],,,,,,,";
const char* const kDSHeader =
    "[TABLE_KEY_NAME],,,\r\nkey=,INPUT,NAME,ADDR\r\nmax=,40,40,40\r\n[TABLE_KEY_VALUE],,,";
const char* const kIMHeader =
    "[TABLE_KEY_NAME],,\r\nkey=,NAME,ADDR\r\nmax=,40,40\r\n[TABLE_KEY_VALUE],,";
const char* const kMapHeader =
    "[TABLE_KEY_NAME],,\r\nkey=,ADDR,GATEWAY_SN\r\nmax=,40,40\r\n[TABLE_KEY_VALUE],,";
const char* const kVideoHeader =
    "[TABLE_KEY_NAME],,,,,,\r\nkey=,LOCAL_GATEWAY_SN,LOCAL_VRES_ID,MAP_GATEWAY_SN,MAP_VRES_ID,TYPE,NAME\r\nmax=,40,40,40,40,40,40\r\n[TABLE_KEY_VALUE],,,,,,";

// A keyed table: its literal header, then one "value=," line per row.
std::string Keyed(const char* header, std::initializer_list<std::string> rows) {
  // With no rows, the result is the header alone, with no line break after it.
  std::string s = header;
  for (const auto& r : rows) s += "\r\nvalue=," + r;
  return s;
}

// Saves any existing code-page variable and restores it, or removes it, after each test so later
// tests see the environment unchanged. Each test starts at 1252.
class CodePageEnv : public ::testing::Test {
protected:
  // The value is read when a table is generated, not when the project loads; the export test
  // switches from 1251 back to 1252 on an already loaded project and gets different bytes.
  void SetCodePage(const char* cp) { setenv("KVDAZOVIZ_ANSI_CODEPAGE", cp, 1); }
  void SetUp() override {
    const char* old = std::getenv("KVDAZOVIZ_ANSI_CODEPAGE");
    FHad = old != nullptr;
    if (old) FOld = old;
    SetCodePage("1252");
  }
  void TearDown() override {
    if (FHad)
      setenv("KVDAZOVIZ_ANSI_CODEPAGE", FOld.c_str(), 1);
    else
      unsetenv("KVDAZOVIZ_ANSI_CODEPAGE");
  }

private:
  bool FHad = false;
  std::string FOld;
};

struct TableCase {
  const char* Name;
  const char* Kind;
  std::string Building;
  std::string Node;
  const char* CodePage;
  std::string Expected;
};

// Lets gtest print a failing case by its name instead of dumping the whole struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.Name; }

class TableBytes : public CodePageEnv, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableBytes, MatchExactly) {
  const TableCase& c = GetParam();
  SetCodePage(c.CodePage);
  auto p = Load("tables.pf");
  // Generation goes through the resource entry for the kind, the same path the command line takes.
  const TResourceTableEntry* t = FindResourceByKind(c.Kind);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(GenerateTable(*p, *t, c.Building, c.Node), c.Expected);
}

const std::string kConciergeDS = "9,Concierge,65535";

// Each case's Name becomes the test name suffix, so names must be unique and made of letters,
// digits or underscores. In the all-buildings room table, station inputs carry their unit's input
// prefix: unit 3's "01" becomes "1201" with prefix 12, while the one-building table keeps "01".
// Under code page 1251, "Café" comes out as "Caf?".
INSTANTIATE_TEST_SUITE_P(
    Tables, TableBytes,
    ::testing::Values(
        // Door stations and monitors prefixed in the table of all buildings; common stations never.
        TableCase{"RoomAllBuildings", "room", "", "", "1252",
                  Keyed(kRoomHeader, {"1,05,Main Gate,320,0", "3,1201,Door A,323,0", "3,12101,Room 101,01,0",
                                    "3,12102,Guard Link,02,201", "4,1303,Gate,321,0", "5,20201,Flat 1,01,0",
                                    "5,20202,Concierge,02,201", "5,20203,Concierge,03,201",
                                    "5,20300,Caf\xE9,100,0", "6,21301,Concierge,01,201",
                                    "8,22401,Concierge,01,201", "201,9,Guard,1,0"})},
        TableCase{"RoomOneBuilding", "room", kNorth, "", "1252",
                  Keyed(kRoomHeader, {"1,05,Main Gate,320,0", "3,01,Door A,323,0", "3,101,Room 101,01,0",
                                    "3,102,Guard Link,02,201", "4,03,Gate,321,0", "8,401,Concierge,01,201"})},
        TableCase{"RoomCyrillicCodePage", "room", kSouth, "", "1251",
                  Keyed(kRoomHeader, {"5,201,Flat 1,01,0", "5,202,Concierge,02,201", "5,203,Concierge,03,201",
                                    "5,300,Caf?,100,0", "6,301,Concierge,01,201", "201,9,Guard,1,0"})},
        TableCase{"RoomUnknownBuilding", "room", Id("BF"), "", "1252", Keyed(kRoomHeader, {})},
        // Untyped unit 7 gives no row; ExtendMode missing in the file reads 1 for unit 6.
        TableCase{"Gateway", "gateway", "", "", "1252",
                  Keyed(kGatewayHeader, {"1,Gateway_IPG,0,127.0.0.1,NOEXTEND,10,CS Unit",
                                       "3,Gateway_IPG,0,127.0.0.3,QM_32,12,Block A",
                                       "4,Gateway_IPG,0,127.0.0.4,QM_128,13,Gate Unit",
                                       "5,Gateway_IPG,0,127.0.0.5,QM_128,20,Tower",
                                       "6,Gateway_IPG,0,127.0.0.6,QM_32,21,Annex",
                                       "8,Gateway_IPG,0,,NOEXTEND,22,Villa",
                                       "201,GuardUnit,0,127.0.0.201,NOEXTEND,9,Guard"})},
        // Receiving unit 3: its own monitor keeps its address. Mapped monitors of unit 3 give
        // no row; those of 5 and 6 (same building) collapse into one row, which reappears for
        // unit 8 because the building changed in between.
        TableCase{"DSNamesForBlockA", "ds-names", "", kBlockA, "1252",
                  Keyed(kDSHeader, {"9,Guard,65535", "12101,Room 101,01", "20201,Flat 1,65535", kConciergeDS,
                                  "20300,Caf\xE9,65535", kConciergeDS})},
        // Receiving unit 5: its two mapped monitors differ by address, so both rows stay.
        TableCase{"DSNamesForTower", "ds-names", "", kTower, "1252",
                  Keyed(kDSHeader, {"9,Guard,65535", "12101,Room 101,65535", "20201,Flat 1,01", "9,Concierge,02",
                                  "9,Concierge,03", "20300,Caf\xE9,100", kConciergeDS, kConciergeDS})},
        TableCase{"DSNamesSouthNoReceiver", "ds-names", kSouth, "", "1252",
                  Keyed(kDSHeader, {"9,Guard,65535", "201,Flat 1,65535", kConciergeDS, "300,Caf\xE9,65535"})},
        TableCase{"DSNamesUnknownReceiver", "ds-names", kSouth, Id("AF"), "1251",
                  Keyed(kDSHeader, {"9,Guard,65535", "201,Flat 1,65535", kConciergeDS, "300,Caf?,65535"})},
        // UTF-8: byte-order mark, Uni_Name where set, characters outside any code page kept.
        TableCase{"DSNamesUTF8", "ds-names-utf8", "", "", "1251",
                  "\xEF\xBB\xBF" + Keyed(kDSHeader, {"9,Garde,65535", "12101,Room 101,65535",
                                                   "20201,Flat 1,65535", kConciergeDS,
                                                   "20300,\xD0\x9A\xD0\xB0\xD1\x84\xD0\xB5,65535",
                                                   kConciergeDS})},
        TableCase{"IMNamesForBlockA", "im-names", "", kBlockA, "1252",
                  Keyed(kIMHeader, {"Guard,65535", "Room 101,01", "Guard Link,02", "Flat 1,65535",
                                  "Concierge,65535", "Caf\xE9,65535", "Concierge,65535"})},
        TableCase{"IMNamesForTower", "im-names", "", kTower, "1252",
                  Keyed(kIMHeader, {"Guard,65535", "Room 101,65535", "Guard Link,65535", "Flat 1,01",
                                  "Concierge,02", "Concierge,03", "Caf\xE9,100", "Concierge,65535",
                                  "Concierge,65535"})},
        // The guard unit (South) has its one row in North's list too.
        TableCase{"IMNamesNorth", "im-names", kNorth, "", "1252",
                  Keyed(kIMHeader, {"Guard,65535", "Room 101,65535", "Guard Link,65535", "Concierge,65535"})},
        TableCase{"IMGUMapTower", "im-gu-map", "", kTower, "1252", Keyed(kMapHeader, {"02,201", "03,201"})},
        TableCase{"IMGUMapBlockA", "im-gu-map", "", kBlockA, "1252", Keyed(kMapHeader, {"02,201"})},
        TableCase{"IMGUMapCSUnit", "im-gu-map", "", kCSUnit, "1252", Keyed(kMapHeader, {})},
        TableCase{"IMGUMapUnknown", "im-gu-map", "", Id("AF"), "1252", ""},
        // Disabled resource 5 gives no row; mapped to a missing node: empty SN and 0; mapped
        // to a missing resource of a known node: its SN and 0; ResType 0: empty type.
        TableCase{"VideoBlockA", "video", "", kBlockA, "1252",
                  Keyed(kVideoHeader, {"3,1,,,Door Station,Door cam", "3,21,5,6,QSW,Switch", "3,22,,0,,Lost",
                                     "3,23,5,0,Common Station,Cam 1"})},
        TableCase{"VideoTower", "video", "", kTower, "1252", Keyed(kVideoHeader, {"5,6,,,Camera,Lobby"})},
        TableCase{"VideoUnknown", "video", "", "", "1252", ""}),
    [](const ::testing::TestParamInfo<TableCase>& i) { return std::string(i.param.Name); });

class EmptyProject : public CodePageEnv {};

// With no units, every keyed table is just its header. The export is its column line without a
// line break, and the map and video tables are empty because no node matches.
TEST_F(EmptyProject, GivesOnlyHeaders) {
  auto p = Load("empty.pf");
  EXPECT_EQ(p->GenBuildingRoomTable(""), Keyed(kRoomHeader, {}));
  EXPECT_EQ(p->GenGatewayTable(), Keyed(kGatewayHeader, {}));
  EXPECT_EQ(p->GenDSNameList("", ""), Keyed(kDSHeader, {}));
  EXPECT_EQ(p->GenDSNameList_Unicode("", ""), "\xEF\xBB\xBF" + Keyed(kDSHeader, {}));
  EXPECT_EQ(p->GenIMNameList("", ""), Keyed(kIMHeader, {}));
  EXPECT_EQ(p->GenExportRoomTable(), "ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME");
  EXPECT_EQ(p->GenIMMapGL(""), "");
  EXPECT_EQ(p->GenVResTable(""), "");
}

class ExportTable : public CodePageEnv {};

TEST_F(ExportTable, ListsUnitsThenTheirStations) {
  auto p = Load("tables.pf");
  auto unit = [](const char* id, const char* type, const char* rest) { return Id(id) + "," + type + "," + rest; };
  // Each unit row gives ADDR 0 and the unit's own input, followed by its stations. Unit 8 has no
  // IP, so its rows and its station's rows start that field empty.
  EXPECT_EQ(p->GenExportRoomTable(),
            Lines({"ID,TYPE,IP,GATEWAY_SN,ADDR,INPUT,NAME", unit("A1", "IP_CS", "127.0.0.1,1,0,10,CS Unit"),
                   unit("C1", "CS", "127.0.0.1,1,01,05,Main Gate"), unit("A3", "IP_DSIM", "127.0.0.3,3,0,12,Block A"),
                   unit("D1", "DS", "127.0.0.3,3,04,01,Door A"), unit("E1", "IM", "127.0.0.3,3,01,101,Room 101"),
                   unit("E2", "IM", "127.0.0.3,3,02,102,Guard Link"), unit("A4", "IP_DS", "127.0.0.4,4,0,13,Gate Unit"),
                   unit("D2", "DS", "127.0.0.4,4,02,03,Gate"), unit("A5", "IP_IM", "127.0.0.5,5,0,20,Tower"),
                   unit("E3", "IM", "127.0.0.5,5,01,201,Flat 1"), unit("E4", "IM", "127.0.0.5,5,02,202,Concierge"),
                   unit("E5", "IM", "127.0.0.5,5,03,203,Concierge"), unit("E6", "IM", "127.0.0.5,5,100,300,Café"),
                   unit("A6", "IP_IM", "127.0.0.6,6,0,21,Annex"), unit("E7", "IM", "127.0.0.6,6,01,301,Concierge"),
                   unit("A8", "IP_IM", ",8,0,22,Villa"), unit("E8", "IM", ",8,01,401,Concierge"),
                   unit("A9", "GU", "127.0.0.201,201,0,9,Guard")}));
}

TEST_F(ExportTable, IsLimitedToTheCodePage) {
  SetCodePage("1251");
  auto p = Load("tables.pf");
  const std::string text = p->GenExportRoomTable();
  // In 1251 the export holds only ASCII, so the name-list bytes equal the generated text exactly.
  // Back in 1252, the same name becomes 0xE9 and is followed by CRLF.
  EXPECT_NE(text.find(",100,300,Caf?"), std::string::npos);
  EXPECT_EQ(ExportNameListBytes(*p), text);  // all of it ASCII now
  SetCodePage("1252");
  EXPECT_NE(ExportNameListBytes(*p).find(",100,300,Caf\xE9\r\n"), std::string::npos);
}

// Export, import into a project whose names were changed, export again: the same bytes,
// including names that hold a comma or a quote.
TEST_F(ExportTable, RoundTripsThroughImportNames) {
  auto p = Load("tables.pf");
  p->IPNodes.GetNodeByID(kBlockA)->Name = "Block \"A\", west";
  p->IPNodes.GetNodeByID(kTower)->IMNodes()->GetNodeByID(Id("E6"))->Name = "Caf\xC3\xA9, bar";
  const std::string file = ::testing::TempDir() + "/tables_roundtrip.csv";
  ExportNameList(*p, file);
  const std::string first = ExportNameListBytes(*p);

  auto q = Load("tables.pf");
  // Overwrites every name and input in the second project, so only the import can restore the
  // exported values.
  for (auto& n : q->IPNodes) {
    n->Name = "x";
    n->Input = "0";
    for (auto* list : {n->CSNodes(), n->DSNodes(), n->IMNodes()})
      if (list)
        for (auto& d : *list) d->Name = d->Input = "y";
  }
  ASSERT_TRUE(q->ImportNames(file));
  EXPECT_EQ(ExportNameListBytes(*q), first);
  EXPECT_EQ(q->IPNodes.GetNodeByID(kBlockA)->Name, "Block \"A\", west");
  std::remove(file.c_str());
}

class TableErrors : public CodePageEnv {};

// A bad station address or VirtualAddr ends the generation with an error naming unit and
// station; the generators that do not convert them still work.
TEST_F(TableErrors, NameUnitAndStation) {
  auto p = Load("bad.pf");
  // Returns the EConvertError message, or "no error" when the generator finishes. Other exception
  // types are not caught and fail the test.
  auto message = [](auto fn) -> std::string {
    try {
      fn();
    } catch (const EConvertError& e) {
      return e.what();
    }
    return "no error";
  };
  const std::string room = message([&] { p->GenBuildingRoomTable(""); });
  EXPECT_NE(room.find("'0x'"), std::string::npos) << room;
  EXPECT_NE(room.find("'Back'"), std::string::npos) << room;
  EXPECT_NE(room.find("'Gate Unit'"), std::string::npos) << room;
  const std::string ds = message([&] { p->GenDSNameList("", ""); });
  EXPECT_NE(ds.find("'G1'"), std::string::npos) << ds;
  EXPECT_NE(ds.find("'Flat 1'"), std::string::npos) << ds;
  EXPECT_NE(ds.find("'Tower'"), std::string::npos) << ds;
  // The UTF-8 variant stops with exactly the same message as the ANSI one.
  EXPECT_EQ(message([&] { p->GenDSNameList_Unicode("", ""); }), ds);
  EXPECT_EQ(p->GenIMNameList("", ""), Keyed(kIMHeader, {"Flat 1,65535"}));
  EXPECT_EQ(p->GenIMMapGL(Id("A2")), Keyed(kMapHeader, {"01,G1"}));
}

// A monitor mapped to a node number that no unit has: its row has an empty input,
// and "-5" or "+7" are numbers, not errors.
TEST_F(TableErrors, MappedToMissingUnit) {
  auto p = Load("tables.pf");
  auto* annex = p->IPNodes.GetNodeByID(Id("A6"))->IMNodes();
  // "-5" is read as a number, and no unit has that node number, so the row's input field is empty.
  static_cast<TIMNode*>(annex->GetNodeByID(Id("E7")))->VirtualAddr = "-5";
  const std::string south = p->GenDSNameList(kSouth, "");
  EXPECT_NE(south.find("\r\nvalue=,,Concierge,65535"), std::string::npos) << south;
  // "+201" reads as node 201, the guard unit, whose input 9 gives the ordinary Concierge row.
  static_cast<TIMNode*>(annex->GetNodeByID(Id("E7")))->VirtualAddr = "+201";
  EXPECT_EQ(p->GenDSNameList(kSouth, ""), Keyed(kDSHeader, {"9,Guard,65535", "201,Flat 1,65535", kConciergeDS,
                                                          "300,Caf\xE9,65535"}));
}

TEST(ResourceTable, KindsNumbersAndFiles) {
  struct Row {
    const char* Kind;
    int ResID;
    const char* File;
  };
  // Both DS name-list kinds share one file name but have different resource numbers.
  for (const Row& r : {Row{"room", 1001, "DeviceMapTable.csv"}, Row{"gateway", 1002, "IPMapTable.csv"},
                       Row{"ds-names", 1011, "DSNameListTable.csv"}, Row{"ds-names-utf8", 2011, "DSNameListTable.csv"},
                       Row{"im-names", 1012, "IMNameListTable.csv"}, Row{"im-gu-map", 1013, "imglmap_table.csv"},
                       Row{"video", 1014, "VideoResource.csv"}}) {
    const TResourceTableEntry* byKind = FindResourceByKind(r.Kind);
    ASSERT_NE(byKind, nullptr) << r.Kind;
    EXPECT_EQ(byKind, FindResourceByID(r.ResID)) << r.Kind;
    EXPECT_EQ(byKind->ResID, r.ResID);
    EXPECT_STREQ(byKind->FileName, r.File);
    // Searching by the entry's own Kind string returns the same entry.
    EXPECT_EQ(FindResourceByKind(byKind->Kind), byKind);
  }
  // Export has no resource entry, and 1003 is a number no entry uses.
  EXPECT_EQ(FindResourceByKind("export"), nullptr);
  EXPECT_EQ(FindResourceByID(1003), nullptr);
  // The flag chooses between the UTF-8 (2011) and the ANSI (1011) DS name list.
  EXPECT_EQ(DSNameListResource(true).ResID, 2011);
  EXPECT_EQ(DSNameListResource(false).ResID, 1011);
}

}  // namespace
