#pragma once
// Restarting a failed download from its request. A step that failed because
// something was lost on the way (no ack, no return, an unreadable return) may
// be tried again: the engine cancels the device's download and asks again from
// the request, up to a number of attempts. A device's own refusal code, or its
// error reply, ends the run at once.
#include <atomic>
#include <cstdint>
#include <string>

struct TStepRetry {
  int Attempts = 1;             // 1: a failed step ends the run
  std::atomic<int> Attempt{1};  // the attempt under way, from 1; read by the window
  int PauseMs = 1000;           // between a cancel and the next request (a restarting unit comes back)
  std::atomic<bool> Stopping{false};  // set by the worker's stop: no further attempt, pauses end at once

  // True when the failure of a step with result `r` may be tried again now.
  bool MayRetry(uint8_t r) const;
  // Counts the next attempt and pauses (ended early by Stopping).
  void Next();
};

// Pauses `ms`, in short slices, ending early once `stopping` is set.
void PauseUnlessStopping(int ms, const std::atomic<bool>& stopping);

// "retry 2/3" while a later attempt runs; empty during the first.
std::string RetryBrief(int attempt, int attempts);
