// Threads for tests of code that starts its own: a start that gives only so
// many, as a system under a process limit does, and a thread bound to one
// processor, as under `taskset -c 0`.
#ifndef ZENDRI_TESTS_SUPPORT_THREAD_STARTS_H_
#define ZENDRI_TESTS_SUPPORT_THREAD_STARTS_H_

#include <functional>

#include "foundation/worker_threads.h"

namespace zendri::testing {

// Starts threads until `allowed` have been started, then throws the
// std::system_error of a system out of threads.
ThreadStart RationedThreadStart(int allowed);

// Runs `body` on a thread of its own bound to one processor (Linux), and
// returns once it is done; false, `body` not run, where threads cannot be
// bound.
bool RunOnOneProcessor(const std::function<void()>& body);

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_THREAD_STARTS_H_
