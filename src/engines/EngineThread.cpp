#include "engines/EngineThread.h"

#include <exception>

#include "engines/EngineText.h"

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
    // The barrier: nothing a worker raises may end the program.
    try {
      Execute();
    } catch (const std::exception& e) {
      ReportFailure(e.what());
    } catch (...) {
      ReportFailure("unknown error");
    }
    FRunning = false;
  });
}

void TEngineThread::ReportFailure(const char* what) noexcept {
  try {
    WorkerFailed(EngineText("DM_ERR_WorkerFailed", "Unexpected error:") + " " + what);
  } catch (...) {
    // out of memory while reporting: the engine keeps its last state
  }
}

bool TEngineThread::WaitEnded(int timeoutMs) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (FRunning.load()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

