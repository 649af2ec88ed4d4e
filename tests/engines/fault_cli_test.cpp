// Faults met by the command-line front end: Ctrl-C during an upgrade or a
// download, a communication log on a full disk, and a project saved onto a
// full disk.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <csignal>
#include <iostream>

#include "EngineE2E.h"
#include "fault_rig.h"
#include "model/Errors.h"

using fault::TFaultRig;

namespace {

std::atomic<int> GTestSignals{0};
extern "C" void CountSignal(int) { GTestSignals++; }

// Sends one Ctrl-C to this process once `ready` holds, while the front end runs.
// The test's own handler stays behind the front end's, so a signal that came
// too late is counted, never fatal.
class TCtrlC {
public:
  explicit TCtrlC(std::function<bool()> ready) {
    std::signal(SIGINT, CountSignal);
    FThread = std::thread([this, ready = std::move(ready)] {
      for (int i = 0; i < 1000 && !FDone; ++i) {
        if (ready()) {
          ::kill(::getpid(), SIGINT);
          Sent = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~TCtrlC() {
    Finish();
    std::signal(SIGINT, SIG_DFL);
  }
  void Finish() {
    FDone = true;
    if (FThread.joinable()) FThread.join();
  }
  std::atomic<bool> Sent{false};

private:
  std::atomic<bool> FDone{false};
  std::thread FThread;
};


}  // namespace

TEST(FaultCli, CtrlCDuringAnUpgradeCancelsTheTransferAndExitsWithOne) {
  TFaultRig rig(21, {}, false);
  rig.SetFaults(5, [](TDevSimFaults& f) { f.AnswerDelayMs = 20; });
  const std::string pkg = rig.Package(TDevSim::DefaultUnitDevType(5), "V7", 60000);
  const int packets = static_cast<int>(TFaultRig::Packets(pkg));
  const std::string ip5 = rig.IPOf(5), ip6 = rig.IPOf(6);
  const int threads = fault::ThreadCount();
  int rc;
  {
    // Unit 6 has been asked for its version after the install (type read, request,
    // packets, end, install order, check), and is done; the slow unit 5 is still
    // in the middle of its transfer.
    TCtrlC ctrlC([&] {
      if (rig.Sim->CommandsReceived(ip6) < packets + 5) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      return true;
    });
    rc = rig.Cli({"upgrade", rig.ProjectFile, "--firmware", pkg, "--nodes", "5,6"});
    ctrlC.Finish();
    ASSERT_TRUE(ctrlC.Sent);
    EXPECT_EQ(GTestSignals.load(), 0);  // the front end took the signal
  }
  EXPECT_EQ(rc, 1) << rig.Err;
  EXPECT_NE(rig.Err.find("interrupted"), std::string::npos) << rig.Err;
  auto lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 2u) << rig.Out;
  EXPECT_EQ(lines[0].Status + "|" + lines[0].Brief, "Failed|stopped: Downloading ...");
  EXPECT_EQ(lines[1].Status + "|" + lines[1].Brief, "Finished|Finished");
  EXPECT_LT(rig.Sim->CommandsReceived(ip5), packets);  // stopped mid-transfer
  EXPECT_TRUE(fault::ThreadsBackTo(threads));  // every worker and transport thread of the run has ended
  EXPECT_FALSE(rig.Sim->Resource(ip5, 0).has_value());
  EXPECT_EQ(rig.Sim->Version(ip5), "V1.0.0");
  EXPECT_EQ(rig.Received(0x30, 0x04, 5), 1);  // one cancel, as the firmware window's Remove sends
}

TEST(FaultCli, CtrlCDuringADownloadCancelsItAndExitsWithOne) {
  TFaultRig rig(22, {}, false);
  rig.SetFaults(3, [](TDevSimFaults& f) { f.AnswerDelayMs = 300; });
  const std::string ip3 = rig.IPOf(3);
  const int threads = fault::ThreadCount();
  int rc;
  {
    // The request and the packet have reached the slow unit.
    TCtrlC ctrlC([&] { return rig.Sim->CommandsReceived(ip3) >= 2; });
    rc = rig.Cli({"download", rig.ProjectFile, "--table", "gateway", "--nodes", "3,201"});
    ctrlC.Finish();
    ASSERT_TRUE(ctrlC.Sent);
    EXPECT_EQ(GTestSignals.load(), 0);
  }
  EXPECT_EQ(rc, 1) << rig.Err;
  EXPECT_NE(rig.Err.find("interrupted"), std::string::npos) << rig.Err;
  auto lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 2u) << rig.Out;
  EXPECT_EQ(lines[0].Status + "|" + lines[0].Brief, "Unsynchronized|stopped");
  EXPECT_EQ(lines[1].Status + "|" + lines[1].Brief, "Synchronized|finished");
  EXPECT_TRUE(fault::ThreadsBackTo(threads));
  EXPECT_FALSE(rig.Sim->Resource(ip3, 1002).has_value());
  EXPECT_EQ(rig.Received(0x30, 0x04, 3), 1);
}

// A unit that restarts during its download gets the table on a later attempt,
// its progress lines saying which; with --retries 1 it fails as it did before
// attempts, and the failed units end the run as a list for --nodes.
TEST(FaultCli, DownloadRetriesAndListsTheFailedUnits) {
  TFaultRig rig(24, {}, false);
  auto restartOnce = [&] {
    rig.SetFaults(3, [](TDevSimFaults& f) {
      f.RestartAfter = 1;  // the packet is lost to the restart
      f.RestartDownMs = 2000;
    });
  };
  restartOnce();
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "gateway", "--nodes", "3,201"}), 0) << rig.Err;
  for (const auto& l : e2e::ParseLines(rig.Out)) EXPECT_EQ(l.Status + "|" + l.Brief, "Synchronized|finished");
  EXPECT_NE(rig.Err.find(" retry 2/3\n"), std::string::npos) << rig.Err;
  EXPECT_EQ(rig.Err.find("failed units"), std::string::npos) << rig.Err;

