/*
 * Checks that a folder cache laid over a file system answers repeated questions from memory
 * without ever giving an answer the disk has outgrown. The main fixture stacks the cache on a call
 * counter on an in-memory disk, so a test can ask through the cache, then count what got through
 * or compare with the disk itself. The staleness tests follow one order: ask first so the answers
 * are remembered, change through the cache, then ask again. Other tests check that a fresh cache
 * passes each call on unaltered, and that links and permissions hold on the real disk.
 */
#include "engine/folder_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"
#include "support/recording_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::FaultyFileSystem;
using testing::MemoryFileSystem;

// The names a listing gives, sorted.
std::vector<std::string> Names(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  // A failed listing becomes a single name in parentheses holding the error's message, so a
  // failure can be compared like any other result and is not mistaken for an empty folder.
  if (!listing.ok()) return {"(" + listing.status().message() + ")"};
  for (const DirEntry& entry : *listing) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Folds a read's result into one string, so a table can state the expected bytes or the expected
// failure in the same field. A missing file and one that fails for another reason give different
// words.
std::string ReadText(FileSystem& fs, const std::string& path) {
  Result<std::string> bytes = fs.ReadFile(path);
  if (bytes.ok()) return *bytes;
  return bytes.status().IsNotFound() ? "(missing)" : "(unreadable)";
}

// A character folder in memory, behind a counter, behind the cache.
class FolderCacheTest : public ::testing::Test {
 protected:
  FolderCacheTest() {
    memory_.AddFolder("chars");
    memory_.AddFolder("chars/kfm");
    memory_.AddFolder("chars/kfm/old");
    memory_.Put("chars/kfm/kfm.cmd", "old bytes");
    memory_.Put("chars/kfm/kfm.def", "def");
    memory_.Put("chars/kfm/old/inside.txt", "inside");
  }

  // The order of these three matters: members are constructed as declared, and each layer's
  // initializer takes the one before it. Changing `memory_` directly goes past both the counter
  // and the cache.
  MemoryFileSystem memory_;
  FaultyFileSystem counted_{memory_};
  FolderCacheFileSystem cache_{counted_};
};

TEST_F(FolderCacheTest, EachFileIsReadAndEachFolderListedOnce) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadText(cache_, "chars/kfm/kfm.cmd"), "old bytes");
    EXPECT_EQ(cache_.Stat("chars/kfm/kfm.def").size, 3u);
    EXPECT_EQ(cache_.StatFollow("chars/kfm/kfm.def").size, 3u);
    EXPECT_EQ(Names(cache_, "chars/kfm"),
              (std::vector<std::string>{"kfm.cmd", "kfm.def", "old"}));
  }
  // Three rounds, one call of each sort: the first round reaches the disk and the other two are
  // answered from memory. Stat and StatFollow are counted apart, one each, though both ask about
  // the same path.
  EXPECT_EQ(counted_.calls().read_file, 1);
  EXPECT_EQ(counted_.calls().stat, 1);
  EXPECT_EQ(counted_.calls().stat_follow, 1);
  EXPECT_EQ(counted_.calls().list_directory, 1);
}

TEST_F(FolderCacheTest, AFailedReadIsAskedAgain) {
  memory_.MakeUnreadable("chars/kfm/kfm.cmd");
  EXPECT_FALSE(cache_.ReadFile("chars/kfm/kfm.cmd").ok());
  EXPECT_FALSE(cache_.ReadFile("chars/kfm/kfm.cmd").ok());
  // Two reads reach the disk, not one, because a failure is not remembered; a file that becomes
  // readable later can then be read.
  EXPECT_EQ(counted_.calls().read_file, 2);
}

// Each change made through the cache, after the cache has answered a read,
// a stat and a listing of what it changes: what the cache answers next is
// what the disk holds.
struct ChangeCase {
  const char* name;
  // Takes the file system as a parameter because each case runs against a cache of its own, built
  // in the loop.
  std::function<Status(FileSystem& fs)> change;
  std::string path;                // what the change touched
  std::string read;                // ReadText(path) after it
  // Kept apart from `read` because the two can differ: a new folder reads as "(missing)" while its
  // kind is kDirectory.
  FileKind kind;                   // Stat(path).kind after it
  std::vector<std::string> names;  // the names in chars/kfm after it
};

