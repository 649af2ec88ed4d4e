#pragma once
// The program-wide command-ID counter: seeded at random in 0..59999, IDs in 1..60000.
#include <mutex>

class TCmdIDCounter {
public:
  TCmdIDCounter();
  explicit TCmdIDCounter(int seed) : GCmdID(seed) {}
  int GetNextCmdID();
  void LockCmdID() { CmdIDLock.lock(); }
  void UnLockCmdID() { CmdIDLock.unlock(); }

private:
  int GCmdID = 0;
  std::mutex CmdIDLock;
};
