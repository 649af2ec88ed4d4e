#include "net/CommLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "model/CodePage.h"
#include "net/Bytes.h"

static constexpr auto kFlushEvery = std::chrono::milliseconds(100);

TCommLog::~TCommLog() { StopLog(); }

void TCommLog::AppendTimeStamp(std::string& out) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The local time is worked out once a second per thread: busy transfers log
  // thousands of lines a second.
  thread_local std::time_t lastSecond = -1;
  thread_local char hms[12];
  if (t != lastSecond) {
    std::tm tm{};
    localtime_r(&t, &tm);
    std::snprintf(hms, sizeof hms, "%02d:%02d:%02d:", tm.tm_hour, tm.tm_min, tm.tm_sec);
    lastSecond = t;
  }
  const char msDigits[3] = {static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                            static_cast<char>('0' + ms % 10)};
  out.append(hms, 9).append(msDigits, 3);
}

bool TCommLog::StartLog(const std::string& fileName) {
  std::lock_guard<std::mutex> ss(FStartStop);
  StopLocked();
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) return false;
  {
    std::lock_guard<std::mutex> io(FIoLock);
    FFile = f;
    FWriteError = 0;
  }
  {
    std::lock_guard<std::mutex> l(FLock);
    FBuffer.clear();
    FStopFlusher = false;
    FEnabled = true;
  }
  FFlusher = std::thread([this] { FlusherLoop(); });
  return true;
}

void TCommLog::StopLog() {
  std::lock_guard<std::mutex> ss(FStartStop);
  StopLocked();
}

void TCommLog::StopLocked() {
  {
    std::lock_guard<std::mutex> l(FLock);
    FEnabled = false;
    FStopFlusher = true;
  }
  FWake.notify_all();
  if (FFlusher.joinable()) FFlusher.join();
  Flush();
  {
    std::lock_guard<std::mutex> l(FLock);
    FBuffer = std::string();  // a stopped log holds no memory
  }
  std::lock_guard<std::mutex> io(FIoLock);
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
  }
  FSpare = std::string();
}

// The file is in the system ANSI code page; frame dumps and addresses are plain ASCII.
static void AppendAnsi(std::string& line, std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    line += text;
  else
    line += UTF8ToAnsi(std::string(text));
}

void TCommLog::WriteLog(const std::string& message) {
  if (!Enabled()) return;
  // The stamp and the line are built before the lock is taken.
  std::string line;
  line.reserve(kStampLen + 4 + message.size());
  AppendTimeStamp(line);
  line += "  ";
  AppendAnsi(line, message);
  line += "\r\n";
  Append(line);
}

void TCommLog::WriteLogHex(std::string_view message, const std::string& bytes) {
  if (!Enabled()) return;
  std::string line;
  line.reserve(kStampLen + 4 + message.size() + 2 * bytes.size());
  AppendTimeStamp(line);
  line += "  ";
  AppendAnsi(line, message);
  AppendHexUpper(line, bytes);
  line += "\r\n";
  Append(line);
}

void TCommLog::Append(const std::string& line) {
  std::lock_guard<std::mutex> l(FLock);
  if (!FEnabled) return;
  FBuffer += line;
}

void TCommLog::Flush() {
  // Holding FIoLock while taking the buffer keeps chunks in the order they were taken.
  std::lock_guard<std::mutex> io(FIoLock);
  // The buffer is traded for the spare, which keeps the size the last chunk
  // needed: the writers' appends then rarely grow it, and never copy megabytes
  // while they hold the lock.
  std::string chunk;
  {
    std::lock_guard<std::mutex> l(FLock);
    chunk.swap(FBuffer);
    FBuffer.swap(FSpare);
  }
  if (FFile && !chunk.empty()) {
    // A full disk loses these lines, never the transfer that wrote them; the
    // first error is kept for whoever reports on the run.
    errno = 0;
    if (std::fwrite(chunk.data(), 1, chunk.size(), FFile) != chunk.size() || std::fflush(FFile) != 0) {
      int expected = 0;
      FWriteError.compare_exchange_strong(expected, errno ? errno : EIO);
      std::clearerr(FFile);
    }
  }
  chunk.clear();
  FSpare.swap(chunk);
}

void TCommLog::FlusherLoop() {
  std::unique_lock<std::mutex> l(FLock);
  while (!FStopFlusher) {
    FWake.wait_for(l, kFlushEvery, [this] { return FStopFlusher; });
    l.unlock();
    Flush();
    l.lock();
  }
}
