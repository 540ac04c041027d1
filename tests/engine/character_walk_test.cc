// The walk over the selected characters on several threads: every
// character delivered in list order whatever the threads, a failure in the
// work reported rather than lost, threads the system will not give replaced
// by those it gives, and nothing left running when the walk is left.
#include "engine/character_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/real_disk_file_system.h"
#include "support/recording_observer.h"
#include "support/thread_starts.h"

namespace zendri {
namespace {

// May be used from several threads; the walk's work below never touches it.
class SharedFileSystem : public testing::RealDiskFileSystem {
 public:
  bool ThreadSafe() const override { return true; }
};

// What one folder's characters share in these tests: nothing but a name.
struct TestFolder {
  explicit TestFolder(FileSystem& /*fs*/) {}
};

// Five folders, their characters not side by side in the list, one
// character not selected.
std::vector<CharacterEntry> Entries() {
  std::vector<CharacterEntry> entries;
  const char* const folders[] = {"a", "b", "a", "c", "d", "b", "e", "c", "a"};
  int n = 0;
  for (const char* folder : folders) {
    const std::string name = "c" + std::to_string(n++);
    entries.push_back(CharacterEntry{
        name, "/chars/" + std::string(folder) + "/" + name + ".def",
        /*selected=*/true});
  }
  entries[4].selected = false;
  return entries;
}

std::vector<std::string> DefPaths(const std::vector<CharacterOutcome>& list) {
  std::vector<std::string> paths;
  for (const CharacterOutcome& outcome : list)
    paths.push_back(outcome.def_path);
  return paths;
}

std::vector<std::string> SelectedPaths(
    const std::vector<CharacterEntry>& entries) {
  std::vector<std::string> paths;
  for (const CharacterEntry& entry : entries) {
    if (entry.selected) paths.push_back(entry.def_path);
  }
  return paths;
}

class CharacterWalkTest : public ::testing::Test {
 protected:
  // Walks `entries_` on `threads` threads started by `start`; `work` runs
  // before each character's work gives its path.
  void Walk(
      int32_t threads, const ThreadStart& start = StartThread,
      const std::function<void(const CharacterEntry&)>& work = nullptr,
      const std::function<void(const CharacterEntry&)>& deliver = nullptr) {
    WalkSelectedOnThreads<std::string, TestFolder>(
        fs_, entries_, observer_, result_, threads, WalkPace::kProcessor,
        [&](const CharacterEntry& entry, TestFolder&) {
          ++working_;
          {
            const std::lock_guard<std::mutex> lock(mutex_);
            workers_.insert(std::this_thread::get_id());
          }
          if (work) work(entry);
          --working_;
          return entry.def_path;
        },
        [&](CharacterEntry& entry, std::string& path) {
          if (deliver) deliver(entry);
          return CharacterOutcome{path, OutcomeKind::kPatched, ""};
        },
        start);
  }

  SharedFileSystem fs_;
  std::vector<CharacterEntry> entries_ = Entries();
  testing::RecordingObserver observer_;
  BatchResult result_;
  std::mutex mutex_;
  std::set<std::thread::id> workers_;
  std::atomic<int> working_{0};
};

const std::vector<std::string> kSelectedInListOrder = {
    "/chars/a/c0.def", "/chars/b/c1.def", "/chars/a/c2.def", "/chars/c/c3.def",
    "/chars/b/c5.def", "/chars/e/c6.def", "/chars/c/c7.def", "/chars/a/c8.def"};

TEST_F(CharacterWalkTest, ThreadsTheSystemWillNotGiveLeaveTheWalkComplete) {
  struct Case {
    int32_t threads;
    int allowed;  // threads the system gives
  };
  for (const Case& c :
       {Case{4, 4}, Case{4, 2}, Case{4, 1}, Case{4, 0}, Case{1, 0}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.threads << " threads asked, " << c.allowed << " given");
    entries_ = Entries();
    result_ = BatchResult();
    observer_ = testing::RecordingObserver();
    workers_.clear();
    Walk(c.threads, testing::RationedThreadStart(c.allowed));
    EXPECT_EQ(DefPaths(result_.outcomes), kSelectedInListOrder);
    EXPECT_EQ(DefPaths(observer_.outcomes), kSelectedInListOrder);
    EXPECT_TRUE(SelectedPaths(entries_).empty());
    EXPECT_FALSE(result_.stopped);
    if (c.threads == 1 || c.allowed == 0) {
      EXPECT_EQ(workers_, std::set{std::this_thread::get_id()});
    } else {
      EXPECT_LE(workers_.size(), static_cast<size_t>(c.allowed));
      EXPECT_FALSE(workers_.contains(std::this_thread::get_id()));
    }
  }
}

TEST_F(CharacterWalkTest, AFailureInTheWorkReachesTheCaller) {
  for (const int32_t threads : {1, 3}) {
    SCOPED_TRACE(threads);
    entries_ = Entries();
    result_ = BatchResult();
    try {
      Walk(threads, StartThread, [](const CharacterEntry& entry) {
        if (entry.shown_name == "c5") throw std::runtime_error("c5 broke");
      });
      ADD_FAILURE() << "the walk hid the failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "c5 broke");
    }
    EXPECT_EQ(working_, 1) << "the failed character's work was left";
    working_ = 0;
    // What was finished is delivered, in list order; the failed character
    // is not, and stays selected.
    const std::vector<std::string> delivered = DefPaths(result_.outcomes);
    EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end(),
                               [](const std::string& a, const std::string& b) {
                                 return a.substr(a.rfind('c')) <
                                        b.substr(b.rfind('c'));
                               }));
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), "/chars/b/c5.def"),
              0);
    EXPECT_EQ(delivered.size() + SelectedPaths(entries_).size(), 8u);
    EXPECT_TRUE(entries_[5].selected);
  }
}

