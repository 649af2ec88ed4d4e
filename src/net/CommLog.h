#pragma once
// The communication log: one line per event, "HH:MM:SS:mmm", two blanks, the
// message, CR LF, in the system ANSI code page. Lines are appended to a memory buffer under a short lock and
// written by a flusher thread at least every 200 ms and on StopLog, so logging
// never waits for the disk inside a transfer. Lines never interleave.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class TCommLog {
public:
  TCommLog() = default;
  ~TCommLog();
  TCommLog(const TCommLog&) = delete;
  TCommLog& operator=(const TCommLog&) = delete;

  // Creates (empties) the file and turns the log on. A log already open is
  // stopped first, so the new file starts clean. False when the file cannot be created.
  bool StartLog(const std::string& fileName);
  void StopLog();
  void WriteLog(const std::string& message);
  // The message followed by the bytes in upper-case hex, built in one go.
  void WriteLogHex(std::string_view message, const std::string& bytes);
  bool Enabled() const { return FEnabled.load(std::memory_order_relaxed); }
  // Writes what is buffered now (tests and shutdown).
  void Flush();
  // The error number of the first write that failed since StartLog (a full
  // disk), or 0; the lines of a failed write are lost, the log goes on.
  int WriteError() const { return FWriteError.load(); }

  // Appends the time-of-day stamp of a line, e.g. "09:05:03:042".
  static void AppendTimeStamp(std::string& out);

private:
  static constexpr size_t kStampLen = 12;
  void FlusherLoop();
  void StopLocked();
  void Append(const std::string& line);

  std::atomic<bool> FEnabled{false};
  std::atomic<int> FWriteError{0};
  std::mutex FLock;  // FBuffer, FStopFlusher
  std::string FBuffer;
  bool FStopFlusher = false;
  std::condition_variable FWake;
  std::mutex FIoLock;  // FFile, FSpare and the order of chunks on disk
  std::string FSpare;
  FILE* FFile = nullptr;
  std::thread FFlusher;
  std::mutex FStartStop;  // serialises StartLog/StopLog
};
