#pragma once
// Owner of the engines' program-wide managers: the table downloads, the table
// checks and the firmware upgrades of the current runs. Constructing a
// TEngineRuntime installs it for the accessor functions below; destroying it
// stops every worker and uninstalls it. Create it after the network runtime and
// destroy it before (its workers use the transports).
#include <memory>

#include "engines/FirmDownloader.h"
#include "engines/ResChecker.h"
#include "engines/ResDownloader.h"

struct TEngineOptions {
  // Bounds of the firmware engine's open-ended waits (ms).
  int RebootWaitTimeoutMs = 10 * 60 * 1000;
  int InstallWaitTimeoutMs = 10 * 60 * 1000;
  // Attempts of a table download, and of a firmware image transfer, when a step
  // is lost on the way (1: a failed step ends the unit's run).
  int DownloadAttempts = 3;
  // Pause between a cancelled attempt and the next request (ms).
  int RetryPauseMs = 1000;
};

class TEngineRuntime {
public:
  // Throws std::logic_error when another engine runtime is alive.
  explicit TEngineRuntime(TEngineOptions options = {});
  ~TEngineRuntime();
  TEngineRuntime(const TEngineRuntime&) = delete;
  TEngineRuntime& operator=(const TEngineRuntime&) = delete;

  static TEngineRuntime* Current();

  TResDownloadManager& ResDownloads() { return FResDownloads; }
  TResCheckManager& ResChecks() { return FResChecks; }
  TFirmDownloadManager& FirmDownloads() { return FFirmDownloads; }
  const TEngineOptions& Options() const { return FOptions; }
  // New settings for the workers created from now on (UI thread only).
  void SetOptions(const TEngineOptions& options) { FOptions = options; }
  // A worker of the firmware manager with the runtime's wait bounds and attempts applied.
  TFirmDownloadThread* NewFirmDownload();
  // A worker of the table download manager with the runtime's attempts applied.
  TResDownloadThread* NewResDownload();

private:
  void ApplyRetry(TStepRetry& r) const;
  TEngineOptions FOptions;
  TResDownloadManager FResDownloads;
  TResCheckManager FResChecks;
  TFirmDownloadManager FFirmDownloads;
};

// Accessors with the historic names; they use the runtime alive (std::logic_error without one).
TResDownloadManager& ResDownloadManager();
TResCheckManager& ResCheckManager();
TFirmDownloadManager& FirmDownloadManager();
