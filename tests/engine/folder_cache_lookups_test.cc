// What the folder cache answers from memory: reads shared between callers,
// and names that a remembered listing shows are not there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/folder_cache.h"
#include "foundation/paths.h"
#include "support/memory_file_system.h"

namespace zendri {
namespace {

// Counts the stats that reach the files below.
class StatCountingFileSystem : public testing::MemoryFileSystem {
 public:
  FileInfo Stat(const std::string& path) override {
    ++stats_[path];
    return MemoryFileSystem::Stat(path);
  }
  FileInfo StatFollow(const std::string& path) override { return Stat(path); }
  int stats(const std::string& path) const {
    auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, int> stats_;
};

class FolderCacheLookupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.AddFolder(folder_);
    disk_.Add(folder_, "kfm.cmd", "[Command]");
    ASSERT_TRUE(cache_.ListDirectory(folder_).ok());
  }
  // `name` below the folder; `/` in it stands for the separator.
  std::string At(std::string name) const {
    for (char& c : name) {
      if (c == '/') c = kPathSeparator;
    }
    return JoinPath(folder_, name);
  }

  const std::string folder_ = JoinPath("chars", "kfm");
  StatCountingFileSystem disk_;
  FolderCacheFileSystem cache_{disk_};
};

TEST_F(FolderCacheLookupsTest, AsksOnlyAboutNamesTheListingMayHold) {
  struct Case {
    const char* name;
    FileKind kind;
    bool asked;  // whether the disk is asked
  };
  const Case cases[] = {
      {"kfm.snd", FileKind::kMissing, false},
      {"kfm.cmd", FileKind::kFile, true},
      // Windows opens these as kfm.cmd: the disk decides.
      {"KFM.CMD", FileKind::kMissing, true},
      {"kfm.cmd. ", FileKind::kMissing, true},
      // Below a folder the listing does not hold, nothing is there either.
      {"Palettes/kfm.act", FileKind::kMissing, false},
      {"kfm.cmd/kfm.act", FileKind::kMissing, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cache_.StatFollow(At(c.name)).kind, c.kind) << c.name;
    EXPECT_EQ(cache_.Stat(At(c.name)).kind, c.kind) << c.name;
    // Once for each kind of stat, when asked at all.
    EXPECT_EQ(disk_.stats(At(c.name)), c.asked ? 2 : 0) << c.name;
  }
}

TEST_F(FolderCacheLookupsTest, AFileWrittenAfterTheListingIsFound) {
  ASSERT_EQ(cache_.Stat(At("kfm_tag.def")).kind, FileKind::kMissing);
  ASSERT_TRUE(cache_.WriteFileAtomic(At("kfm_tag.def"), "[Files]").ok());
  EXPECT_EQ(cache_.Stat(At("kfm_tag.def")).kind, FileKind::kFile);
  ASSERT_TRUE(cache_.MakeDirectory(At("kfm_tag")).ok());
  EXPECT_EQ(cache_.StatFollow(At("kfm_tag")).kind, FileKind::kDirectory);
  ASSERT_TRUE(cache_.RemoveFile(At("kfm_tag.def")).ok());
  EXPECT_EQ(cache_.Stat(At("kfm_tag.def")).kind, FileKind::kMissing);
}

TEST_F(FolderCacheLookupsTest, SharesWhatItReadUntilAWriteReplacesIt) {
  Result<std::shared_ptr<const std::string>> first =
      cache_.ReadFileShared(At("kfm.cmd"));
  Result<std::shared_ptr<const std::string>> again =
      cache_.ReadFileShared(At("kfm.cmd"));
  ASSERT_TRUE(first.ok() && again.ok());
  EXPECT_EQ(first->get(), again->get());
  EXPECT_EQ(cache_.ReadFile(At("kfm.cmd")).value(), "[Command]");
  EXPECT_EQ(disk_.reads(At("kfm.cmd")), 1);

  ASSERT_TRUE(cache_.WriteFileAtomic(At("kfm.cmd"), "[Statedef -1]").ok());
  EXPECT_EQ(*cache_.ReadFileShared(At("kfm.cmd")).value(), "[Statedef -1]");
  // The bytes handed out before stay as they were.
  EXPECT_EQ(**first, "[Command]");
}

}  // namespace
}  // namespace zendri
