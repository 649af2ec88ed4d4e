#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "EngineE2E.h"
#include "engines/DownloadPlan.h"
#include "engines/EngineRuntime.h"
#include "engines/ResRun.h"
#include "net/FileTransceiver.h"
#include "net/NetRuntime.h"

using e2e::TRig;

namespace {

struct TKindCase {
  const char* kind;      // what download names
  const char* table;     // what `table` names for the same bytes
  uint16_t resID;
};
// The tables fixture has the Unicode option on: the DS name list goes as UTF-8 under 2011.
const TKindCase kKinds[] = {{"gateway", "gateway", 1002},       {"room", "room", 1001},
                            {"ds-names", "ds-names-utf8", 2011}, {"im-names", "im-names", 1012},
                            {"video", "video", 1014},           {"im-gu-map", "im-gu-map", 1013}};
const std::vector<int> kUnits = {1, 3, 5, 201};

}  // namespace

TEST(EndToEnd, EveryTableKindReachesSeveralUnitsByteForByte) {
  TRig rig(1);
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.kind);
    ASSERT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", k.kind, "--nodes", "1,3,5,201"}), 0) << rig.Err;
    ASSERT_EQ(rig.Lines.size(), kUnits.size());
    for (size_t i = 0; i < kUnits.size(); ++i) {
      const auto& l = rig.Lines[i];
      EXPECT_EQ(l.NodeID, std::to_string(kUnits[i]));
      EXPECT_EQ(l.IP, rig.IPOf(kUnits[i]));
      EXPECT_EQ(l.Status, "Synchronized");
      EXPECT_EQ(l.Brief, "finished");
      auto held = rig.Sim->Resource(l.IP, k.resID);
      ASSERT_TRUE(held.has_value());
      EXPECT_EQ(held->Data, rig.TableOutput(k.table, kUnits[i]));
    }
  }
  // Without the Unicode option the ANSI list goes under 1011.
  TRig ansi(2, {}, false);
  ASSERT_EQ(ansi.Cli({"download", ansi.ProjectFile, "--table", "ds-names", "--nodes", "3"}), 0) << ansi.Err;
  auto held = ansi.Sim->Resource(ansi.IPOf(3), 1011);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->Data, ansi.TableOutput("ds-names", 3));
  EXPECT_FALSE(ansi.Sim->Resource(ansi.IPOf(3), 2011).has_value());
}

TEST(EndToEnd, CheckAfterDownloadAndAfterAModelChange) {
  TRig rig(3);
  ASSERT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "im-names", "--nodes", "3,5"}), 0) << rig.Err;
  ASSERT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "im-names", "--nodes", "3,5"}), 0) << rig.Err;
  for (const auto& l : rig.Lines) {
    EXPECT_EQ(l.Status, "Synchronized");
    EXPECT_EQ(l.Brief.rfind("Update time:", 0), 0u) << l.Brief;
  }
  // A monitor of unit 3 is renamed: its name list is stale, unit 5's is not.
  rig.Project->IPNodes.GetNodeByNodeID(3)->IMNodes()->Items(0)->Name = "Room 101 (new tenant)";
  rig.Project->SaveToFile(rig.ProjectFile);
  EXPECT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "im-names", "--nodes", "3,5"}), 3);
  ASSERT_EQ(rig.Lines.size(), 2u);
  EXPECT_EQ(rig.Lines[0].Status, "Unsynchronized");
  EXPECT_EQ(rig.Lines[1].Status, "Synchronized");
  // A table never sent: the unit says it holds none.
  EXPECT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "video", "--nodes", "3"}), 3);
  ASSERT_EQ(rig.Lines.size(), 1u);
  EXPECT_EQ(rig.Lines[0].Status, "Unsynchronized");
  EXPECT_EQ(rig.Lines[0].Brief, "Not held");
}

// After a monitor is renamed, a unit reads Synchronized only when every one of
// its tables is, and its line names the tables that are not.
TEST(EndToEnd, CheckOfAllTablesNamesTheTablesThatDiffer) {
  TRig rig(13);
  ASSERT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "all", "--nodes", "3,5"}), 0) << rig.Err;
  rig.Project->IPNodes.GetNodeByNodeID(3)->IMNodes()->Items(0)->Name = "Room 101 (new tenant)";
  rig.Project->SaveToFile(rig.ProjectFile);
  EXPECT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "all", "--nodes", "3,5"}), 3);
  ASSERT_EQ(rig.Lines.size(), 2u);
  // Unit 3's room table and its name lists carry the name; unit 5's tables do not.
  EXPECT_EQ(rig.Lines[0].Status + "|" + rig.Lines[0].Brief, "Unsynchronized|finished; differs: room, ds-names, im-names");
  EXPECT_EQ(rig.Lines[1].Status + "|" + rig.Lines[1].Brief, "Synchronized|finished");
}

TEST(EndToEnd, AllResourcesChainDownloadsAndChecksSixTables) {
  TRig rig(4);
  ASSERT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "all", "--nodes", "1,3,5"}), 0) << rig.Err;
  for (const auto& l : rig.Lines) {
    EXPECT_EQ(l.Status, "Synchronized");
    EXPECT_EQ(l.Brief, "finished");
    for (const auto& k : kKinds) EXPECT_TRUE(rig.Sim->Resource(l.IP, k.resID).has_value()) << l.IP << " " << k.kind;
  }
  ASSERT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "all", "--nodes", "1,3,5"}), 0) << rig.Err;
  for (const auto& l : rig.Lines) EXPECT_EQ(l.Status + " " + l.Brief, "Synchronized finished");
}

