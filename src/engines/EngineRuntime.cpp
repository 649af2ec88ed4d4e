/*
 * Keeps at most one engine runtime alive through an atomic global pointer, serves its three
 * managers to the free accessors, and applies the runtime's options to each firmware or
 * table-download worker it creates.
 */
#include "engines/EngineRuntime.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

static std::atomic<TEngineRuntime*> GEngines{nullptr};

TEngineRuntime::TEngineRuntime(TEngineOptions options) : FOptions(options) {
  TEngineRuntime* expected = nullptr;
  // Installs this only when no runtime is registered; a second construction throws and leaves the
  // first one installed.
  if (!GEngines.compare_exchange_strong(expected, this))
    throw std::logic_error("an engine runtime is already alive");
}

TEngineRuntime::~TEngineRuntime() {
  FFirmDownloads.StopAll();
  FResChecks.StopAll();
  FResDownloads.StopAll();
  TEngineRuntime* self = this;
  // Clears the global only if it still points here, after every manager has stopped its workers.
  GEngines.compare_exchange_strong(self, nullptr);
}

TEngineRuntime* TEngineRuntime::Current() { return GEngines.load(); }

TFirmDownloadThread* TEngineRuntime::NewFirmDownload() {
  TFirmDownloadThread* t = FFirmDownloads.CreateNew();
  t->Downloader()->RebootWaitTimeoutMs = FOptions.RebootWaitTimeoutMs;
  t->Downloader()->InstallWaitTimeoutMs = FOptions.InstallWaitTimeoutMs;
  ApplyRetry(t->Downloader()->Retry);
  return t;
}

TResDownloadThread* TEngineRuntime::NewResDownload() {
  TResDownloadThread* t = FResDownloads.CreateNew();
  ApplyRetry(t->Downloader()->Retry);
  return t;
}

void TEngineRuntime::ApplyRetry(TStepRetry& r) const {
  // Clamped: DownloadAttempts 0 gives one attempt, RetryPauseMs -5 gives no pause.
  r.Attempts = std::max(1, FOptions.DownloadAttempts);
  r.PauseMs = std::max(0, FOptions.RetryPauseMs);
}

static TEngineRuntime& Need() {
  TEngineRuntime* rt = TEngineRuntime::Current();
  if (!rt) throw std::logic_error("no engine runtime is alive");
  return *rt;
}

TResDownloadManager& ResDownloadManager() { return Need().ResDownloads(); }
TResCheckManager& ResCheckManager() { return Need().ResChecks(); }
TFirmDownloadManager& FirmDownloadManager() { return Need().FirmDownloads(); }
