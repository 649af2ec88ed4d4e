#include "net/WaitSemaphore.h"

#include <cerrno>
#include <ctime>
#include <thread>

TWaitSemaphore::TWaitSemaphore() { sem_init(&FSem, 0, 0); }

TWaitSemaphore::~TWaitSemaphore() { sem_destroy(&FSem); }

void TWaitSemaphore::release() { sem_post(&FSem); }

bool TWaitSemaphore::try_acquire_until(std::chrono::steady_clock::time_point deadline) {
  // Short spin first, giving the processor away in between: on a machine with
  // fewer cores than busy threads the answer's own thread needs it.
  for (int i = 0; i < 16; ++i) {
    if (sem_trywait(&FSem) == 0) return true;
    if (i >= 12) std::this_thread::yield();
  }
  const auto since = deadline.time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  for (;;) {
    if (sem_clockwait(&FSem, CLOCK_MONOTONIC, &ts) == 0) return true;
    if (errno != EINTR) return false;  // ETIMEDOUT
  }
}
