#include "engines/EngineThread.h"

TEngineThread::~TEngineThread() { Join(); }

void TEngineThread::Join() {
  RequestStop();
  if (FThread.joinable()) FThread.join();
}

void TEngineThread::Start() {
  if (FStarted) return;
  FStarted = true;
  FRunning = true;
  FThread = std::thread([this] {
    Execute();
    FRunning = false;
  });
}

bool TEngineThread::WaitEnded(int timeoutMs) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (FRunning.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