TEST(EndToEnd, AbsentUnitAndRefusalsAtEachStep) {
  TRig rig(5, [](TDevSimOptions& o) {
    auto base = o.DefaultFaults;
    auto with = [&](auto f) {
      auto x = base;
      f(x);
      return x;
    };
    o.Faults["127.43.5.10"] = with([](TDevSimFaults& f) { f.Absent = true; });            // NodeID 1
    o.Faults["127.43.5.11"] = with([](TDevSimFaults& f) { f.RefuseRequest = 3; });        // NodeID 3
    o.Faults["127.43.5.12"] = with([](TDevSimFaults& f) { f.RefusePacket = 5; });         // NodeID 4
    o.Faults["127.43.5.13"] = with([](TDevSimFaults& f) { f.RefuseEnd = 6; });            // NodeID 5
  });
  ASSERT_EQ(rig.IPOf(4), "127.43.5.12");
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "gateway", "--nodes", "1,3,4,5,6"}), 3);
  ASSERT_EQ(rig.Lines.size(), 5u);
  const char* expected[] = {"Request Send Fail!", "Request Refuse,Code:3!", "Trans Break,Code:5!",
                            "End Trans,Code:6!", "finished"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rig.Lines[i].Brief, expected[i]);
    EXPECT_EQ(rig.Lines[i].Status, i == 4 ? "Synchronized" : "Unsynchronized");
  }
  // A refused packet or end is followed by a cancel; a refused request and a finished download are not.
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(3)), 0);
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(4)), 1);
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(5)), 1);
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(6)), 0);
}

TEST(EndToEnd, StoppingARunSendsCancels) {
  TRig rig(7, [](TDevSimOptions& o) { o.DefaultFaults.AnswerDelayMs = 30; });
  {
    TNetRuntime net({rig.Bind, "", ""});
    TEngineRuntime engines;
    TFileTransceiver ft;
    ASSERT_TRUE(ft.Open());
    TDownloadPlanner plan(*rig.Project);
    TResRun run(plan, ft, AllResourcesChain());
    std::vector<TIPNode*> nodes = {rig.Project->IPNodes.GetNodeByNodeID(3), rig.Project->IPNodes.GetNodeByNodeID(5)};
    ASSERT_TRUE(run.Start(rwtDownload, nodes));
    // Wait until both units are sending packets, then stop.
    for (int i = 0; i < 500; ++i) {
      run.Tick();
      bool sending = true;
      for (size_t k = 0; k < ResDownloadManager().Count(); ++k)
        sending = sending && ResDownloadManager().Items(k)->Downloader()->State == rdsTrans;
      if (sending && ResDownloadManager().Count() == 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.Stop();
    EXPECT_EQ(ResDownloadManager().Count(), 0u);
  }
  EXPECT_FALSE(rig.Sim->Resource(rig.IPOf(3), 1002).has_value());
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(3)), 1);
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(5)), 1);
  EXPECT_EQ(rig.Received(0x30, 0x04, rig.IPOf(1)), 0);  // not in the run
}

TEST(EndToEnd, DatagramLossOfAFewPercent) {
  TRig rig(9, [](TDevSimOptions& o) {
    o.DefaultFaults.DropPercent = 4;
    o.DefaultFaults.Seed = 7;
  });
  const int rc = rig.Cli({"download", rig.ProjectFile, "--table", "all", "--nodes", "all"});
  ASSERT_EQ(rig.Lines.size(), 8u);
  int synced = 0;
  for (const auto& l : rig.Lines) {
    if (l.Status == "Synchronized") {
      ++synced;
      for (const auto& k : kKinds) {
        auto held = rig.Sim->Resource(l.IP, k.resID);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(held->Data, rig.TableOutput(k.table, std::stoi(l.NodeID))) << l.NodeID << " " << k.kind;
      }
    } else {
      // A return lost after its ack ends that unit's chain with the step's message; nothing hangs.
      static const std::set<std::string> known = {"Request Send Fail!", "Request No Reply!", "Trans Pack,Send Fail",
                                                  "Trans Pack,No Reply", "End Trans Send Fail!", "End Trans No Reply!"};
      EXPECT_TRUE(known.count(l.Brief)) << l.Brief;
    }
  }
  // Lost commands and acks are resent by the transport, a lost return is asked
  // again and a failed step starts the table again: every unit gets through.
  EXPECT_EQ(synced, 8) << rig.Out;
  EXPECT_EQ(rc, 0) << rig.Out;
}

TEST(EndToEnd, UsageAndProjectErrors) {
  TRig rig(10);
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "ds-names-utf8", "--nodes", "3"}), 2);
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--nodes", "3"}), 2);
  EXPECT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "room", "--nodes", "77"}), 1);
  EXPECT_NE(rig.Err.find("77"), std::string::npos);
  EXPECT_EQ(rig.Cli({"download", (rig.Dir / "missing.pf").string(), "--table", "room", "--nodes", "3"}), 1);
}

TEST(EndToEnd, ALoopbackRehearsalNeverContactsOtherAddresses) {
  TRig rig(11);
  rig.Project->IPNodes.GetNodeByNodeID(7)->IP = "10.20.30.40";
  rig.Project->IPNodes.GetNodeByNodeID(8)->IP = "";
  rig.Project->SaveToFile(rig.ProjectFile);
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "room", "--nodes", "3,7,8"}), 3);
  ASSERT_EQ(rig.Lines.size(), 3u);
  EXPECT_EQ(rig.Lines[0].Status, "Synchronized");
  EXPECT_EQ(rig.Lines[1].Brief, "not contacted: 10.20.30.40 is outside 127.0.0.0/8 and the bind address is loopback");
  EXPECT_EQ(rig.Lines[2].Brief, "not contacted: the unit has no IP address");
  EXPECT_EQ(rig.Err.find("10.20.30.40"), std::string::npos);  // no progress: no worker was made for it
}
