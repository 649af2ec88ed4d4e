#pragma once
// The semaphore a sender waits on for the answer to its command. Answers come
// within microseconds as a rule, so a waiter spins briefly before it sleeps;
// unlike std::counting_semaphore, a release makes a system call only when a
// waiter really sleeps, which saves one per exchange.
#include <semaphore.h>

#include <chrono>

class TWaitSemaphore {
public:
  TWaitSemaphore();
  ~TWaitSemaphore();
  TWaitSemaphore(const TWaitSemaphore&) = delete;
  TWaitSemaphore& operator=(const TWaitSemaphore&) = delete;

  void release();
  bool try_acquire_until(std::chrono::steady_clock::time_point deadline);
  template <class Rep, class Period>
  bool try_acquire_for(const std::chrono::duration<Rep, Period>& timeout) {
    return try_acquire_until(std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout));
  }

private:
  sem_t FSem;
};
