// Restarting a download from its request after a step was lost on the way: the
// table engine and the firmware engine's transfer phase, against a scripted
// transceiver. A refusal code ends the run at once; nothing is tried again once
// the install order is given; a stop ends a retry at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "EngineTestUtil.h"
#include "engines/EngineRuntime.h"
#include "engines/FirmDownloader.h"
#include "engines/ResDownloader.h"
#include "net/Md5.h"

namespace {

// A table of 1500 bytes (two packets), three attempts, no pause between them.
void Fill(TResDownloader& d, TScriptedTransceiver& t) {
  d.Transceiver = &t;
  d.IP = "127.0.0.1";
  d.ResID = 1002;
  d.ResFile = "IPMapTable.csv";
  d.LoadResString(std::string(1500, 'g'));
  d.Retry.Attempts = 3;
  d.Retry.PauseMs = 0;
}

void RunToEnd(TResDownloader& d) {
  for (int i = 0; i < 1000 && d.State != rdsDone && d.State != rdsError; ++i) d.DownloadProcess();
}

// `fails` results given by one step before it succeeds.
std::function<uint8_t()> FailingFirst(std::vector<uint8_t> fails) {
  auto left = std::make_shared<std::vector<uint8_t>>(std::move(fails));
  return [left] {
    if (left->empty()) return uint8_t(0);
    uint8_t r = left->front();
    left->erase(left->begin());
    return r;
  };
}

}  // namespace

