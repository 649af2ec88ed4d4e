// Project validation: a small healthy installation gives no finding, and each
// fault put into it gives exactly its own finding codes, on the object where
// the fault sits. Tables are judged for the Windows-1252 code page.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "i18n/ScriptedMessageBoxes.h"
#include "model/TestUnits.h"
#include "shell/DownloadStartCheck.h"
#include "shell/ProjectValidation.h"

namespace {

using testunits::AddStation;
using testunits::AddUnit;

// Under this code page "Café" passes while "Čapek" gives NOT_IN_CODE_PAGE.
constexpr int kCodePage = 1252;

// Common-station unit 1, door-station-and-monitor unit 3 (door station 01,
// monitor 01 mapped to guard unit 201, one camera), guard unit 201, all in
// building B1 on 127.0.0.0/24.
struct TSite {
  TProject P;
  // These point into the lists owned by P, so each case reaches the object it breaks.
  TIPNode *CS = nullptr, *Unit = nullptr, *Guard = nullptr;
  TBaseDeviceNode *Door = nullptr, *Station = nullptr;
  TIMNode* Monitor = nullptr;
  TVideoResource* Camera = nullptr;

  TSite() {
    P.IPSeg = "127.0.0";
    auto b = std::make_unique<TBuilding>();
    b->ID = "B1";
    b->BuildingNo = "1";
    b->Name = "North";
    P.Buildings.SortAdd(std::move(b));
    CS = AddUnit(P, 1, ipntCS);
    Unit = AddUnit(P, 3, ipntDSandIM);
    Guard = AddUnit(P, 201, ipntGL, "127.0.0.201");
    // All three units get the same building, mask, gateway and input, so the healthy site gives no
    // finding at all.
    for (TIPNode* n : {CS, Unit, Guard}) {
      n->Building = "B1";
      n->NetMask = "255.255.255.0";
      n->Gateway = "127.0.0.254";
      n->Input = "1";
    }
    Station = AddStation<TCSNode>(CS->CSNodes(), "01");
    Door = AddStation<TDSNode>(Unit->DSNodes(), "01");
    Monitor = static_cast<TIMNode*>(AddStation<TIMNode>(Unit->IMNodes(), "01", "Flat 1"));
    // "201" is the guard unit's node ID. The cases with "205" and with "1" both expect
    // GUARD_MISSING.
    Monitor->VirtualAddr = "201";
    auto cam = std::make_unique<TVideoResource>();
    cam->ID = "CAM1";
    cam->ResID = 1;
    cam->Name = "Gate camera";
    cam->Enabled = true;
    cam->ResType = rtCAM;
    Camera = Unit->VideoResources.SortAdd(std::move(cam));
  }
};

struct TCase {
  const char* Name;
  std::function<void(TSite&)> Fault;
  // A multiset, because a duplicate gives one finding on each of the two parties.
  std::multiset<std::string> Codes;  // every finding's code
  // The object of the first finding, by the site.
  std::function<std::string(TSite&)> Object;
  TFindingSeverity Severity;
};

std::string UnitOf(TSite& s) { return s.Unit->ID; }

const TCase kCases[] = {
    {"comma in a station name", [](TSite& s) { s.Door->Name = "Front, left"; }, {"COMMA_IN_TABLE"},
     [](TSite& s) { return s.Door->ID; }, TFindingSeverity::Error},
    {"comma in a unit's input", [](TSite& s) { s.Unit->Input = "1,2"; }, {"COMMA_IN_TABLE"}, UnitOf,
     TFindingSeverity::Error},
    {"comma in a unicode name when the lists are UTF-8",
     [](TSite& s) {
       s.P.EnableUnicode = true;
       s.Monitor->Uni_Name = "Müller, Jan";
     },
     {"COMMA_IN_TABLE"}, [](TSite& s) { return s.Monitor->ID; }, TFindingSeverity::Error},
    {"comma in a camera name", [](TSite& s) { s.Camera->Name = "Gate, east"; }, {"COMMA_IN_TABLE"},
     [](TSite& s) { return s.Camera->ID; }, TFindingSeverity::Error},
    {"letter outside the code page", [](TSite& s) { s.Monitor->Name = "Čapek"; }, {"NOT_IN_CODE_PAGE"},
     [](TSite& s) { return s.Monitor->ID; }, TFindingSeverity::Warning},
    {"door station address not a number", [](TSite& s) { s.Door->Addr = "0A"; }, {"ADDR_NOT_NUMBER"},
     [](TSite& s) { return s.Door->ID; }, TFindingSeverity::Error},
    {"monitor mapping not a number", [](TSite& s) { s.Monitor->VirtualAddr = "GU1"; }, {"VIRTUALADDR_NOT_NUMBER"},
     [](TSite& s) { return s.Monitor->ID; }, TFindingSeverity::Error},
    {"two units on one IP", [](TSite& s) { s.CS->IP = s.Unit->IP; }, {"DUPLICATE_IP", "DUPLICATE_IP"},
     [](TSite& s) { return s.CS->ID; }, TFindingSeverity::Error},
    {"two units with one node ID",
     [](TSite& s) {
       // The twin gets its own IP and the same building, so only the node IDs clash.
       TIPNode* twin = AddUnit(s.P, 3, ipntDS, "127.0.0.4");
       twin->Building = "B1";
       twin->Name = "Twin";
     },
     {"DUPLICATE_NODEID", "DUPLICATE_NODEID"}, UnitOf, TFindingSeverity::Error},
    {"node ID beyond what a device takes", [](TSite& s) { s.Unit->NodeID = 70000; }, {"NODEID_RANGE"}, UnitOf,
     TFindingSeverity::Error},
    {"common-station unit outside its numbers", [](TSite& s) { s.CS->NodeID = 40; }, {"NODEID_TYPE_RANGE"},
     [](TSite& s) { return s.CS->ID; }, TFindingSeverity::Warning},
    {"mask that is no address", [](TSite& s) { s.Unit->NetMask = "300.1.1.1"; }, {"INVALID_ADDRESS"}, UnitOf,
     TFindingSeverity::Error},
    {"unit outside the project's subnet",
     [](TSite& s) {
       s.Unit->IP = "127.0.9.3";
       // The gateway moves with the IP, so only OUTSIDE_SUBNET fires and not GATEWAY_SUBNET.
       s.Unit->Gateway = "127.0.9.254";
     },
     {"OUTSIDE_SUBNET"}, UnitOf, TFindingSeverity::Note},
    {"gateway outside the unit's subnet", [](TSite& s) { s.Unit->Gateway = "127.0.5.1"; }, {"GATEWAY_SUBNET"}, UnitOf,
     TFindingSeverity::Warning},
    {"monitor mapped to a missing guard unit", [](TSite& s) { s.Monitor->VirtualAddr = "205"; }, {"GUARD_MISSING"},
     [](TSite& s) { return s.Monitor->ID; }, TFindingSeverity::Warning},
    {"monitor mapped to a unit that is no guard unit", [](TSite& s) { s.Monitor->VirtualAddr = "1"; },
     {"GUARD_MISSING"}, [](TSite& s) { return s.Monitor->ID; }, TFindingSeverity::Warning},
    {"camera mapped to a missing resource",
     [](TSite& s) {
       s.Camera->MapNodeID = s.Guard->ID;
       s.Camera->MapResID = "NONE";
     },
     {"VIDEO_MAP_MISSING"}, [](TSite& s) { return s.Camera->ID; }, TFindingSeverity::Warning},
    {"two door stations on one address", [](TSite& s) { AddStation<TDSNode>(s.Unit->DSNodes(), "01", "Back"); },
     {"DUPLICATE_ADDR"},
     [](TSite& s) {
       // The added station is found by its name, since its ID comes from AddStation.
       for (const auto& n : *s.Unit->DSNodes())
         if (n->Name == "Back") return n->ID;
       return std::string();
     },
     TFindingSeverity::Error},
    {"unit without building", [](TSite& s) { s.Unit->Building.clear(); }, {"NO_BUILDING"}, UnitOf,
     TFindingSeverity::Warning},
    {"unit in a deleted building", [](TSite& s) { s.Unit->Building = "GONE"; }, {"BUILDING_MISSING"}, UnitOf,
     TFindingSeverity::Warning},
    {"door station without name", [](TSite& s) { s.Door->Name.clear(); }, {"EMPTY_NAME"},
     [](TSite& s) { return s.Door->ID; }, TFindingSeverity::Warning},
    {"unit without type",
     [](TSite& s) {
       TIPNode* n = AddUnit(s.P, 9, ipntNone);
       n->Building = "B1";
     },
     {"NO_TYPE"}, [](TSite& s) { return s.P.IPNodes.GetNodeByNodeID(9)->ID; }, TFindingSeverity::Note},
    {"unit without IP", [](TSite& s) { s.CS->IP.clear(); }, {"NO_IP"}, [](TSite& s) { return s.CS->ID; },
     TFindingSeverity::Note},
    // What the tables carry unharmed gives nothing.
    {"accented letter the code page holds", [](TSite& s) { s.Monitor->Name = "Café"; }, {}, nullptr,
     TFindingSeverity::Note},
    {"any letter in the UTF-8 list's unicode name",
     [](TSite& s) {
       // With unicode enabled, the unicode name may carry letters outside the code page.
       s.P.EnableUnicode = true;
       s.Monitor->Uni_Name = "Čapek 张";
     },
     {}, nullptr, TFindingSeverity::Note},
    {"guard unit serving every building", [](TSite& s) { s.Guard->Building.clear(); }, {}, nullptr,
     TFindingSeverity::Note},
    {"disabled camera with a comma",
     [](TSite& s) {
       // A disabled camera is not checked, so its comma gives nothing.
       s.Camera->Enabled = false;
       s.Camera->Name = "Old, unused";
     },
     {}, nullptr, TFindingSeverity::Note},
};

TEST(ProjectValidation, EachFaultGivesItsOwnFindingOnItsObject) {
  {
    TSite healthy;
    EXPECT_EQ(FindingsToText(ValidateProject(healthy.P, kCodePage)), "");
  }
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    // A fresh site for each case keeps faults from adding up.
    TSite s;
    c.Fault(s);
    const auto findings = ValidateProject(s.P, kCodePage);
    std::multiset<std::string> codes;
    for (const auto& f : findings) codes.insert(f.Code);
    EXPECT_EQ(codes, c.Codes) << FindingsToText(findings);
    if (findings.empty() || !c.Object) continue;
    const TFinding& f = findings.front();
    EXPECT_EQ(f.ObjectID, c.Object(s));
    EXPECT_EQ(f.Severity, c.Severity);
    // Every finding names a unit that exists, and carries that unit's node ID.
    const TIPNode* unit = s.P.IPNodes.GetNodeByID(f.UnitID);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(f.UnitNodeID, unit->NodeID);
    EXPECT_FALSE(f.Message.empty());
  }
}

