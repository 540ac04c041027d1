/*
 * Stands in for a system short of threads, with a counter kept inside the returned callable, and
 * for a one-processor machine, with a temporary thread's affinity.
 */
#include "support/thread_starts.h"

#include <system_error>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace zendri::testing {

ThreadStart RationedThreadStart(int allowed) {
  return [allowed, started = 0](std::function<void()> body) mutable {
    if (started >= allowed) {
      throw std::system_error(
          std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    // With `allowed` 2, the third call throws and its `body` never runs.
    ++started;
    return std::thread(std::move(body));
  };
}

bool RunOnOneProcessor(const std::function<void()>& body) {
#ifdef __linux__
  bool bound = false;
  // The mask is narrowed on a thread made for this, so the caller keeps its own processors, while
  // threads that `body` starts inherit the single one.
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
    if (first == CPU_SETSIZE) return;
    CPU_ZERO(&set);
    CPU_SET(first, &set);
    if (sched_setaffinity(0, sizeof(set), &set) != 0) return;
    bound = true;
    body();
  }).join();
  return bound;
#else
  (void)body;
  return false;
#endif
}

}  // namespace zendri::testing
