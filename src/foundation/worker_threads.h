// Threads for work spread over the processor: how many the process may use,
// and a group of threads that is always joined before it goes, that carries
// on with fewer when the system gives no more (a process limit, as in many
// containers), and that never lets an exception end the program.
#ifndef ZENDRI_FOUNDATION_WORKER_THREADS_H_
#define ZENDRI_FOUNDATION_WORKER_THREADS_H_

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/mutex.h"
#include "foundation/thread_annotations.h"

namespace zendri {

// Starts a thread running `body`; throws std::system_error when the system
// has no thread to give. Tests pass one that fails on purpose.
using ThreadStart = std::function<std::thread(std::function<void()> body)>;
std::thread StartThread(std::function<void()> body);

// Threads that all run one body. The object joins them before it goes, so
// they never outlive what the body uses; whoever owns what they wait on
// passes `wake`, which the destructor calls first so that they end (set a
// stop flag and signal).
class WorkerThreads {
 public:
  explicit WorkerThreads(ThreadStart start = StartThread,
                         std::function<void()> wake = nullptr);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts up to `count` threads running `body` and returns how many
  // started: fewer, down to none, when the system gives no more. An
  // exception that leaves `body` is kept; Join throws the first again.
  int32_t Start(int32_t count, const std::function<void()>& body)
      EXCLUDES(mutex_);
  // Waits for every thread started, then throws the first exception a body
  // let out, if any.
  void Join() EXCLUDES(mutex_);

 private:
  ThreadStart start_;
  std::function<void()> wake_;
  std::vector<std::thread> threads_;
  Mutex mutex_;
  std::exception_ptr failure_ GUARDED_BY(mutex_);
};

// How many processors this process may keep busy at once: those its CPU
// affinity allows, fewer when a container's CPU quota (cgroup v2 cpu.max,
// v1 cpu.cfs_quota_us) gives it less time than that, rounded up; at least 1.
int32_t UsableProcessors();

// The processors a quota of `quota` microseconds per `period` is worth,
// rounded up (150000 per 100000: 2); nothing for no quota (quota or period
// not above 0).
std::optional<int32_t> ProcessorsOfQuota(int64_t quota, int64_t period);

// The processors the text of a cgroup v2 cpu.max file allows ("200000
// 100000", or "max 100000" for no limit); nothing for no limit or text
// that is not of that form.
std::optional<int32_t> ProcessorsOfCpuMax(std::string_view text);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_WORKER_THREADS_H_
