#pragma once
// Waiting on a condition with a bound, in place of sleeping a fixed time and
// hoping the other thread was quick enough: true as soon as `pred` holds, false
// once `timeoutMs` have passed without it.
#include <chrono>
#include <thread>

template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= until) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
