// The audit written out: the handover report is one self-contained HTML file
// in which no project text can become markup, problems come first, and each
// state has its colour and its word; CSV keeps a hostile name in one cell.
#include <gtest/gtest.h>

#include "shell/AuditReport.h"

namespace {

// Builds one audited unit whose address follows its node ID; only units that are not Offline count
// as online, and online units get a device type, a view and every table synchronized, so any other
// verdict must be set on purpose.
TUnitAudit Unit(int nodeID, const std::string& name, TUnitAuditState state) {
  TUnitAudit u;
  u.NodeID = nodeID;
  u.IP = "127.0.0." + std::to_string(nodeID);
  u.Name = name;
  u.State = state;
  u.Online = state != TUnitAuditState::Offline;
  u.Progress = 100;
  if (u.Online) {
    u.DevType = "KV-IPG2100";
    u.LibraryHasView = true;
    u.Tables.fill(TAuditVerdict::Synchronized);
  }
  return u;
}

// The site lists its units in the order in-step, problem, offline, so the report has to reorder
// them to put problems first.
std::vector<TUnitAudit> Site() {
  std::vector<TUnitAudit> units;
  units.push_back(Unit(1, "Lobby", TUnitAuditState::InStep));
  units.push_back(Unit(2, "<script>alert('x')</script> & \"Co\"", TUnitAuditState::Problem));
  // Marks the fifth table as differing; the JSON output reports that table under the key "video".
  units.back().Tables[4] = TAuditVerdict::Differs;
  units.back().Differences.push_back({false, 100, "Ring <b>count</b>", "5", "6"});
  units.push_back(Unit(3, "Garage", TUnitAuditState::Offline));
  units.back().Brief = "Request No Reply";
  return units;
}

TEST(AuditReport, HtmlEscapesEveryProjectTextAndStandsAlone) {
  // Both "\r\n" and a bare "\n" become one "<br>", and single quotes are escaped as well as double
  // quotes.
  EXPECT_EQ(HtmlEscape("a<b>&\"c\"'d'\r\ne\nf"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;<br>e<br>f");
  const std::string html =
      AuditToHtml({"Tower <A> & B", "Line one\n<i>two</i>", 46000.5}, Site());
  // None of these may appear anywhere: a raw tag from project text, or any reference to an outside
  // resource that would keep the file from standing alone.
  for (const char* never : {"<script", "<b>", "<i>", "<A>", "href=", "src=", "http", "url("})
    EXPECT_EQ(html.find(never), std::string::npos) << never;
  for (const char* escaped :
       {"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Co&quot;", "Tower &lt;A&gt; &amp; B",
        "Line one<br>&lt;i&gt;two&lt;/i&gt;", "Ring &lt;b&gt;count&lt;/b&gt;: project 5, device 6"})
    EXPECT_NE(html.find(escaped), std::string::npos) << escaped;
  // rfind with position 0 only matches at the start, so the doctype must be the very first text.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<style>"), std::string::npos);
}

TEST(AuditReport, ProblemsFirstWithColourAndWordAndCounts) {
  const std::string html = AuditToHtml({"Site", "", 46000.5}, Site());
  // Each state row carries its own class and word; the problem row must come before offline, and
  // offline before in step.
  const size_t problem = html.find("<td class=\"bad\">Problem</td>");
  const size_t offline = html.find("<td class=\"off\">Offline</td>");
  const size_t inStep = html.find("<td class=\"ok\">In step</td>");
  ASSERT_NE(problem, std::string::npos);
  ASSERT_NE(offline, std::string::npos);
  ASSERT_NE(inStep, std::string::npos);
  EXPECT_LT(problem, offline) << "problems keep the project's order among themselves";
  EXPECT_LT(offline, inStep);
  EXPECT_NE(html.find(">In step: 1</td>"), std::string::npos);
  EXPECT_NE(html.find(">Problem: 1</td>"), std::string::npos);
  EXPECT_NE(html.find(">Offline: 1</td>"), std::string::npos);
  EXPECT_NE(html.find(">Units: 3</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"bad\">Differs</td>"), std::string::npos);
}

TEST(AuditReport, CsvAndJsonKeepHostileTextInItsField) {
  const auto units = Site();
  const std::string csv = AuditToCsv(units);
  EXPECT_EQ(csv.rfind("Node ID,IP,Name,State,Device Type,View,Firmware,", 0), 0u) << csv;
  // The hostile name stays in one quoted CSV cell with its quotes doubled, and rows are separated
  // by "\r\n".
  EXPECT_NE(csv.find("\r\n2,127.0.0.2,\"<script>alert('x')</script> & \"\"Co\"\"\",Problem,"), std::string::npos)
      << csv;
  const std::string json = AuditToJson(units);
  EXPECT_NE(json.find("\"name\": \"<script>alert('x')</script> & \\\"Co\\\"\", \"state\": \"problem\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"video\": \"differs\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"state\": \"offline\", \"online\": false"), std::string::npos);
  const std::string text = AuditToText(units);
  // The plain text holds exactly three line breaks for the three units.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