TEST(DownloadRetry, ALostStepStartsAgainFromTheRequestAndARefusalEndsAtOnce) {
  struct TCase {
    const char* Name;
    int Step;  // 0 request, 1 second packet, 2 end
    std::vector<uint8_t> Fails;
    int Attempts;
    TResDownloaderState Final;
    const char* Message;       // of a failed run
    std::vector<std::string> Calls;
  };
  const std::string req = "req 1002 1500 1024 IPMapTable.csv";
  const TCase cases[] = {
      {"packet lost once", 1, {255}, 3, rdsDone, "",
       {req, "trans 0 1024", "trans 1 476", "cancel", req, "trans 0 1024", "trans 1 476", "end"}},
      {"request without a usable return, then lost", 0, {254, 255}, 3, rdsDone, "",
       {req, req, req, "trans 0 1024", "trans 1 476", "end"}},
      // A lost end is followed by a query: the unit does not hold the table, so it is sent again.
      {"end lost twice", 2, {255, 254}, 3, rdsDone, "",
       {req, "trans 0 1024", "trans 1 476", "end", "query 1002", "cancel", req, "trans 0 1024", "trans 1 476", "end",
        "query 1002", "cancel", req, "trans 0 1024", "trans 1 476", "end"}},
      {"every attempt lost: the last failure's message", 2, {255, 255, 254}, 3, rdsError, "End Trans No Reply!",
       {req, "trans 0 1024", "trans 1 476", "end", "query 1002", "cancel", req, "trans 0 1024", "trans 1 476", "end",
        "query 1002", "cancel", req, "trans 0 1024", "trans 1 476", "end", "cancel"}},
      {"refused packet: no second attempt", 1, {7}, 3, rdsError, "Trans Break,Code:7!",
       {req, "trans 0 1024", "trans 1 476", "cancel"}},
      {"refused request: no cancel, no second attempt", 0, {3}, 3, rdsError, "Request Refuse,Code:3!", {req}},
      {"one attempt: a lost step ends the run as ever", 1, {255}, 1, rdsError, "Trans Pack,Send Fail",
       {req, "trans 0 1024", "trans 1 476", "cancel"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedTransceiver t;
    auto step = FailingFirst(c.Fails);
    if (c.Step == 0) t.Req = [&](const std::string&, uint16_t) { return step(); };
    if (c.Step == 1) t.Trans = [&](uint32_t packNo) { return packNo == 1 ? step() : uint8_t(0); };
    if (c.Step == 2) t.End = [&] { return step(); };
    TResDownloader d;
    Fill(d, t);
    d.Retry.Attempts = c.Attempts;
    RunToEnd(d);
    EXPECT_EQ(d.State, c.Final);
    if (c.Final == rdsError) {
      EXPECT_EQ(d.ErrorStr, c.Message);
    }
    EXPECT_EQ(t.Calls(), c.Calls);
    // The device got the whole table on the attempt that succeeded.
    if (c.Final == rdsDone) {
      EXPECT_EQ(t.Data.substr(t.Data.size() - 1500), std::string(1500, 'g'));
    }
  }
}

// The end was carried out but every answer to it was lost: the unit, asked,
// holds the table, so the download is done without storing it twice.
TEST(DownloadRetry, ALostEndOfATableTheUnitHoldsIsDone) {
  TScriptedTransceiver t;
  t.End = [] { return uint8_t(255); };
  TResDownloader d;
  Fill(d, t);
  t.Query = [&](const std::string&, uint16_t, std::string& md5, double&) {
    md5 = d.MD5Str;
    return uint8_t(0);
  };
  RunToEnd(d);
  EXPECT_EQ(d.State, rdsDone);
  EXPECT_EQ(t.Calls(), (std::vector<std::string>{"req 1002 1500 1024 IPMapTable.csv", "trans 0 1024", "trans 1 476",
                                                 "end", "query 1002"}));
}

TEST(DownloadRetry, TheAttemptIsShownAsRetryTwoOfThree) {
  EXPECT_EQ(RetryBrief(1, 3), "");
  EXPECT_EQ(RetryBrief(2, 3), "retry 2/3");
  EXPECT_EQ(RetryBrief(3, 3), "retry 3/3");
}

// Stop while a retry waits before its request: the worker ends at once, and
// the device gets no further request (its download was cancelled already).
TEST(DownloadRetry, StopDuringARetryEndsItAtOnce) {
  TEngineRuntime rt;
  TScriptedTransceiver t;
  t.Trans = [](uint32_t) { return uint8_t(255); };
  TResDownloadThread* th = ResDownloadManager().CreateNew();
  Fill(*th->Downloader(), t);
  th->Downloader()->Retry.PauseMs = 60000;
  th->Start();
  for (int i = 0; i < 1000 && th->Downloader()->Retry.Attempt < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(th->Downloader()->Retry.Attempt, 2);
  const auto t0 = std::chrono::steady_clock::now();
  ResDownloadManager().StopAll();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
  EXPECT_EQ(t.Count("req"), 1u);
  EXPECT_EQ(t.Count("cancel"), 1u);  // of the failed packet; the stop finds nothing in progress
}

// The engines' setting reaches the workers they make.
TEST(DownloadRetry, TheRuntimeGivesItsAttemptsToNewWorkers) {
  TEngineOptions o;
  EXPECT_EQ(o.DownloadAttempts, 3);
  o.DownloadAttempts = 5;
  TEngineRuntime rt(o);
  EXPECT_EQ(rt.NewResDownload()->Downloader()->Retry.Attempts, 5);
  EXPECT_EQ(rt.NewFirmDownload()->Downloader()->Retry.Attempts, 5);
  o.DownloadAttempts = 0;  // taken as one
  rt.SetOptions(o);
  EXPECT_EQ(rt.NewResDownload()->Downloader()->Retry.Attempts, 1);
}

namespace {

struct TFirmRetry {
  TScriptedTransceiver Ft;
  TScriptedDevType Dt;
  TFirmDownloader D{1024};
  std::string Image = std::string(2500, '\x5A');

  TFirmRetry() {
    auto dir = std::filesystem::temp_directory_path() / ("kvretry-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "fw.zip").string();
    std::ofstream(path, std::ios::binary) << Image;
    D.SetFirmFile(path);
    D.IP = "127.0.0.1";
    D.FileTransceiver = &Ft;
    D.ParamTransceiver = &Dt;
    Dt.Type = D.DevType = "IPG-7";
    D.FirmVersion = "V2";
    D.RebootPollMs = D.CheckRetryMs = 1;
    D.Retry.Attempts = 3;
    D.Retry.PauseMs = 0;
    Ft.Check = [this](uint8_t& code, std::string& v, uint32_t& l, std::string& m) {
      code = 0;
      v = "V2";
      l = static_cast<uint32_t>(Image.size());
      m = MD5Raw(Image);
      return true;
    };
  }
  void Run() {
    for (int i = 0; i < 100000 && D.State != fdsDone && D.State != fdsError; ++i) D.DownloadProcess();
  }
};

}  // namespace

TEST(FirmwareRetry, TheTransferStartsAgainButTheInstallOrderIsNeverRepeated) {
  {
    SCOPED_TRACE("a packet lost once: a second transfer, one install order");
    TFirmRetry f;
    f.Ft.Trans = [n = 0](uint32_t packNo) mutable { return packNo == 2 && n++ == 0 ? uint8_t(255) : uint8_t(0); };
    f.Run();
    EXPECT_EQ(f.D.State, fdsDone);
    EXPECT_EQ(f.Ft.Count("req"), 2u);
    EXPECT_EQ(f.Ft.Count("cancel"), 1u);
    EXPECT_EQ(f.Ft.Count("reboot"), 1u);
    EXPECT_EQ(f.D.Retry.Attempt, 2);
  }
  {
    SCOPED_TRACE("the install order fails: no second transfer, no second order");
    TFirmRetry f;
    f.Ft.Reboot = [] { return false; };
    f.Run();
    EXPECT_EQ(f.D.State, fdsError);
    EXPECT_EQ(f.D.ErrorStr, "Reboot error!");
    EXPECT_EQ(f.Ft.Count("req"), 1u);
    EXPECT_EQ(f.Ft.Count("reboot"), 1u);
    EXPECT_EQ(f.Ft.Count("cancel"), 0u);
  }
  {
    SCOPED_TRACE("the version check fails after the order: nothing is tried again");
    TFirmRetry f;
    f.Ft.Check = [](uint8_t&, std::string&, uint32_t&, std::string&) { return false; };
    f.Run();
    EXPECT_EQ(f.D.ErrorStr, "Check Version Fail");
    EXPECT_EQ(f.Ft.Count("req"), 1u);
    EXPECT_EQ(f.Ft.Count("reboot"), 1u);
  }
  {
    SCOPED_TRACE("the restart report is lost: a version check finds the install over");
    TFirmRetry f;
    f.Ft.Result = [] { return -1; };
    f.D.RestartProbeMs = 5;
    f.Run();
    EXPECT_EQ(f.D.State, fdsDone);
    EXPECT_EQ(f.Ft.Count("reboot"), 1u);
  }
  {
    SCOPED_TRACE("a refused end ends the upgrade at once");
    TFirmRetry f;
    f.Ft.End = [] { return uint8_t(9); };
    f.Run();
    EXPECT_EQ(f.D.ErrorStr, "End Trans,Code:9!");
    EXPECT_EQ(f.Ft.Count("req"), 1u);
  }
}
