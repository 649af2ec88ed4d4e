#pragma once
// Downloading one resource (a device table) to one device: a small state
// machine driven step by step by its own worker thread, and the program-wide
// list of the workers of the current run.
//
// The worker writes the engine's fields; the UI thread (or the CLI) only reads
// State, TransPercent, RefID, and ErrorStr once State is rdsError or rdsDone.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engines/EngineThread.h"
#include "engines/StepRetry.h"

class TFileTransceiver;

enum TResDownloaderState : uint8_t { rdsNone, rdsTrans, rdsEnd, rdsDone, rdsError };
enum TResDownloaderError : uint8_t { rdeReqRefuse, rdeBadPackTrans, rdeBadCRC };

class TResDownloader {
public:
  explicit TResDownloader(int packLen = 1024) : PackLen(packLen) {}

  std::atomic<TResDownloaderState> State{rdsNone};
  uint16_t ResID = 0;
  std::string IP;
  std::string ResFile;  // only the part after the last "/" or "\" is announced
  int PackLen;
  std::string ErrorStr;
  TFileTransceiver* Transceiver = nullptr;  // not owned
  uint32_t TotalLen = 0;
  std::atomic<uint32_t> CurrLen{0};
  std::atomic<uint32_t> PackNo{0};
  // The content, read-only: a table sent to many units is one copy shared by their workers.
  std::shared_ptr<const std::string> ResStream = std::make_shared<const std::string>();
  std::string MD5Str;     // 16 raw digest bytes of the content
  TResDownloaderError ErrorCode = rdeReqRefuse;
  std::string PackData;  // the packet being sent (its buffer is reused)
  std::string RefID;
  // Attempts of the whole download: a step lost on the way starts it again from the request.
  TStepRetry Retry;

  // Takes the content, its length and digest; restarts the transfer position.
  void LoadResString(const std::string& content);
  // The same with the digest already known (a table sent to many units is digested once).
  void LoadResString(const std::string& content, const std::string& md5);
  void LoadResShared(std::shared_ptr<const std::string> content, const std::string& md5);
  // The same for the file named by ResFile; EFileError when it cannot be read.
  void LoadResFile();

  // Performs the step of the current state; true when it succeeded.
  bool DownloadProcess();
  void Stop() { CancelDownload(); }
  void CancelDownload();

  int TotalStep() const;
  int CurrStep() const;
  int TransPercent() const;
  bool Finished() const { return State == rdsDone; }

private:
  uint32_t ReadPackData();
  // Ends the run with `message`, or, when the step's result `r` allows another
  // attempt, cancels (`cancel`) and goes back to the request; false but for an
  // end step whose table the device turns out to hold (then done).
  bool Failed(TResDownloaderError code, uint8_t r, bool cancel, std::string message);
  // True when the device reports that it holds this very content under ResID.
  bool HoldsTable();
  void Fail(TResDownloaderError code, std::string message);
};

class TResDownloadThread : public TEngineThread {
public:
  TResDownloadThread() { Reset(); }
  ~TResDownloadThread() override { Join(); }
  TResDownloader* Downloader() const { return FDownloader.get(); }
  // Tells the thread to stop and waits for it up to 5000 ms. A download stopped
  // between its request and its end is cancelled by the worker itself on its
  // way out, so the cancel never runs beside the worker's own exchange.
  void Stop() override;
  void RequestStop() override;
  // A fresh downloader in place of the old one (only while the thread is not running).
  void Reset();

protected:
  void Execute() override;
  void WorkerFailed(const std::string& what) override;

private:
  std::unique_ptr<TResDownloader> FDownloader;
};

using TResDownloadManager = TEngineManager<TResDownloadThread>;

// The last path component of a file name, as announced to the device.
std::string ResFileName(const std::string& path);
