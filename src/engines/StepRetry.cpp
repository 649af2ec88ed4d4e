/*
 * Decides whether a failed download step may start over, and counts attempts with pauses between
 * them. Also formats the current attempt for the window.
 */
#include "engines/StepRetry.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engines/EngineText.h"
#include "net/FileTransceiver.h"

bool TStepRetry::MayRetry(uint8_t r) const {
  if (Stopping.load() || Attempt.load() >= Attempts) return false;
  // A send failure (255) is retried only without an error reply; a lost reply (254) always is. Any
  // other device code ends the run.
  return (r == 255 && !TFileTransceiver::ErrorReplied()) || r == 254;
}

void TStepRetry::Next() {
  ++Attempt;
  PauseUnlessStopping(PauseMs, Stopping);
}

void PauseUnlessStopping(int ms, const std::atomic<bool>& stopping) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 1, 10)));
}

std::string RetryBrief(int attempt, int attempts) {
  if (attempt <= 1) return {};
  std::string s = EngineText("DM_TIP_Retry", "retry %d/%d");
  // Fills the first two %d in order. A translated text with fewer placeholders keeps the rest as
  // it is.
  for (int v : {attempt, attempts}) {
    size_t at = s.find("%d");
    if (at == std::string::npos) break;
    s.replace(at, 2, std::to_string(v));
  }
  return s;
}
