// Threads started, joined and counted: a start the system refuses leaves
// fewer threads and no crash, a body's failure comes back to the caller,
// and the processors counted follow the affinity and the CPU quota.
#include "foundation/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "support/thread_starts.h"

namespace zendri {
namespace {

TEST(WorkerThreadsTest, StartsWhatTheSystemGivesAndRunsEachOnce) {
  struct Case {
    int32_t asked;
    int allowed;
    int32_t started;
  };
  // Asking for 3 threads with 2 allowed starts 2, and with none allowed starts 0; Start reports
  // the shortfall through its return value alone.
  for (const Case& c :
       {Case{3, 5, 3}, Case{3, 2, 2}, Case{3, 0, 0}, Case{0, 5, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.asked << " of " << c.allowed);
    std::atomic<int> ran{0};
    WorkerThreads threads(testing::RationedThreadStart(c.allowed));
    EXPECT_EQ(threads.Start(c.asked, [&] { ++ran; }), c.started);
    // Join has to come before ran is read, since only then have the bodies that started finished
    // counting.
    threads.Join();
    EXPECT_EQ(ran, c.started);
  }
}

TEST(WorkerThreadsTest, JoinThrowsTheFirstFailureOfABody) {
  WorkerThreads threads;
  std::atomic<int> calls{0};
  ASSERT_EQ(threads.Start(3,
                          [&] {
                            // Each of the three bodies takes its own number from the atomic
                            // counter, so exactly one sees 2 and throws, whichever thread that is.
                            if (++calls == 2) throw std::runtime_error("two");
                          }),
            3);
  try {
    threads.Join();
    ADD_FAILURE() << "the failure was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "two");
  }
  // Once thrown, it is not thrown again.
  EXPECT_NO_THROW(threads.Join());
}

TEST(WorkerThreadsTest, LeavingWithoutJoinWakesAndJoinsTheThreads) {
  std::atomic<bool> stop{false};
  std::atomic<int> ended{0};
  try {
    // The second argument is the wake call for a destructor that runs with threads still going.
    // Here unwinding runs it: it sets stop, which ends the loops, and then joins. The flags are
    // declared outside the try block so that they outlive the threads using them.
    WorkerThreads threads(StartThread, [&] { stop = true; });
    threads.Start(2, [&] {
      while (!stop) std::this_thread::yield();
      ++ended;
    });
    throw std::runtime_error("the caller failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ended, 2);
}

TEST(ProcessorsTest, OfCpuMaxText) {
  struct Case {
    std::string_view text;
    std::optional<int32_t> processors;
  };
  // A valid text is two whole numbers, quota then period, and the result is rounded up: 150000 /
  // 100000 gives 2, and 1 / 100000 gives 1. A missing or extra field, a negative quota or a zero
  // period gives no value.
  for (const Case& c : {
           Case{"max 100000\n", std::nullopt},
           Case{"200000 100000\n", 2},
           Case{"150000 100000", 2},
           Case{"50000 100000\n", 1},
           Case{"100000 100000", 1},
           Case{"1 100000", 1},
           Case{"400000 50000", 8},
           Case{"-1 100000", std::nullopt},
           Case{"100000 0", std::nullopt},
           Case{"", std::nullopt},
           Case{"200000", std::nullopt},
           Case{"abc 100000", std::nullopt},
           Case{"200000 100000 7", std::nullopt},
           Case{"2e5 100000", std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProcessorsOfCpuMax(c.text), c.processors);
  }
}

TEST(ProcessorsTest, OfQuota) {
  EXPECT_EQ(ProcessorsOfQuota(-1, 100000), std::nullopt);  // v1: no limit
  EXPECT_EQ(ProcessorsOfQuota(250000, 100000), 3);
  // The quotient here is 2^62, far beyond int32_t, so the result stops at INT32_MAX instead of
  // wrapping.
  EXPECT_EQ(ProcessorsOfQuota(int64_t{1} << 62, 1), INT32_MAX);
}

TEST(ProcessorsTest, UsableFollowsTheAffinity) {
  const int32_t all = UsableProcessors();
  EXPECT_GE(all, 1);
  int32_t bound = 0;
  // When the thread could not be bound to one processor there is nothing to compare, so the check
  // is passed over.
  if (testing::RunOnOneProcessor([&] { bound = UsableProcessors(); })) {
    EXPECT_EQ(bound, 1);
  }
}

}  // namespace
}  // namespace zendri