  restartOnce();
  rig.SetFaults(5, [](TDevSimFaults& f) { f.RefuseRequest = 3; });
  EXPECT_EQ(rig.Cli({"download", rig.ProjectFile, "--table", "gateway", "--nodes", "3,5,201", "--retries", "1"}), 3)
      << rig.Err;
  auto lines = e2e::ParseLines(rig.Out);
  ASSERT_EQ(lines.size(), 3u) << rig.Out;
  EXPECT_EQ(lines[0].Brief, "Trans Pack,Send Fail");
  EXPECT_EQ(lines[1].Brief, "Request Refuse,Code:3!");
  EXPECT_EQ(rig.Err.find("retry"), std::string::npos) << rig.Err;
  EXPECT_NE(rig.Err.find("failed units: --nodes 3,5\n"), std::string::npos) << rig.Err;

  EXPECT_EQ(rig.Cli({"check", rig.ProjectFile, "--table", "gateway", "--nodes", "3", "--retries", "2"}), 2);  // a check has no attempts
}

TEST(FaultCli, ALogOnAFullDiskLosesLinesNotTheRun) {
  TFaultRig rig(23, {}, false);
  EXPECT_EQ(rig.Cli({"--log", "/dev/full", "download", rig.ProjectFile, "--table", "all", "--nodes", "3,5"}), 0)
      << rig.Err;
  for (const auto& l : e2e::ParseLines(rig.Out)) EXPECT_EQ(l.Status + "|" + l.Brief, "Synchronized|finished");
  EXPECT_NE(rig.Err.find("warning: communication log \"/dev/full\" could not be written completely: No space left on device"),
            std::string::npos)
      << rig.Err;
  // A log that can be written gives no warning.
  const std::string log = (rig.Dir / "translog.txt").string();
  EXPECT_EQ(rig.Cli({"--log", log, "check", rig.ProjectFile, "--table", "all", "--nodes", "3,5"}), 0) << rig.Err;
  EXPECT_EQ(rig.Err.find("warning"), std::string::npos) << rig.Err;
  EXPECT_GT(fault::fs::file_size(log), 0u);
}

namespace {

// Runs `body` in a child process (for a mount namespace or a resource limit of
// its own); its exit code, 200 when it did not exit normally.
int InChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
      rc = 98;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// In a folder that can take no more bytes: the project saved in place by the
// front end and by the model fails with the file system's error, and leaves
// the old file whole and no temporary file behind. 0 when all holds.
int SaveOntoAFullDisk(const std::string& dir, const std::string& needle) {
  const std::string file = dir + "/site.pf";
  const std::string before = ReadAll(file);
  if (before.empty()) return 10;
  std::ostringstream out, err;
  if (CliMain({"kvdazoviz-cli", "resave", file, file}, out, err) != 1) return 11;
  if (err.str().find(needle) == std::string::npos) {
    std::cerr << err.str();
    return 12;
  }
  TProject p;
  if (!p.LoadFromFile(file)) return 13;
  p.Modifyed = true;
  try {
    p.SaveToFile(file);
    return 14;
  } catch (const EFileError&) {
  }
  if (!p.Modifyed) return 15;  // the project still counts as unsaved
  if (ReadAll(file) != before) return 16;
  for (const auto& e : fault::fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos) return 17;
  return 0;
}

}  // namespace

TEST(FaultCli, ProjectSavedOntoAFullDiskKeepsTheOldFile) {
  const auto dir = fault::fs::temp_directory_path() / ("kvfault-disk-" + std::to_string(::getpid()));
  fault::fs::remove_all(dir);
  fault::fs::create_directories(dir);
  const std::string fixture = std::string(KV_TEST_DATA) + "/tables/tables.pf";

  // A tiny tmpfs, mounted in a mount namespace of the child's own (root only).
  int rc = InChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("kvfault", dir.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    fault::fs::copy_file(fixture, dir / "site.pf");
    {
      // Fill the rest of the file system.
      std::ofstream fill(dir / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
    }
    return SaveOntoAFullDisk(dir.string(), "No space left on device");
  });
  if (rc == 77)
    std::cerr << "tmpfs case skipped: a mount namespace needs root\n";
  else
    EXPECT_EQ(rc, 0);

  // Without root: a file size limit makes the same writes fail.
  fault::fs::copy_file(fixture, dir / "site.pf", fault::fs::copy_options::overwrite_existing);
  const auto size = fault::fs::file_size(dir / "site.pf");
  rc = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{static_cast<rlim_t>(size / 2), static_cast<rlim_t>(size / 2)};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 78;
    return SaveOntoAFullDisk(dir.string(), "File too large");
  });
  EXPECT_EQ(rc, 0);
  fault::fs::remove_all(dir);
}
