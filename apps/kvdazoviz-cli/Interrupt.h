#pragma once
// Ctrl-C during a device run: the first one asks the run to stop cleanly (the
// engines finish the exchange under way and cancel downloads in progress); a
// second one ends the program at once, as usual. The guard restores the
// previous handling when the run is over.
#include <atomic>
#include <csignal>

class TInterruptGuard {
public:
  TInterruptGuard() {
    Flag() = false;
    FOld = std::signal(SIGINT, &TInterruptGuard::OnSignal);
  }
  ~TInterruptGuard() { std::signal(SIGINT, FOld == SIG_ERR ? SIG_DFL : FOld); }
  TInterruptGuard(const TInterruptGuard&) = delete;
  TInterruptGuard& operator=(const TInterruptGuard&) = delete;

  static bool Interrupted() { return Flag().load(); }

private:
  static std::atomic<bool>& Flag() {
    static std::atomic<bool> flag{false};
    return flag;
  }
  static void OnSignal(int) {
    Flag() = true;
    std::signal(SIGINT, SIG_DFL);
  }
  void (*FOld)(int) = SIG_DFL;
};