TEST_F(FolderCacheTest, AChangeLeavesNothingStaleBehind) {
  const std::vector<std::string> before = {"kfm.cmd", "kfm.def", "old"};
  const ChangeCase cases[] = {
      {"a write replaces a file that was read",
       [](FileSystem& fs) {
         return fs.WriteFileAtomic("chars/kfm/kfm.cmd", "new bytes");
       },
       "chars/kfm/kfm.cmd", "new bytes", FileKind::kFile, before},
      {"a write like another file replaces a file that was read",
       [](FileSystem& fs) {
         return fs.WriteFileAtomicLike("chars/kfm/kfm.cmd", "new bytes",
                                       "chars/kfm/kfm.def");
       },
       "chars/kfm/kfm.cmd", "new bytes", FileKind::kFile, before},
      {"an unflushed write replaces a file that was read",
       [](FileSystem& fs) {
         return fs.WriteFileAtomicUnflushed("chars/kfm/kfm.cmd", "new bytes",
                                            "chars/kfm/kfm.cmd");
       },
       "chars/kfm/kfm.cmd", "new bytes", FileKind::kFile, before},
      {"a write makes a file that was missing",
       [](FileSystem& fs) {
         // Here the remembered answers are that nothing is there, so the write has to displace an
         // absence as well as the old listing.
         return fs.WriteFileAtomic("chars/kfm/kfm_tag.def", "tag");
       },
       "chars/kfm/kfm_tag.def",
       "tag",
       FileKind::kFile,
       {"kfm.cmd", "kfm.def", "kfm_tag.def", "old"}},
      {"a delete removes a file that was read",
       [](FileSystem& fs) { return fs.RemoveFile("chars/kfm/kfm.cmd"); },
       "chars/kfm/kfm.cmd",
       "(missing)",
       FileKind::kMissing,
       {"kfm.def", "old"}},
      {"a new folder",
       [](FileSystem& fs) { return fs.MakeDirectory("chars/kfm/tag"); },
       "chars/kfm/tag",
       "(missing)",
       FileKind::kDirectory,
       {"kfm.cmd", "kfm.def", "old", "tag"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy. The delete case removes kfm.cmd, yet the new-folder case
    // after it expects that name in the listing.
    MemoryFileSystem memory = memory_;
    FolderCacheFileSystem cache(memory);
    // Asked before the change, so that each answer is remembered.
    ReadText(cache, c.path);
    cache.Stat(c.path);
    cache.StatFollow(c.path);
    Names(cache, "chars/kfm");

    ASSERT_OK(c.change(cache));
    EXPECT_EQ(ReadText(cache, c.path), c.read);
    EXPECT_EQ(cache.Stat(c.path).kind, c.kind);
    EXPECT_EQ(cache.StatFollow(c.path).kind, c.kind);
    EXPECT_EQ(Names(cache, "chars/kfm"), c.names);
    // The same answers as the disk's own.
    EXPECT_EQ(ReadText(cache, c.path), ReadText(memory, c.path));
    EXPECT_EQ(Names(cache, "chars/kfm"), Names(memory, "chars/kfm"));
  }
}

TEST_F(FolderCacheTest, ARemovedFolderIsListedAfreshWithWhatWasBelowIt) {
  EXPECT_EQ(Names(cache_, "chars/kfm/old"),
            std::vector<std::string>{"inside.txt"});
  ASSERT_OK(cache_.RemoveFile("chars/kfm/old/inside.txt"));
  EXPECT_EQ(Names(cache_, "chars/kfm/old"), std::vector<std::string>{});
  // Remembers the parent's listing with "old" in it, so the check after the removal shows that
  // removing a folder also renews the listing of the folder above.
  Names(cache_, "chars/kfm");
  ASSERT_OK(cache_.RemoveEmptyDirectory("chars/kfm/old"));
  EXPECT_EQ(cache_.Stat("chars/kfm/old").kind, FileKind::kMissing);
  EXPECT_EQ(Names(cache_, "chars/kfm"),
            (std::vector<std::string>{"kfm.cmd", "kfm.def"}));
  // Both sides go through Names, so if the listings fail, their error messages must match too.
  EXPECT_EQ(Names(cache_, "chars/kfm/old"), Names(memory_, "chars/kfm/old"));
}

TEST_F(FolderCacheTest, AFailedWriteIsAskedAboutAgain) {
  EXPECT_EQ(cache_.Stat("chars/kfm/kfm.cmd").size, 9u);
  counted_.FailWritesWhere([](const std::string&) { return true; });
  EXPECT_FALSE(cache_.WriteFileAtomic("chars/kfm/kfm.cmd", "new").ok());
  EXPECT_EQ(ReadText(cache_, "chars/kfm/kfm.cmd"), "old bytes");
  // Taken after the read, so that the next Stat alone accounts for any difference.
  const int stats = counted_.calls().stat;
  EXPECT_EQ(cache_.Stat("chars/kfm/kfm.cmd").kind, FileKind::kFile);
  // One more stat reaches the disk: the size remembered at the start was dropped although the
  // write failed, since a failure does not tell what the disk now holds.
  EXPECT_EQ(counted_.calls().stat, stats + 1);
}

TEST(FolderCacheForwardingTest, EveryCallReachesTheWrappedSystem) {
  // Through a fresh cache each time, so that nothing is answered from
  // memory.
  for (const testing::ForwardedCall& call : testing::EveryFileSystemCall()) {
    SCOPED_TRACE(call.recorded);
    testing::RecordingFileSystem recording;
    FolderCacheFileSystem cache(recording);
    EXPECT_EQ(call.call(cache), call.answer);
    // The whole list is compared, so a call passed on twice, or joined by another call of the
    // cache's own, fails as well.
    EXPECT_EQ(recording.calls(), std::vector<std::string>{call.recorded});
  }
}

// On the real disk: what the cache passes on does what the disk does.
TEST(FolderCacheOnDiskTest, LinksAreResolvedThroughTheCache) {
  testing::TempDir dir;
  dir.Write("real/kfm.def", "def");
  if (!testing::MakeSymlink(dir.Path("real/kfm.def"), dir.Path("link.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  FolderCacheFileSystem cache(FileSystem::Default());
  Result<std::string> resolved = cache.ResolveLinks(dir.Path("link.def"));
  ASSERT_OK(resolved);
  // Compared with the resolved form of the real file, not its plain path, because the temporary
  // folder may itself lie below a link.
  EXPECT_EQ(*resolved,
            *FileSystem::Default().ResolveLinks(dir.Path("real/kfm.def")));
  EXPECT_NE(*resolved, dir.Path("link.def"));
}

#ifndef _WIN32
TEST(FolderCacheOnDiskTest, AWriteLikeAnotherFileTakesItsPermissions) {
  namespace stdfs = std::filesystem;
  testing::TempDir dir;
  dir.Write("private.ini", "secret");
  // Owner read and write only is 0600. Under the common umask of 022 a newly made file would
  // usually get 0644, so the check below can tell copied permissions from default ones.
  stdfs::permissions(dir.Path("private.ini"),
                     stdfs::perms::owner_read | stdfs::perms::owner_write);
  FolderCacheFileSystem cache(FileSystem::Default());
  ASSERT_OK(cache.WriteFileAtomicLike(dir.Path("private.ini.bak"), "secret",
                                      dir.Path("private.ini")));
  EXPECT_EQ(stdfs::status(dir.Path("private.ini.bak")).permissions(),
            stdfs::perms::owner_read | stdfs::perms::owner_write);
  EXPECT_EQ(ReadText(cache, dir.Path("private.ini.bak")), "secret");
}
#endif

}  // namespace
}  // namespace zendri
