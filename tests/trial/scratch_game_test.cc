/*
 * Builds small game and character folders in a TempDir and checks what the scratch copy made from
 * them holds. MakeScratchGame has to show the game's data, stages and scripts while keeping its
 * characters, saves and log out. CopyFolder has to reproduce a whole tree, and ScratchFolderNames
 * has to keep folders of the same name apart.
 */
#include "trial/scratch_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zendri {
namespace {

using testing::TempDir;

TEST(ScratchGameTest, LinksTheGameAndLeavesItAlone) {
  TempDir dir;
  dir.Write("game/data/system.def", "motif");
  dir.Write("game/data/select.def", "[Characters]\nmine/mine.def\n");
  dir.Write("game/stages/stage0.def", "stage");
  dir.Write("game/external/script/main.lua", "lua");
  dir.Write("game/chars/mine/mine.def", "[Info]\nname = mine\n");
  dir.Write("game/save/config.json", "{}");
  dir.Write("game/Ikemen.log", "old");
  // Taken before the scratch is made, so that a write through a link into the game would show up
  // as a difference.
  const std::string before = testing::SnapshotTree(dir.Path("game"));
  ASSERT_OK(MakeScratchGame(FileSystem::Default(), dir.Path("game"),
                            dir.Path("scratch"),
                            {"kfm/kfm.def", "kfm/kfm_tag.def"}));
  EXPECT_EQ(testing::SnapshotTree(dir.Path("game")), before);

  EXPECT_EQ(dir.Read("scratch/data/system.def"), "motif");
  EXPECT_EQ(dir.Read("scratch/stages/stage0.def"), "stage");
  EXPECT_EQ(dir.Read("scratch/external/script/main.lua"), "lua");
  const std::string select = dir.Read("scratch/data/select.def");
  EXPECT_NE(select.find("[Characters]\nkfm/kfm.def\nkfm/kfm_tag.def\n"),
            std::string::npos);
  // The game's own roster must be gone from the list, since its characters are not in the
  // scratch's empty `chars`.
  EXPECT_EQ(select.find("mine"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("scratch/chars")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("scratch/save")));
  EXPECT_FALSE(dir.Exists("scratch/Ikemen.log"));
  // The scratch's own select.def is a file of its own, not the game's.
  EXPECT_FALSE(
      std::filesystem::is_symlink(dir.Path("scratch/data/select.def")));
}

TEST(ScratchGameTest, CopiesAFolderWithEverythingInIt) {
  TempDir dir;
  dir.Write("kfm/kfm.def", "def");
  // The length is given because the first byte is zero, and a plain C string would end there.
  dir.Write("kfm/sprites/kfm.sff", std::string("\0\1\2", 3));
  dir.Write("kfm/empty/.keep", "");
  ASSERT_OK(
      CopyFolder(FileSystem::Default(), dir.Path("kfm"), dir.Path("copy")));
  EXPECT_EQ(testing::SnapshotTree(dir.Path("copy")),
            testing::SnapshotTree(dir.Path("kfm")));

  // A folder that is not there is named in the failure.
  const Status missing =
      CopyFolder(FileSystem::Default(), dir.Path("none"), dir.Path("copy2"));
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("none"), std::string::npos);
}

TEST(ScratchGameTest, FoldersThatShareANameGetOneEach) {
  // Names that differ only in case count as shared, as they would collide on some file systems:
  // `/c/Ember` is the third such folder and becomes `Ember-3`. `/a/ember` given again is the same
  // folder, so it gets `ember` again.
  EXPECT_EQ(ScratchFolderNames(
                {"/a/ember", "/b/ember", "/c/Ember", "/a/ember", "/d/kfm"}),
            (std::vector<std::string>{"ember", "ember-2", "Ember-3", "ember",
                                      "kfm"}));
}

}  // namespace
}  // namespace zendri