TEST(ProjectValidation, OutputsKeepOneFindingPerLineAndValidJsonStrings) {
  TSite s;
  // The name carries a comma, quotes, a newline and a trailing backslash.
  s.Door->Name = "Front, \"A\"\nleft\\";
  const auto findings = ValidateProject(s.P, kCodePage);
  ASSERT_EQ(findings.size(), 1u);
  const std::string text = FindingsToText(findings);
  // rfind at 0 tests a prefix. The text line puts severity, code, node ID, the object and its
  // quoted name with the newline turned into a space, then ": ".
  EXPECT_EQ(text.rfind("error COMMA_IN_TABLE 3 Door station 01 \"Front, \"A\" left\\\": ", 0), 0u) << text;
  // The only newline is the one that ends the line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  const std::string json = FindingsToJson(findings);
  // In JSON the quotes, the newline as \n and the backslash are escaped.
  EXPECT_NE(json.find("\"severity\": \"error\", \"code\": \"COMMA_IN_TABLE\", \"node\": 3, \"message\": \"Door "
                      "station 01 \\\"Front, \\\"A\\\"\\nleft\\\\\\\": "),
            std::string::npos)
      << json;
  // An empty list still gives a JSON array and a final newline.
  EXPECT_EQ(FindingsToJson({}), "[]\n");
}

