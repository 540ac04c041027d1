#include "foundation/folder_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "foundation/folder_lock_internal.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using ::zendri::testing::TempDir;

bool Refused(const Result<FolderLock>& lock) {
  return !lock.ok() && lock.status().message().ends_with(kFolderBusyText);
}

// Within one process: the thread that holds a lock may take it again, any
// other thread is refused, and the lock is free once every holder let go.
TEST(FolderLockTest, HeldPerThread) {
  TempDir dir;
  auto from_other_thread = [&](LockWait wait) {
    return std::async(
               std::launch::async,
               [&dir, wait] { return Refused(LockFolder(dir.path(), wait)); })
        .get();
  };
  {
    Result<FolderLock> outer = LockFolder(dir.path(), LockWait::kRefuseAtOnce);
    ASSERT_TRUE(outer.ok()) << outer.status().ToString();
    {
      // Another spelling of the same folder is the same lock.
      Result<FolderLock> inner =
          LockFolder(dir.path() + "/.", LockWait::kRefuseAtOnce);
      ASSERT_TRUE(inner.ok());
    }
    EXPECT_TRUE(from_other_thread(LockWait::kRefuseAtOnce));
  }
  EXPECT_FALSE(from_other_thread(LockWait::kRefuseAtOnce));
  // A folder that is not there is still kept to one run at a time.
  Result<FolderLock> missing =
      LockFolder(dir.Path("missing"), LockWait::kRefuseAtOnce);
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(std::async(std::launch::async, [&] {
                return Refused(
                    LockFolder(dir.Path("missing"), LockWait::kRefuseAtOnce));
              }).get());
}