TEST_F(CharacterWalkTest, AFailureOnTheCallingThreadEndsTheWorkersFirst) {
  try {
    Walk(
        3, StartThread,
        [](const CharacterEntry&) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        [](const CharacterEntry& entry) {
          if (entry.shown_name == "c1") throw std::runtime_error("shown");
        });
    ADD_FAILURE() << "the walk hid the failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "shown");
  }
  // Every worker has ended: none is still at a character's work.
  EXPECT_EQ(working_, 0);
  EXPECT_EQ(DefPaths(result_.outcomes),
            std::vector<std::string>{kSelectedInListOrder[0]});
}

// Asks to stop once the first character is done, and lets the work of
// every other character go on only once the walk has gone on past that:
// the folders in hand when the stop is seen are known.
class StopAfterFirst : public testing::RecordingObserver {
 public:
  bool StopRequested() override {
    if (outcomes.empty()) return false;
    asked_ = true;
    return true;
  }
  void Yield() override {
    if (asked_) {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
      opened_.notify_all();
    }
  }
  void WaitForTheStop() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  bool asked_ = false;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST_F(CharacterWalkTest, StopFinishesTheFoldersBegunAndBeginsNoOther) {
  for (const int32_t threads : {1, 2}) {
    SCOPED_TRACE(threads);
    entries_ = Entries();
    result_ = BatchResult();
    StopAfterFirst observer;
    WalkSelectedOnThreads<std::string, TestFolder>(
        fs_, entries_, observer, result_, threads, WalkPace::kProcessor,
        [&](const CharacterEntry& entry, TestFolder&) {
          if (entry.shown_name != "c0") observer.WaitForTheStop();
          return entry.def_path;
        },
        [](CharacterEntry&, std::string& path) {
          return CharacterOutcome{path, OutcomeKind::kPatched, ""};
        });
    EXPECT_TRUE(result_.stopped);
    const std::vector<std::string> delivered = DefPaths(result_.outcomes);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.front(), "/chars/a/c0.def");
    if (threads == 1) {
      EXPECT_EQ(delivered.size(), 1u);
      continue;
    }
    // Folder a, begun first, is finished; c and e are never begun (b is
    // when the second thread took it before the stop).
    EXPECT_FALSE(entries_[2].selected);
    EXPECT_FALSE(entries_[8].selected);
    EXPECT_TRUE(entries_[3].selected);
    EXPECT_TRUE(entries_[6].selected);
    EXPECT_TRUE(entries_[7].selected);
    EXPECT_EQ(entries_[1].selected, entries_[5].selected);
  }
}

TEST(WalkThreadsTest, FollowTheProcessorsTheProcessMayUse) {
  SharedFileSystem shared;
  testing::RealDiskFileSystem unshared;
  EXPECT_EQ(WalkThreads(unshared, 0, WalkPace::kProcessor), 1);
  EXPECT_EQ(WalkThreads(unshared, 5, WalkPace::kProcessor), 1);
  EXPECT_EQ(WalkThreads(shared, 5, WalkPace::kFileSystem), 5);
  EXPECT_EQ(WalkThreads(shared, 0, WalkPace::kProcessor), UsableProcessors());
  EXPECT_EQ(WalkThreads(shared, 0, WalkPace::kFileSystem),
            std::min(UsableProcessors(), 8));
  // Bound to one processor, as under `taskset -c 0`.
  int32_t bound = 0;
  if (testing::RunOnOneProcessor(
          [&] { bound = WalkThreads(shared, 0, WalkPace::kProcessor); })) {
    EXPECT_EQ(bound, 1);
  }
}

}  // namespace
}  // namespace zendri
