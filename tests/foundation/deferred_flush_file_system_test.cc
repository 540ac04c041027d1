#include "foundation/deferred_flush_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"
#include "foundation/paths.h"
#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::RecordingFileSystem;

// What each call made through the wrapper does to the wrapped system:
// writes become unflushed writes, everything else goes on as it is.
TEST(DeferredFlushTest, WritesGoOnUnflushedAndTheRestUnchanged) {
  for (const testing::ForwardedCall& call : testing::EveryFileSystemCall()) {
    SCOPED_TRACE(call.recorded);
    RecordingFileSystem recording;
    DeferredFlushFileSystem deferred(recording);
    std::string expected = call.recorded;
    if (expected == "WriteFileAtomic d/b.def new") {
      expected = "WriteFileAtomicUnflushed d/b.def new d/b.def";
    } else if (expected.starts_with("WriteFileAtomicLike ")) {
      expected.replace(0, 19, "WriteFileAtomicUnflushed");
    }
    EXPECT_EQ(call.call(deferred), call.answer);
    EXPECT_EQ(recording.calls(), std::vector<std::string>{expected});
  }
}

// The flush at the end: each file written, in byte order, then each folder
// whose entries changed, once each however often it changed; nothing that
// was only read, nothing that failed, and nothing twice.
TEST(DeferredFlushTest, FlushesTheFilesThenTheFoldersItChanged) {
  RecordingFileSystem recording;
  testing::FaultyFileSystem faulty(recording);
  faulty.FailWritesWhere(
      [](const std::string& path) { return path == "c/failed.def"; });
  faulty.FailRemovesWhere(
      [](const std::string& path) { return path == "c/kept.air"; });
  DeferredFlushFileSystem deferred(faulty);
  (void)deferred.ReadFile("r/read.def");
  (void)deferred.ListDirectory("r");
  (void)deferred.Stat("r/read.def");
  EXPECT_OK(deferred.MakeDirectory("b/kfm_tag"));
  EXPECT_OK(deferred.WriteFileAtomic("b/kfm_tag/kfm.cmd", "cmd"));
  EXPECT_OK(deferred.WriteFileAtomic("b/kfm_tag/kfm.air", "air"));
  EXPECT_OK(deferred.WriteFileAtomicLike("a/backup", "x", "a/original"));
  EXPECT_OK(deferred.WriteFileAtomic("b/kfm_tag/kfm.cmd", "again"));
  EXPECT_OK(deferred.RemoveFile("d/old.def"));
  EXPECT_OK(deferred.RemoveEmptyDirectory("d/old_tag"));
  EXPECT_FALSE(deferred.WriteFileAtomic("c/failed.def", "x").ok());
  EXPECT_FALSE(deferred.RemoveFile("c/kept.air").ok());

  recording.Clear();
  EXPECT_OK(deferred.FlushChanges());
  EXPECT_EQ(recording.calls(), (std::vector<std::string>{
                                   "Flush a/backup", "Flush b/kfm_tag/kfm.air",
                                   "Flush b/kfm_tag/kfm.cmd", "Flush a",
                                   "Flush b", "Flush b/kfm_tag", "Flush d"}));
  // Flushed is forgotten.
  recording.Clear();
  EXPECT_OK(deferred.FlushChanges());
  EXPECT_EQ(recording.calls(), std::vector<std::string>{});
}

// The real disk, thread-safe, whose Flush fails for paths that hold "bad"
// and notes the threads it was called from.
class FailingFlushFileSystem : public ForwardingFileSystem {
 public:
  FailingFlushFileSystem() : ForwardingFileSystem(FileSystem::Default()) {}
  bool ThreadSafe() const override { return true; }
  Status Flush(const std::string& path) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      threads_.insert(std::this_thread::get_id());
    }
    if (path.find("bad") != std::string::npos) {
      return Status::IOError(path, "injected failure");
    }
    return inner().Flush(path);
  }
  size_t threads() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::thread::id> threads_;
};

// Many files over a few threads: the failure told is the first in byte
// order, whichever thread met it first, and every file is in place.
TEST(DeferredFlushTest, OnThreadsTheFirstFailureInOrderIsTold) {
  testing::TempDir dir;
  FailingFlushFileSystem disk;
  DeferredFlushFileSystem deferred(disk);
  std::vector<std::string> paths;
  for (int i = 0; i < 64; ++i) {
    const std::string name = (i == 40 || i == 17 ? "bad" : "ok") +
                             std::string(i < 10 ? "0" : "") +
                             std::to_string(i) + ".txt";
    paths.push_back(dir.Path("f" + std::to_string(i % 4) + "/" + name));
    ASSERT_OK(FileSystem::Default().MakeDirectory(FolderOfPath(paths.back())));
    ASSERT_OK(deferred.WriteFileAtomic(paths.back(), name));
  }
  const Status flushed = deferred.FlushChanges();
  std::vector<std::string> sorted = paths;
  std::sort(sorted.begin(), sorted.end());
  const auto first_bad =
      std::find_if(sorted.begin(), sorted.end(), [](const std::string& path) {
        return path.find("bad") != std::string::npos;
      });
  EXPECT_EQ(flushed.message(), *first_bad + ": injected failure");
  EXPECT_GT(disk.threads(), 1u);
  for (const std::string& path : paths) {
    EXPECT_EQ(*FileSystem::Default().ReadFile(path), FileNameOfPath(path));
  }
}

// On the real disk: written, replaced and removed files and a folder gone
// since it was written to are all flushed without a failure.
TEST(DeferredFlushTest, TheRealDiskFlushesWhatChangedEvenWhenSomeIsGone) {
  testing::TempDir dir;
  dir.Write("a/kfm_tag.def", "old");
  dir.Write("gone/x", "x");
  dir.Write("c/old.air", "x");
  DeferredFlushFileSystem deferred(FileSystem::Default());
  EXPECT_TRUE(deferred.ThreadSafe());
  EXPECT_OK(deferred.WriteFileAtomic(dir.Path("a/kfm_tag.def"), "new"));
  EXPECT_OK(deferred.MakeDirectory(dir.Path("b")));
  EXPECT_OK(deferred.WriteFileAtomic(dir.Path("b/kfm.cmd"), "made"));
  EXPECT_OK(deferred.WriteFileAtomic(dir.Path("gone/y"), "y"));
  EXPECT_OK(deferred.RemoveFile(dir.Path("c/old.air")));
  std::filesystem::remove_all(dir.Path("gone"));
  EXPECT_OK(deferred.FlushChanges());
  EXPECT_EQ(dir.Read("a/kfm_tag.def"), "new");
  EXPECT_EQ(dir.Read("b/kfm.cmd"), "made");
  EXPECT_FALSE(dir.Exists("c/old.air"));
}

}  // namespace
}  // namespace zendri
