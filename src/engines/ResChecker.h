#pragma once
// Checking what a device holds under a resource ID: one query per device, on a
// worker thread of its own, and the program-wide list of the checks of a run.
// The caller compares ResMD5 with RefMD5: equal means the device holds exactly
// the content the project would send now.
#include <atomic>
#include <cstdint>
#include <string>

#include "engines/EngineThread.h"

class TFileTransceiver;

enum TResCheckState : uint8_t { rcsNone, rcsDone, rcsError };

class TResChecker {
public:
  std::atomic<TResCheckState> State{rcsNone};
  uint16_t ResID = 0;
  std::string IP;
  TFileTransceiver* Transceiver = nullptr;  // not owned
  std::string RefID;
  std::string ErrorStr;
  uint8_t ResultCode = 0;    // the query's result (0, 254, 255 or the device's code)
  std::string RefMD5;        // 16 raw bytes the caller expects
  std::string ResMD5;        // 16 raw bytes the device reported
  double DownloadTime = 0;   // the device's receive time (TDateTime)

  // In rcsNone: one query; true when the device answered with its digest.
  bool DoCheck();
  // True once done with the device's digest equal to RefMD5.
  bool Synchronized() const { return State == rcsDone && ResMD5 == RefMD5; }
};

class TResCheckThread : public TEngineThread {
public:
  TResCheckThread() { Reset(); }
  ~TResCheckThread() override { Join(); }
  TResChecker* Checker() const { return FChecker.get(); }
  // Tells the thread to stop and waits for it up to 5000 ms.
  void Stop() override;
  void Reset();

protected:
  void Execute() override;
  void WorkerFailed(const std::string& what) override;

private:
  std::unique_ptr<TResChecker> FChecker;
};

using TResCheckManager = TEngineManager<TResCheckThread>;
