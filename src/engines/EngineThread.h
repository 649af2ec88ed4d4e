#pragma once
// The worker thread shared by the download, check and firmware engines, and the
// manager that holds the workers of one run. A worker is created suspended,
// started by its manager, and runs its engine until the engine is done or it is
// told to stop. The UI thread (or the CLI) owns the managers; workers never
// touch them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TEngineThread {
public:
  TEngineThread() = default;
  virtual ~TEngineThread();  // asks the thread to stop and joins it (see Join)
  TEngineThread(const TEngineThread&) = delete;
  TEngineThread& operator=(const TEngineThread&) = delete;

  // Starts the suspended thread; a second call does nothing.
  void Start();
  // True while the thread's body runs (set from Start on, so no tick sees a
  // started worker as ended before it began).
  bool IsRunning() const { return FRunning.load(); }
  bool Started() const { return FStarted; }
  bool StopRequested() const { return FStop.load(); }
  // Tells the thread to stop after the step in progress; does not wait.
  virtual void RequestStop() { FStop = true; }
  // Polls until the thread has ended or `timeoutMs` have passed; true when it ended.
  bool WaitEnded(int timeoutMs) const;
  // RequestStop, wait up to 5000 ms, then whatever the engine must tell the device.
  virtual void Stop() = 0;

  static constexpr int kStopWaitMs = 5000;
  // How long Stop waits for the worker (tests shorten it).
  int StopWaitMs = kStopWaitMs;

protected:
  virtual void Execute() = 0;
  // An error escaped Execute: the engine records it as the unit's failure
  // message, so the run shows it instead of the program ending.
  virtual void WorkerFailed(const std::string& what) = 0;
  // True for the first Stop only: a worker stopped twice (by its window, then
  // by the manager's StopAll) tells its device once.
  bool FirstStop() { return !FStopHandled.exchange(true); }
  // Tells the thread to stop and joins it. Every derived destructor calls this
  // first, so the thread never outlives the engine it drives.
  void Join();

private:
  void ReportFailure(const char* what) noexcept;
  std::thread FThread;
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FStop{false};
  std::atomic<bool> FStopHandled{false};
  bool FStarted = false;
};

// The workers of one run, owned, in creation order. A worker that outlasts
// its stop wait is not joined on the caller's thread: it is kept aside
// ("retired") and freed once it has ended, so a window never waits on a
// device that does not answer.
template <class TThread>
class TEngineManager {
public:
  ~TEngineManager() {
    StopAll();
    WaitRetired();
  }

  // A suspended worker, appended.
  TThread* CreateNew() {
    FList.push_back(std::make_unique<TThread>());
    return FList.back().get();
  }
  void StartAll() {
    for (auto& t : FList) t->Start();
  }
  // Stops every worker and empties the list. All are told at once, then each is
  // waited for and finished in list order, so one slow device does not hold up
  // the stop requests of the others.
  void StopAll() {
    for (auto& t : FList) t->RequestStop();
    for (auto& t : FList) t->Stop();
    for (auto& t : FList)
      if (t->IsRunning()) FRetired.push_back(std::move(t));
    FList.clear();
    Reap();
  }
  // Frees the workers of an ended run (a worker still running is stopped first).
  void Clear() { StopAll(); }
  // Takes one worker out of the list and frees it (stopping it first).
  void Remove(TThread* t) {
    auto it = std::find_if(FList.begin(), FList.end(), [&](auto& p) { return p.get() == t; });
    if (it == FList.end()) return;
    (*it)->Stop();
    if ((*it)->IsRunning()) FRetired.push_back(std::move(*it));
    FList.erase(it);
    Reap();
  }
  // Frees the retired workers that have ended by now; never waits.
  void Reap() {
    std::erase_if(FRetired, [](auto& t) { return !t->IsRunning(); });
  }
  // Waits for every retired worker (before what they use goes away).
  void WaitRetired() { FRetired.clear(); }
  size_t RetiredCount() const { return FRetired.size(); }
  size_t Count() const { return FList.size(); }
  TThread* Items(size_t i) const { return FList[i].get(); }
  bool AnyRunning() const {
    return std::any_of(FList.begin(), FList.end(), [](auto& t) { return t->IsRunning(); });
  }

private:
  std::vector<std::unique_ptr<TThread>> FList;
  std::vector<std::unique_ptr<TThread>> FRetired;  // told to stop, still running
};