// kBriefly waits for a holder that lets go soon.
TEST(FolderLockTest, BrieflyWaitsForTheHolder) {
  TempDir dir;
  std::promise<void> taken;
  std::thread holder([&] {
    Result<FolderLock> lock = LockFolder(dir.path(), LockWait::kRefuseAtOnce);
    taken.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  taken.get_future().wait();
  Result<FolderLock> waited = LockFolder(dir.path(), LockWait::kBriefly);
  EXPECT_TRUE(waited.ok());
  holder.join();
}

// A file system that keeps no locks (flock failing with ENOLCK on some
// network shares) stops the run with a message that says so; only when
// the user allows runs without such locks does it go on.
TEST(FolderLockTest, ALockTheFileSystemRefusesStopsTheRun) {
  TempDir dir;
  dir.Write("data/select.def", "[Characters]\n");
  internal::RefuseSystemLocksForTesting(ENOLCK);
  Result<FolderLock> refused = LockFolder(dir.path(), LockWait::kBriefly);
  Result<FileChangeLock> change = LockFileForChange(
      FileSystem::Default(), dir.Path("data/select.def"), LockWait::kBriefly);
  AllowRunsWithoutRefusedLocks(true);
  Result<FolderLock> allowed = LockFolder(dir.path(), LockWait::kBriefly);
  AllowRunsWithoutRefusedLocks(false);
  internal::RefuseSystemLocksForTesting(0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().message(), dir.path() + ": " +
                                            std::string(kLockRefusedText) +
                                            " (" + std::strerror(ENOLCK) + ")");
  ASSERT_FALSE(change.ok());
  EXPECT_NE(change.status().message().find(kLockRefusedText),
            std::string::npos);
  EXPECT_TRUE(allowed.ok());
#ifndef _WIN32
  // A folder that is not there has nothing to refuse (on Windows the lock
  // is a named mutex, whether the folder is there or not).
  internal::RefuseSystemLocksForTesting(ENOLCK);
  const bool missing_ok =
      LockFolder(dir.Path("missing"), LockWait::kRefuseAtOnce).ok();
  internal::RefuseSystemLocksForTesting(0);
  EXPECT_TRUE(missing_ok);
#endif
}

// A settings file reached by another name is the one file: the change
// through one name holds it against a change through any other, from
// another thread as from another process.
TEST(FolderLockTest, AChangeIsLockedWhereTheFileIs) {
  TempDir dir;
  dir.Write("one/select.def", "[Characters]\n");
  dir.Write("two/unrelated.txt", "x");
  const std::string file = dir.Path("one/select.def");
  if (!testing::MakeSymlink(file, dir.Path("two/select.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  std::error_code error;
  std::filesystem::create_hard_link(file, dir.Path("three.def"), error);
  if (error) GTEST_SKIP() << "this system makes no hard links";
  FileSystem& disk = FileSystem::Default();
  const struct {
    const char* held;
    const char* other;
  } kCases[] = {
      {"one/select.def", "two/select.def"},
      {"two/select.def", "one/select.def"},
      {"one/select.def", "three.def"},
      {"three.def", "two/select.def"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.held) + " then " + c.other);
    Result<FileChangeLock> held =
        LockFileForChange(disk, dir.Path(c.held), LockWait::kRefuseAtOnce);
    ASSERT_TRUE(held.ok()) << held.status().ToString();
    EXPECT_EQ(held->target(), c.held == std::string("two/select.def")
                                  ? disk.ResolveLinks(file).value()
                                  : dir.Path(c.held));
    const std::string other = dir.Path(c.other);
    const bool refused =
        std::async(std::launch::async, [&] {
          Result<FileChangeLock> lock =
              LockFileForChange(disk, other, LockWait::kRefuseAtOnce);
          return !lock.ok() &&
                 lock.status().message().ends_with(kFolderBusyText);
        }).get();
    EXPECT_TRUE(refused);
  }
  // The folder of the link alone is not taken: another file there is free.
  Result<FileChangeLock> held = LockFileForChange(
      disk, dir.Path("two/select.def"), LockWait::kRefuseAtOnce);
  ASSERT_TRUE(held.ok());
  EXPECT_TRUE(std::async(std::launch::async, [&] {
                return LockFileForChange(disk, dir.Path("two/unrelated.txt"),
                                         LockWait::kRefuseAtOnce)
                    .ok();
              }).get());
}

#ifndef _WIN32
// A child process that takes the lock of `folder` and holds it until it is
// killed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      Result<FolderLock> lock = LockFolder(folder, LockWait::kRefuseAtOnce);
      const char byte = lock.ok() ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      ::pause();
      ::_exit(0);
    }
    char byte = 0;
    holds_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() { Kill(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool holds() const { return holds_; }
  void Kill() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  bool holds_ = false;
};

// Another process holds the folder: refused; once that process is killed,
// the system has let go and the lock is free.
TEST(FolderLockTest, AnotherProcessHoldsItUntilItDies) {
  TempDir dir;
  LockHolder holder(dir.path());
  ASSERT_TRUE(holder.holds());
  EXPECT_TRUE(Refused(LockFolder(dir.path(), LockWait::kRefuseAtOnce)));
  holder.Kill();
  EXPECT_TRUE(LockFolder(dir.path(), LockWait::kRefuseAtOnce).ok());
}

// A folder is one lock however it is reached: a second character directory
// whose entries link to the first's folders meets the same locks, in
// another process and in another thread of this one.
TEST(FolderLockTest, AFolderReachedThroughALinkIsTheSameLock) {
  TempDir dir;
  dir.Write("chars/kfm/kfm.def", "x");
  dir.Write("chars/other/other.def", "x");
  dir.Write("second/.keep", "");
  if (!testing::MakeSymlink(dir.Path("chars/kfm"), dir.Path("second/kfm"),
                            /*to_folder=*/true)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  const std::string real = dir.Path("chars/kfm");
  const std::string linked = dir.Path("second/kfm");
  EXPECT_EQ(FolderIdentity(real), FolderIdentity(linked));
  EXPECT_NE(FolderIdentity(real), "");
  EXPECT_NE(FolderIdentity(real), FolderIdentity(dir.Path("chars/other")));
  EXPECT_EQ(FolderIdentity(dir.Path("chars/missing")), "");
  EXPECT_EQ(FolderIdentity(dir.Path("chars/kfm/kfm.def")), "");

  {
    LockHolder holder(real);
    ASSERT_TRUE(holder.holds());
    EXPECT_TRUE(Refused(LockFolder(linked, LockWait::kRefuseAtOnce)));
    EXPECT_TRUE(
        LockFolder(dir.Path("chars/other"), LockWait::kRefuseAtOnce).ok());
  }

  Result<FolderLock> held = LockFolder(linked, LockWait::kRefuseAtOnce);
  ASSERT_TRUE(held.ok());
  std::thread other(
      [&] { EXPECT_TRUE(Refused(LockFolder(real, LockWait::kRefuseAtOnce))); });
  other.join();
}
#endif

}  // namespace
}  // namespace zendri
