#pragma once
// Upgrading the firmware of one IP node: load the image, verify the device
// type, download the image, order the install and restart, wait for the
// device's restart report, and confirm the running version, length and digest.
// One state machine per device on its own worker thread; the program-wide
// manager holds the workers.
//
// The two open-ended waits (the restart report, and a device that keeps
// answering "still installing") are bounded by RebootWaitTimeoutMs and
// InstallWaitTimeoutMs, so an upgrade always ends.
#include <atomic>
#include <cstdint>
#include <string>

#include "engines/EngineThread.h"
#include "engines/StepRetry.h"

class TFileTransceiver;
class IDevTypeReader;

enum TFirmDownloaderState : uint8_t {
  fdsNone,
  fdsLoad,
  fdsVerify,
  fdsTrans,
  fdsEnd,
  fdsReboot,
  fdsRebootWait,
  fdsCheckVersion,
  fdsDone,
  fdsError
};
enum TFirmDownloaderError : uint8_t { fdeOffline, fdeBadFile, fdeBadDevType, fdeReqRefuse, fdeBadPackTrans, fdeBadCRC };

class TFirmDownloader {
public:
  explicit TFirmDownloader(int packLen = 1024) : PackLen(packLen) {}

  std::atomic<TFirmDownloaderState> State{fdsNone};
  uint16_t ResID = 0;
  std::string IP;
  int PackLen;
  std::string ErrorStr;
  TFileTransceiver* FileTransceiver = nullptr;  // not owned
  IDevTypeReader* ParamTransceiver = nullptr;   // not owned
  std::atomic<uint32_t> TotalLen{0};
  std::atomic<uint32_t> CurrLen{0};
  std::atomic<uint32_t> PackNo{0};
  std::string FirmStream;  // the image
  std::string MD5Str;      // 16 raw digest bytes of the image file
  TFirmDownloaderError ErrorCode = fdeReqRefuse;
  std::string PackData;
  int ErrorCount = 0;
  std::string RefID;
  std::string FirmVersion;
  std::string ReportedVersion;  // what the unit reported after the install (set before fdsDone)
  std::string DevType;
  uint32_t LastTick = 0;  // when the restart was ordered
  // Attempts of the image transfer (request to end); once the install order is
  // given nothing is tried again. Retry.Stopping is the worker's stop.
  TStepRetry Retry;

  // Waits of the restart and install phases (ms); the defaults are the device's pace.
  int RebootPollMs = 200;
  int CheckRetryMs = 1000;
  int RebootWaitTimeoutMs = 10 * 60 * 1000;
  int InstallWaitTimeoutMs = 10 * 60 * 1000;
  // With more than one attempt, how often the restart wait asks for the version
  // in case the restart report was lost.
  int RestartProbeMs = 5000;
  static constexpr int kMaxCheckFailures = 6;

  // Stores the path and loads the whole file and its digest; EFileError when it cannot be read.
  void SetFirmFile(const std::string& path);
  const std::string& FirmFile() const { return FFirmFile; }

  bool DownloadProcess();
  void Stop() { CancelDownload(); }
  void CancelDownload();

  int TotalStep() const;
  int CurrStep() const;
  int TransPercent() const;
  bool Finished() const { return State == fdsDone; }

  // Records the failure message, then publishes fdsError.
  void Fail(std::string message);

private:
  // Ends the run with `message`, or, when the transfer step's result `r` allows
  // another attempt, cancels (`cancel`) and goes back to the request. Always false.
  bool TransferFailed(TFirmDownloaderError code, uint8_t r, bool cancel, std::string message);
  void Pause(int ms) const;
  bool StepCheckVersion();
  // True when a version check during the restart wait finds the install over.
  bool RestartReportLost();

  std::string FFirmFile;
  uint32_t FInstallSince = 0;
  uint32_t FLastProbe = 0;
  bool FInstalling = false;
};

class TFirmDownloadThread : public TEngineThread {
public:
  TFirmDownloadThread() : FDownloader(std::make_unique<TFirmDownloader>(1024)) {}
  ~TFirmDownloadThread() override { Join(); }
  TFirmDownloader* Downloader() const { return FDownloader.get(); }
  void RequestStop() override;
  // A thread that is not running is left alone. Otherwise: tell it to stop and
  // wait up to 5000 ms. The worker cancels a download stopped between its
  // request and its end itself, on its way out (never beside its own exchange).
  // A stop after the install order sends nothing to the device.
  void Stop() override;

protected:
  void Execute() override;
  void WorkerFailed(const std::string& what) override;

private:
  std::unique_ptr<TFirmDownloader> FDownloader;
  std::atomic<int> FRunningAtStop{-1};  // whether the thread still ran when first told to stop
};

using TFirmDownloadManager = TEngineManager<TFirmDownloadThread>;

// The brief that the firmware window shows for a state ("Downloading ...").
std::string FirmStateText(TFirmDownloaderState s);
