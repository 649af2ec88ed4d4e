/*
 * Tests the firmware downloader, a state machine advanced one step per DownloadProcess call,
 * against a scripted file transceiver and a scripted device-type source, and also the worker
 * thread that runs it. The fixture writes a 3000-byte image to a per-process temporary folder. It
 * scripts the install report to match the package's version, the image length and the MD5, so a
 * run succeeds unless a case replaces one script. Each test swaps a single script to drive one
 * path, then checks the final state, error code, message and the commands the device received.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "EngineTestUtil.h"
#include "WaitUntil.h"
#include "engines/FirmDownloader.h"
#include "model/Errors.h"
#include "net/Md5.h"

namespace {

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  // The folder is named after the process ID, so parallel test processes do not overwrite each
  // other's images; a file of the same name within one process is overwritten.
  auto dir = std::filesystem::temp_directory_path() / ("kveng-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A device that takes the image and then reports what the script says.
struct TFirmFixture {
  TScriptedTransceiver Ft;
  TScriptedDevType Dt;
  // The constructor argument is the packet size: 3000 bytes at 1024 per packet make three packets
  // of 1024, 1024 and 952 bytes.
  TFirmDownloader D{1024};
  std::string Image = std::string(3000, '\x42');

  TFirmFixture() {
    Dt.Type = "IPG-7";
    D.SetFirmFile(WriteTemp("fw_3000.zip", Image));
    D.IP = "127.0.0.1";
    D.FileTransceiver = &Ft;
    D.ParamTransceiver = &Dt;
    D.DevType = "IPG-7";
    D.FirmVersion = "V1.2";
    // One-millisecond pauses keep the restart polling and version-check retries from slowing every
    // test.
    D.RebootPollMs = 1;
    D.CheckRetryMs = 1;
    // The default report gives the package's version, the image length and the image's MD5, which
    // is the combination the version check accepts.
    ReportInstalled("V1.2", 3000, MD5Raw(Image));
  }
  void ReportInstalled(std::string version, uint32_t length, std::string md5) {
    // Captures by value because the arguments end with ReportInstalled, while the script is called
    // later from DownloadProcess.
    Ft.Check = [=](uint8_t& code, std::string& v, uint32_t& l, std::string& m) {
      code = 0;
      v = version;
      l = length;
      m = md5;
      return true;
    };
  }
  // Runs steps until the downloader reaches a final state (bounded).
  void Run(int maxSteps = 100000) {
    // fdsDone and fdsError are final; the step cap keeps a downloader that never finishes from
    // hanging the test.
    for (int i = 0; i < maxSteps && D.State != fdsDone && D.State != fdsError; ++i) D.DownloadProcess();
  }
};

}  // namespace

TEST(FirmDownloader, SucceedsStepByStepWithItsPercentages) {
  TFirmFixture f;
  // The digest is known as soon as SetFirmFile has run, before any step.
  EXPECT_EQ(f.D.MD5Str, MD5Raw(f.Image));
  std::vector<std::pair<TFirmDownloaderState, int>> seen;
  for (int step = 0; step < 50 && f.D.State != fdsDone && f.D.State != fdsError; ++step) {
    ASSERT_TRUE(f.D.DownloadProcess());
    seen.emplace_back(f.D.State.load(), f.D.TransPercent());
  }
  // Each recorded percentage is whole steps done out of 11, rounded down: 1 of 11 gives 9 and 7 of
  // 11 gives 63, so 54 never shows.
  EXPECT_EQ(f.D.TotalStep(), 11);
  const std::vector<std::pair<TFirmDownloaderState, int>> expected = {
      {fdsLoad, 9},          {fdsVerify, 18},      {fdsTrans, 27},        {fdsTrans, 36},
      {fdsTrans, 45},        {fdsEnd, 63},         {fdsReboot, 72},       {fdsRebootWait, 81},
      {fdsCheckVersion, 90}, {fdsDone, 100}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(f.Dt.LastAddr, 0xFFFF);  // the IP node itself
  // Packets carry their number and length, the last being 3000 − 2 × 1024 = 952, and the reboot
  // command carries the image length.
  EXPECT_EQ(f.Ft.Calls(), (std::vector<std::string>{"req 0 3000 1024 fw_3000.zip", "trans 0 1024", "trans 1 1024",
                                                    "trans 2 952", "end", "reboot 3000", "check"}));
  EXPECT_EQ(f.Ft.Data, f.Image);
}

TEST(FirmDownloader, LoadAndVerifyFailures) {
  {
    // A downloader with no firmware file fails at its first step, load.
    TFirmDownloader d;
    d.DownloadProcess();
    EXPECT_EQ(d.State, fdsError);
    EXPECT_EQ(d.ErrorStr, "Failed on load firmware!");
  }
  // A missing file is refused with an exception when it is set, not later during the download.
  EXPECT_THROW(TFirmDownloader().SetFirmFile("/nonexistent/fw.zip"), EFileError);
  struct TCase {
    const char* reported;
    const char* message;
  };
  // The reported type arrives trimmed (the property transceiver trims it); case matters.
  for (const TCase& c : {TCase{"", "Device offline"}, TCase{"ipg-7", "Invalid device type!"},
                         TCase{"IPG-8", "Invalid device type!"}}) {
    TFirmFixture f;
    // An empty reported type is treated as an offline device, not as a wrong type.
    f.Dt.Type = c.reported;
    f.Run();
    EXPECT_EQ(f.D.State, fdsError);
    EXPECT_EQ(f.D.ErrorStr, c.message);
    EXPECT_TRUE(f.Ft.Calls().empty());  // nothing was sent to the device
  }
}

TEST(FirmDownloader, TransferFailuresGiveTheirMessages) {
  struct TCase {
    int step;
    uint8_t result;
    TFirmDownloaderError code;
    const char* message;
    bool cancel;
  };
  // A result of 255 gives the step's "Send Fail" message and 254 its "No Reply" message. Any other
  // nonzero result is a refusal with its code in the message. A cancel follows only once the
  // request was accepted, and no failure gets as far as the reboot.
  const TCase cases[] = {
      {0, 255, fdeReqRefuse, "Request Send Fail!", false},  {0, 254, fdeReqRefuse, "Request No Reply!", false},
      {0, 6, fdeReqRefuse, "Request Refuse,Code:6!", false}, {1, 255, fdeBadPackTrans, "Trans Pack,Send Fail", true},
      {1, 254, fdeBadPackTrans, "Trans Pack,No Reply", true}, {1, 8, fdeBadPackTrans, "Trans Break,Code:8!", true},
      {2, 255, fdeBadCRC, "End Trans Send Fail!", true},     {2, 254, fdeBadCRC, "End Trans No Reply!", true},
      {2, 5, fdeBadCRC, "End Trans,Code:5!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TFirmFixture f;
    if (c.step == 0) f.Ft.Req = [&](const std::string&, uint16_t) { return c.result; };
    // Only packet 1 fails, so packet 0 has already gone through when the transfer breaks.
    if (c.step == 1) f.Ft.Trans = [&](uint32_t n) { return n == 1 ? c.result : uint8_t(0); };
    if (c.step == 2) f.Ft.End = [&] { return c.result; };
    f.Run();
    EXPECT_EQ(f.D.State, fdsError);
    EXPECT_EQ(f.D.ErrorCode, c.code);
    EXPECT_EQ(f.D.ErrorStr, c.message);
    EXPECT_EQ(f.Ft.Count("cancel"), c.cancel ? 1u : 0u);
    EXPECT_EQ(f.Ft.Count("reboot"), 0u);
  }
  TFirmFixture f;
  // A reboot command that is not accepted fails the upgrade with its own message.
  f.Ft.Reboot = [] { return false; };
  f.Run();
  EXPECT_EQ(f.D.ErrorStr, "Reboot error!");
}

TEST(FirmDownloader, VersionCheckOutcomes) {
  TFirmFixture probe;
  const std::string good = MD5Raw(probe.Image);
  struct TCase {
    const char* version;
    uint32_t length;
    std::string md5;
    TFirmDownloaderState state;
    const char* message;
  };
  // The 2999-byte case with a zeroed digest shows the length is judged before the MD5, and the
  // version must equal the package's version string exactly.
  const TCase cases[] = {
      {"V1.2", 3000, good, fdsDone, ""},
      {"V1.3", 3000, good, fdsError, "Upgrade Fail,invalid version!"},
      // A device reporting the plain version with a bad image is told the real cause.
      {"V1.2", 3000, std::string(16, '\0'), fdsError, "Upgrade Fail, md5 check error!"},
      {"V1.2", 2999, good, fdsError, "Upgrade Fail,length error!"},
      {"V1.2", 2999, std::string(16, '\0'), fdsError, "Upgrade Fail,length error!"},
      // Type and version together is not the version the package names.
      {"IPG-7 V1.2", 3000, good, fdsError, "Upgrade Fail,invalid version!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + std::string(" ") + std::to_string(c.length));
    TFirmFixture f;
    f.ReportInstalled(c.version, c.length, c.md5);
    f.Run();
    EXPECT_EQ(f.D.State, c.state);
    EXPECT_EQ(f.D.ErrorStr, c.message);
  }
}

TEST(FirmDownloader, VersionCheckRetriesAndWaits) {
  {  // five unanswered checks, then the right answer
    TFirmFixture f;
    int asked = 0;
    f.Ft.Check = [&](uint8_t& code, std::string& v, uint32_t& l, std::string& m) {
      // Returning false counts as an unanswered check; at most six are asked, so five misses still
      // end in success on the sixth.
      if (++asked <= 5) return false;
      code = 0, v = "V1.2", l = 3000, m = MD5Raw(f.Image);
      return true;
    };
    f.Run();
    EXPECT_EQ(f.D.State, fdsDone);
    EXPECT_EQ(asked, 6);
  }
  {  // six unanswered checks
    TFirmFixture f;
    f.Ft.Check = [](uint8_t&, std::string&, uint32_t&, std::string&) { return false; };
    f.Run();
    EXPECT_EQ(f.D.ErrorStr, "Check Version Fail");
    EXPECT_EQ(f.Ft.Count("check"), 6u);
  }
  {  // "still installing" is not counted as a failure, then a failure code
    TFirmFixture f;
    int asked = 0;
    f.Ft.Check = [&](uint8_t& code, std::string&, uint32_t&, std::string&) {
      // Code 1 is asked again without using up the six tries; code 3 on the twentieth ask ends
      // with the generic failure.
      code = ++asked < 20 ? 1 : 3;
      return true;
    };
    f.Run();
    EXPECT_EQ(asked, 20);
    EXPECT_EQ(f.D.ErrorStr, "Upgrade Fail!");
  }
}

TEST(FirmDownloader, OpenEndedWaitsAreBounded) {
  {  // no restart report ever: stays waiting, then gives up after its bound
    TFirmFixture f;
    // A result of -1 is treated as no restart report yet.
    f.Ft.Result = [] { return -1; };
    f.D.RebootWaitTimeoutMs = 60;
    // Steps until the restart wait is reached; one more step then shows it stays there instead of
    // failing at once.
    for (int i = 0; i < 20 && f.D.State != fdsRebootWait; ++i) f.D.DownloadProcess();
    ASSERT_EQ(f.D.State, fdsRebootWait);
    f.D.DownloadProcess();
    EXPECT_EQ(f.D.State, fdsRebootWait);
    f.Run();
    EXPECT_EQ(f.D.State, fdsError);
    EXPECT_EQ(f.D.ErrorStr, "Upgrade Fail,no restart report!");
    EXPECT_EQ(f.Ft.Count("check"), 0u);
  }
  {  // a device that installs for ever
    TFirmFixture f;
    f.Ft.Check = [](uint8_t& code, std::string&, uint32_t&, std::string&) {
      // Every check answers code 1, so only InstallWaitTimeoutMs ends the wait; more than two
      // checks show it kept asking meanwhile.
      code = 1;
      return true;
    };
    f.D.InstallWaitTimeoutMs = 60;
    f.Run();
    EXPECT_EQ(f.D.ErrorStr, "Upgrade Fail,install time-out!");
    EXPECT_GT(f.Ft.Count("check"), 2u);
  }
}

TEST(FirmDownloadThread, StopCancelsOnlyDuringTheTransfer) {
  {  // stopped while packets go: one cancel
    TFirmDownloadThread th;
    TFirmFixture f;
    // The fixture's own downloader only writes the 200 KiB image; the thread's downloader takes
    // the file, and at 5 ms per packet the transfer is still running when Stop comes.
    f.Image = std::string(200 * 1024, 'i');
    f.D.SetFirmFile(WriteTemp("fw_big.zip", f.Image));
    auto& d = *th.Downloader();
    d.SetFirmFile(f.D.FirmFile());
    d.FileTransceiver = &f.Ft;
    d.ParamTransceiver = &f.Dt;
    d.DevType = "IPG-7";
    f.Ft.Trans = [](uint32_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return uint8_t(0);
    };
    th.Start();
    ASSERT_TRUE(WaitUntil([&] { return d.PackNo >= 2; }, 5000));
    th.Stop();
    EXPECT_FALSE(th.IsRunning());
    // The state stays fdsTrans: Stop does not turn the interrupted transfer into an error.
    EXPECT_EQ(d.State, fdsTrans);
    EXPECT_EQ(f.Ft.Count("cancel"), 1u);
  }
  {  // stopped while waiting for the restart report: nothing is sent, the wait ends at once
    TFirmDownloadThread th;
    TFirmFixture f;
    auto& d = *th.Downloader();
    d.SetFirmFile(f.D.FirmFile());
    d.FileTransceiver = &f.Ft;
    d.ParamTransceiver = &f.Dt;
    d.DevType = "IPG-7";
    f.Ft.Result = [] { return -1; };
    th.Start();
    ASSERT_TRUE(WaitUntil([&] { return d.State == fdsRebootWait; }, 5000));
    auto t0 = std::chrono::steady_clock::now();
    th.Stop();
    // Stop must not wait out the restart wait, and the one-second bound checks that.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(f.Ft.Count("cancel"), 0u);
  }
  {  // a finished thread is left alone
    TFirmDownloadThread th;
    TFirmFixture f;
    auto& d = *th.Downloader();
    d.SetFirmFile(f.D.FirmFile());
    d.FileTransceiver = &f.Ft;
    d.ParamTransceiver = &f.Dt;
    d.DevType = "IPG-7";
    // With a version matching the fixture's install report, the thread runs to fdsDone by itself,
    // and a later Stop sends nothing.
    d.FirmVersion = "V1.2";
    d.CheckRetryMs = 1;
    th.Start();
    ASSERT_TRUE(th.WaitEnded(5000));
    EXPECT_EQ(d.State, fdsDone);
    th.Stop();
    EXPECT_EQ(f.Ft.Count("cancel"), 0u);
  }
}