TEST(ProjectValidation, DownloadStartStopsOnErrorsAndAsksOnWarnings) {
  TScriptedMessageBoxes boxes;
  TMessageBoxesGuard guard(boxes);
  TSite s;
  const std::vector<std::string> unit3 = {s.Unit->ID}, unit1 = {s.CS->ID};
  // A healthy site starts with no box shown.
  EXPECT_TRUE(ConfirmDownloadStart(s.P, unit3, true));
  EXPECT_TRUE(boxes.Records().empty());

  // A lost camera mapping matters only to a run that sends that unit its video table.
  s.Camera->MapNodeID = "GONE";
  // The camera belongs to unit 3, so a run for unit 1, or for unit 3 without the video table,
  // ignores the lost mapping.
  EXPECT_TRUE(ConfirmDownloadStart(s.P, unit1, true));
  EXPECT_TRUE(ConfirmDownloadStart(s.P, unit3, false));
  EXPECT_TRUE(boxes.Records().empty());
  // A warning asks Yes/No. The queued Yes starts the run, and the next call finds no answer and is
  // refused.
  boxes.QueueAnswer(TYNCAnswer::Yes);
  EXPECT_TRUE(ConfirmDownloadStart(s.P, unit3, true));
  EXPECT_FALSE(ConfirmDownloadStart(s.P, unit3, true)) << "no answer queued: No";
  ASSERT_EQ(boxes.Records().size(), 2u);
  EXPECT_EQ(boxes.Records()[0].Kind, TMsgBoxKind::YesNo);
  EXPECT_NE(boxes.Records()[0].Text.find("VIDEO_MAP_MISSING 3 "), std::string::npos) << boxes.Records()[0].Text;

  // Errors are listed, nothing is asked, the run does not start; a long list is cut.
  boxes.Clear();
  // Twenty non-numeric addresses give twenty errors, which block even a run for unit 1. The queued
  // Yes is left unused.
  for (int i = 0; i < 20; ++i) AddStation<TDSNode>(s.Unit->DSNodes(), "x" + std::to_string(i));
  boxes.QueueAnswer(TYNCAnswer::Yes);
  EXPECT_FALSE(ConfirmDownloadStart(s.P, unit1, false));
  ASSERT_EQ(boxes.Records().size(), 1u);
  const std::string& text = boxes.Records()[0].Text;
  EXPECT_EQ(boxes.Records()[0].Kind, TMsgBoxKind::Error);
  // Fifteen errors are listed and the other 20 − 15 = 5 are summed in one line, for 18 newlines in
  // all.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 15 + 1) << text;
  EXPECT_NE(text.find("… and 5 more"), std::string::npos) << text;
  EXPECT_EQ(text.find("VIDEO_MAP_MISSING"), std::string::npos) << "warnings are not listed with errors";
}

}  // namespace
