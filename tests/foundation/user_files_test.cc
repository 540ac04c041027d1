/*
 * Runs WriteIniValue and WriteUserFile on real files in a temporary folder, then checks what is
 * left on disk: the bytes, the links and the link counts. The cases are a chain of symbolic links,
 * a read-only file, a link whose target is gone, and one file with two hard-linked names. A case
 * that cannot make its links on this system skips from that point instead of failing.
 */
#include "foundation/user_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;

// Only the three write bits are added or removed; the read and execute bits stay as they were.
void SetWritable(const std::string& path, bool writable) {
  stdfs::permissions(
      path,
      stdfs::perms::owner_write | stdfs::perms::group_write |
          stdfs::perms::others_write,
      writable ? stdfs::perm_options::add : stdfs::perm_options::remove);
}

// Config.ini as the settings writers change it, through a link or not.
TEST(UserFilesTest, SettingsAreWrittenThroughALinkChainAndTheLinksStay) {
  TempDir dir;
  dir.Write("real/Config.ini", "[Options]\r\npatch=a\r\n");
  const std::string path = dir.Path("home/Config.ini");
  dir.Write("home/other.txt", "x");
  // The chain is home/Config.ini to home/middle.ini to real/Config.ini. A writer that replaced the
  // name it was given, or stopped after one link, would turn a link into a plain file, which the
  // is_symlink checks below would show.
  if (!testing::MakeSymlink(dir.Path("real/Config.ini"),
                            dir.Path("home/middle.ini")) ||
      !testing::MakeSymlink(dir.Path("home/middle.ini"), path)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  ASSERT_OK(
      WriteIniValue(FileSystem::Default(), path, "Options", "patch", "b"));
  EXPECT_EQ(dir.Read("real/Config.ini"), "[Options]\r\npatch=b\r\n");
  EXPECT_TRUE(stdfs::is_symlink(path));
  EXPECT_TRUE(stdfs::is_symlink(dir.Path("home/middle.ini")));
}

TEST(UserFilesTest, RefusesALinkToNothingAndAReadOnlyFile) {
  TempDir dir;
  const std::string before = "[Options]\r\npatch=a\r\n";
  dir.Write("Config.ini", before);
  const std::string path = dir.Path("Config.ini");
  SetWritable(path, false);
  Status status =
      WriteIniValue(FileSystem::Default(), path, "Options", "patch", "b");
  // Write permission comes back before the checks, so the file does not stay read-only for the
  // rest of the test or the removal of the folder.
  SetWritable(path, true);
  EXPECT_TRUE(status.IsUnsafe()) << status.ToString();
  EXPECT_EQ(status.message(), path + ": is read-only; not replaced");
  EXPECT_EQ(dir.Read("Config.ini"), before);

  const std::string dangling = dir.Path("dangling.ini");
  if (!testing::MakeSymlink(dir.Path("gone.ini"), dangling)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  // Writing through a dangling link must neither create the target nor replace the link with a
  // file.
  status = WriteUserFile(FileSystem::Default(), dangling, "x");
  EXPECT_TRUE(status.IsNotFound()) << status.ToString();
  EXPECT_TRUE(stdfs::is_symlink(dangling));
  EXPECT_FALSE(dir.Exists("gone.ini"));
}

// One select.def shared by two games as two names of one file (hard
// links): a change through either name is seen through both, and the
// file keeps its names together rather than parting into two.
TEST(UserFilesTest, AFileOfTwoNamesIsChangedInPlace) {
  TempDir dir;
  dir.Write("one/select.def", "[Characters]\r\nkfm\r\n");
  const std::string one = dir.Path("one/select.def");
  const std::string two = dir.Path("two.def");
  std::error_code error;
  stdfs::create_hard_link(one, two, error);
  if (error || FileSystem::Default().StatFollow(one).links != 2) {
    GTEST_SKIP() << "this system makes no hard links";
  }
  const struct {
    const std::string* path;
    std::string bytes;
  } kWrites[] = {
      {&two, "[Characters]\r\nkfm\r\nmoss/moss_tag.def\r\n"},
      {&one, "[Characters]\r\n"},  // shorter than before
      {&two, std::string(100000, 'x')},
  };
  // The writes build on each other: the second shrinks the file from 38 bytes to 14, so a write in
  // place that did not cut the file would leave the old tail behind.
  for (const auto& write : kWrites) {
    ASSERT_OK(WriteUserFile(FileSystem::Default(), *write.path, write.bytes));
    EXPECT_EQ(dir.Read("one/select.def"), write.bytes);
    EXPECT_EQ(dir.Read("two.def"), write.bytes);
    EXPECT_EQ(FileSystem::Default().StatFollow(one).links, 2u);
    EXPECT_EQ(FileSystem::Default().StatFollow(two).links, 2u);
  }
}

}  // namespace
}  // namespace zendri
