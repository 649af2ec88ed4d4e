/*
 * Hands out command IDs under a lock, continuing from a seed and wrapping past 60000 to 1.
 */
#include "net/CmdID.h"

#include <random>

TCmdIDCounter::TCmdIDCounter() {
  std::random_device rd;
  GCmdID = static_cast<int>(std::uniform_int_distribution<int>(0, 59999)(rd));
}

int TCmdIDCounter::GetNextCmdID() {
  std::lock_guard<std::mutex> l(CmdIDLock);
  if (++GCmdID > 60000) GCmdID = 1;
  return GCmdID;
}
