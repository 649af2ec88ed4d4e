/*
 * Tests the table downloader and the table checker against a scripted transceiver. The downloader
 * is stepped by DownloadProcess from request through packets to end. The checker queries a unit
 * once and compares its digest with a reference. Further tests run both in worker threads through
 * the download and check managers inside a TEngineRuntime. They cover a stop during and after a
 * transfer, a stop that outlasts its wait, and exceptions raised inside a worker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "EngineTestUtil.h"
#include "WaitUntil.h"
#include "engines/EngineRuntime.h"
#include "engines/ResChecker.h"
#include "engines/ResDownloader.h"
#include "net/Md5.h"

namespace {

void Fill(TResDownloader& d, TScriptedTransceiver& t, const std::string& content) {
  d.Transceiver = &t;
  d.IP = "127.0.0.1";
  d.ResID = 1002;
  d.ResFile = "tables/IPMapTable.csv";
  // LoadResString takes the table from memory rather than from a file.
  d.LoadResString(content);
}

}  // namespace

TEST(ResDownloader, StepsAndPercentagesOfA1025ByteTable) {
  TScriptedTransceiver t;
  const std::string content(1025, 'a');
  TResDownloader d(1024);
  d.Transceiver = &t;
  d.ResID = 1002;
  d.ResFile = "tables/IPMapTable.csv";
  d.LoadResString(content);
  // Four steps: the request, two packets of 1024 and 1 bytes, and the end.
  EXPECT_EQ(d.TotalStep(), 4);
  EXPECT_EQ(d.TransPercent(), 0);
  std::vector<int> percents;
  for (int step = 0; step < 10 && d.State != rdsDone && d.State != rdsError; ++step) {
    ASSERT_TRUE(d.DownloadProcess());
    percents.push_back(d.TransPercent());
  }
  // 25 and 50 while the two packets go, 100 from the end step on.
  EXPECT_EQ(percents, (std::vector<int>{25, 50, 100, 100}));
  // The request carries only the file name, without the tables/ folder, and the last packet
  // carries the one leftover byte.
  EXPECT_EQ(t.Calls(), (std::vector<std::string>{"req 1002 1025 1024 IPMapTable.csv", "trans 0 1024", "trans 1 1",
                                                 "end"}));
  EXPECT_EQ(t.Data, content);
  // The transceiver receives the MD5 of the whole table.
  EXPECT_EQ(t.LastMD5, MD5Raw(content));
  EXPECT_TRUE(d.Finished());
}

TEST(ResDownloader, EmptyContentIsOneEmptyPacket) {
  TScriptedTransceiver t;
  TResDownloader d(1024);
  d.Transceiver = &t;
  d.ResFile = "x.csv";
  // Empty content still makes one zero-length packet, so the unit gets a full request, packet and
  // end; the unset ResID goes out as 0.
  d.LoadResString("");
  for (int step = 0; step < 10 && d.DownloadProcess(); ++step) {
  }
  EXPECT_EQ(d.State, rdsDone);
  EXPECT_EQ(t.Calls(), (std::vector<std::string>{"req 0 0 1024 x.csv", "trans 0 0", "end"}));
}

TEST(ResDownloader, EachFailingStepGivesItsMessageAndCancelsOnlyAfterTheRequest) {
  struct TCase {
    int step;  // 0 request, 1 packet, 2 end
    uint8_t result;
    TResDownloaderError code;
    const char* message;
    bool cancel;
  };
  // Results map as in the firmware downloader: 255 is a send failure, 254 no reply, anything else
  // a coded refusal. A cancel follows only after the request was accepted, and the percentage
  // stays at 0.
  const TCase cases[] = {
      {0, 255, rdeReqRefuse, "Request Send Fail!", false},   {0, 254, rdeReqRefuse, "Request No Reply!", false},
      {0, 2, rdeReqRefuse, "Request Refuse,Code:2!", false},  {1, 255, rdeBadPackTrans, "Trans Pack,Send Fail", true},
      {1, 254, rdeBadPackTrans, "Trans Pack,No Reply", true}, {1, 7, rdeBadPackTrans, "Trans Break,Code:7!", true},
      {2, 255, rdeBadCRC, "End Trans Send Fail!", true},      {2, 254, rdeBadCRC, "End Trans No Reply!", true},
      {2, 4, rdeBadCRC, "End Trans,Code:4!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TScriptedTransceiver t;
    if (c.step == 0) t.Req = [&](const std::string&, uint16_t) { return c.result; };
    // Every packet returns the result, so the very first packet fails.
    if (c.step == 1) t.Trans = [&](uint32_t) { return c.result; };
    if (c.step == 2) t.End = [&] { return c.result; };
    TResDownloader d;
    Fill(d, t, "abc");
    // The loop ends once DownloadProcess returns false, which happens at the latest in the final
    // state.
    for (int step = 0; step < 10 && d.DownloadProcess(); ++step) {
    }
    EXPECT_EQ(d.State, rdsError);
    EXPECT_EQ(d.ErrorCode, c.code);
    EXPECT_EQ(d.ErrorStr, c.message);
    EXPECT_EQ(d.TransPercent(), 0);
    EXPECT_EQ(t.Count("cancel"), c.cancel ? 1u : 0u);
    EXPECT_FALSE(d.DownloadProcess());  // rdsError is final
  }
}

TEST(ResDownloadThread, StopCancelsADownloadInProgressButNotAFinishedOne) {
  TEngineRuntime rt;
  TScriptedTransceiver slow, quick;
  // Each slow packet takes 20 ms, so the slow download is still running after the quick one has
  // ended.
  slow.Trans = [](uint32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return uint8_t(0);
  };
  TResDownloadManager& m = ResDownloadManager();
  TResDownloadThread* a = m.CreateNew();
  TResDownloadThread* b = m.CreateNew();
  for (auto [th, tr] : {std::pair{a, &slow}, std::pair{b, &quick}}) {
    th->Downloader()->Transceiver = tr;
    th->Downloader()->ResFile = "t.csv";
    th->Downloader()->LoadResString(std::string(100 * 1024, 'z'));
  }
  EXPECT_FALSE(a->IsRunning());  // created suspended
  m.StartAll();
  ASSERT_TRUE(b->WaitEnded(5000));
  EXPECT_EQ(b->Downloader()->State, rdsDone);
  // Stopping only after two packets makes sure the slow download is mid-transfer, which is the
  // case that gets a cancel.
  ASSERT_TRUE(WaitUntil([&] { return a->Downloader()->PackNo >= 2; }, 5000));
  m.StopAll();
  // StopAll also removes the workers from the manager.
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_EQ(slow.Count("cancel"), 1u);
  EXPECT_EQ(quick.Count("cancel"), 0u);
  EXPECT_LT(slow.Count("trans"), 100u);  // stopped between packets, not run to the end
}

// A worker whose device stalls in the middle of a packet outlasts the stop wait:
// the window goes on at once, the cancel is not sent beside the worker's own
// exchange, and the worker cancels on its way out once the stall ends.
TEST(ResDownloadThread, AStopThatOutlastsItsWaitNeitherBlocksNorCancelsBesideTheWorker) {
  TEngineRuntime rt;
  TScriptedTransceiver stalled;
  std::atomic<bool> inPacket{false}, release{false};
  stalled.Trans = [&](uint32_t no) {
    if (no == 1) {
      inPacket = true;
      WaitUntil([&] { return release.load(); }, 3000);
    }
    return uint8_t(0);
  };
  TResDownloadManager& m = ResDownloadManager();
  TResDownloadThread* a = m.CreateNew();
  // The 20 ms stop wait is far shorter than the stall, which lasts until release or 3 seconds.
  a->StopWaitMs = 20;
  a->Downloader()->Transceiver = &stalled;
  a->Downloader()->ResFile = "t.csv";
  a->Downloader()->LoadResString(std::string(10 * 1024, 'z'));
  m.StartAll();
  ASSERT_TRUE(WaitUntil([&] { return inPacket.load(); }, 5000));
  // StopAll returns without joining the stalled worker and moves it to the retired list.
  m.StopAll();
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_EQ(m.RetiredCount(), 1u) << "the stalled worker is set aside, not joined";
  EXPECT_EQ(stalled.Count("cancel"), 0u) << "no cancel while the worker is in its exchange";
  release = true;
  // Reap is called on each poll so the retired worker is collected once it ends after the release.
  ASSERT_TRUE(WaitUntil([&] { m.Reap(); return m.RetiredCount() == 0; }, 5000));
  const auto calls = stalled.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "cancel") << "the worker cancels after its last packet";
  EXPECT_EQ(stalled.Count("cancel"), 1u);
}

// Whatever a worker raises ends its unit with a message; the run and the program go on.
TEST(EngineThreads, AnErrorInAWorkerBecomesTheUnitsFailure) {
  TEngineRuntime rt;
  TScriptedTransceiver broken, healthy;
  // Both scripts throw: the downloader fails in a packet and the checker in its query.
  broken.Trans = [](uint32_t) -> uint8_t { throw std::runtime_error("packet buffer gone"); };
  broken.Query = [](const std::string&, uint16_t, std::string&, double&) -> uint8_t {
    throw std::runtime_error("digest buffer gone");
  };
  TResDownloadManager& m = ResDownloadManager();
  TResDownloadThread* bad = m.CreateNew();
  TResDownloadThread* good = m.CreateNew();
  for (auto [th, tr] : {std::pair{bad, &broken}, std::pair{good, &healthy}}) {
    th->Downloader()->Transceiver = tr;
    th->Downloader()->ResFile = "t.csv";
    th->Downloader()->LoadResString("abc");
  }
  TResCheckThread* check = ResCheckManager().CreateNew();
  check->Checker()->Transceiver = &broken;
  m.StartAll();
  ResCheckManager().StartAll();
  ASSERT_TRUE(bad->WaitEnded(5000) && good->WaitEnded(5000) && check->WaitEnded(5000));
  EXPECT_EQ(bad->Downloader()->State, rdsError);
  // The message is "Unexpected error: " followed by the exception's text, and the healthy worker
  // beside it still finishes.
  EXPECT_EQ(bad->Downloader()->ErrorStr, "Unexpected error: packet buffer gone");
  EXPECT_EQ(good->Downloader()->State, rdsDone);
  EXPECT_EQ(check->Checker()->State, rcsError);
  EXPECT_EQ(check->Checker()->ErrorStr, "Unexpected error: digest buffer gone");
}

TEST(ResChecker, QueryOutcomes) {
  struct TCase {
    uint8_t result;
    TResCheckState state;
    const char* message;
  };
  // 0 is done, 255 and 254 are send and reply failures, and any other code is reported as it
  // stands.
  const TCase cases[] = {{0, rcsDone, ""},
                         {255, rcsError, "Request Send Fail"},
                         {254, rcsError, "Request No Reply"},
                         {3, rcsError, "Error Code:3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    TScriptedTransceiver t;
    t.Query = [&](const std::string&, uint16_t, std::string& md5, double& time) {
      md5 = std::string(16, 'm');
      time = 45000.5;
      return c.result;
    };
    TResChecker k;
    k.Transceiver = &t;
    k.ResID = 1014;
    // The reference matches the scripted digest, so a 0 result counts as synchronized.
    k.RefMD5 = std::string(16, 'm');
    EXPECT_EQ(k.DoCheck(), c.result == 0);
    EXPECT_EQ(k.State, c.state);
    EXPECT_EQ(k.ErrorStr, c.message);
    EXPECT_EQ(k.Synchronized(), c.result == 0);
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(k.DownloadTime, 45000.5);
    }
    EXPECT_FALSE(k.DoCheck());  // one query only
    // The second DoCheck sent nothing: the query went out once.
    EXPECT_EQ(t.Count("query 1014"), 1u);
  }
}

TEST(ResChecker, AnOlderTableIsDoneButNotSynchronized) {
  TScriptedTransceiver t;
  t.Query = [](const std::string&, uint16_t, std::string& md5, double&) {
    md5 = MD5Raw("old table");
    return uint8_t(0);
  };
  TResChecker k;
  k.Transceiver = &t;
  // The digests differ, so the query succeeds and the check is done, yet the table counts as not
  // synchronized.
  k.RefMD5 = MD5Raw("new table");
  EXPECT_TRUE(k.DoCheck());
  EXPECT_EQ(k.State, rcsDone);
  EXPECT_FALSE(k.Synchronized());
}
