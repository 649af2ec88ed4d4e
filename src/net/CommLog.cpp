#include "net/CommLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "model/CodePage.h"

static constexpr auto kFlushEvery = std::chrono::milliseconds(100);

TCommLog::~TCommLog() { StopLog(); }

std::string TCommLog::TimeStamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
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
  std::lock_guard<std::mutex> io(FIoLock);
  if (FFile) {
    std::fclose(FFile);
    FFile = nullptr;
  }
}

void TCommLog::WriteLog(const std::string& message) {
  if (!Enabled()) return;
  // The stamp and the line are built before the lock is taken.
  std::string line = TimeStamp();
  line += "  ";
  // The file is in the system ANSI code page; frame dumps and addresses are plain ASCII.
  bool ascii = std::all_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  line += ascii ? message : UTF8ToAnsi(message);
  line += "\r\n";
  std::lock_guard<std::mutex> l(FLock);
  if (!FEnabled) return;
  FBuffer += line;
}

void TCommLog::Flush() {
  // Holding FIoLock while taking the buffer keeps chunks in the order they were taken.
  std::lock_guard<std::mutex> io(FIoLock);
  std::string chunk;
  {
    std::lock_guard<std::mutex> l(FLock);
    chunk.swap(FBuffer);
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
