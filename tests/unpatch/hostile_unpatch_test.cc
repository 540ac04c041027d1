// Un-patching characters built to hurt: one that keeps its own files in a
// folder named like the tag folder, and hostile characters patched and then
// un-patched, which must get back exactly the folder they had.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "support/faulty_file_system.h"
#include "support/file_tree.h"
#include "support/killing_file_system.h"
#include "support/test_support.h"
#include "unpatch/unpatch_character.h"

namespace zendri {
namespace {

using testing::SnapshotFileTree;
using testing::TreeChanges;

constexpr char kStates[] =
    "[Statedef 0]\r\ntype = S\r\n\r\n[Statedef -2]\r\n\r\n[Statedef -3]\r\n";
constexpr char kCommands[] = "[Statedef -1]\r\n\r\n[State -1, x]\r\n";
constexpr char kAnimations[] =
    "; Walk\r\n[Begin Action 20]\r\n20,0, 0,0, 8\r\n";

std::string Definition(std::string_view files) {
  return "[Info]\r\nname = Kai\r\n[Files]\r\n" + std::string(files);
}

TEST(HostileUnpatchTest, OwnFilesInAFolderNamedLikeTheTagFolderStay) {
  // The un-patcher deletes the copies named after the definition's values
  // from the tag folder; a character that keeps those very files in a
  // folder of that name must not lose them, patched or not.
  struct Case {
    const char* name;
    const char* files;
    const char* own_file;  // kept in kai_tag
  };
  const Case cases[] = {
      {"animation",
       "cmd = kai.cmd\r\nst = kai.cns\r\nanim = kai_tag/kai.air\r\n",
       "kai.air"},
      {"animation in other letter case",
       "cmd = kai.cmd\r\nst = kai.cns\r\nanim = ./KAI_TAG/kai.air\r\n",
       "kai.air"},
      {"constants",
       "cmd = kai.cmd\r\nst = kai.cns\r\ncns = kai_tag\\own.cns\r\n",
       "own.cns"},
      {"a file of another key named like a copy",
       "cmd = kai.cmd\r\nst = kai.cns\r\nanim = kai.air\r\n"
       "sprite = kai_tag/kai.air\r\n",
       "kai.air"},
  };
  for (bool patched : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (patched ? ", patched" : ""));
      testing::TempDir dir;
      dir.Write("kai/kai.def", Definition(c.files));
      dir.Write("kai/kai.cns", kStates);
      dir.Write("kai/kai.cmd", kCommands);
      dir.Write("kai/kai.air", kAnimations);
      dir.Write(std::string("kai/kai_tag/") + c.own_file,
                "the character's own");
      if (patched) {
        dir.Write("kai/kai_tag.def",
                  "[Files]\r\ncmd = kai_tag/kai.cmd\r\n"
                  "st9 = kai_tag/tag_system.cns\r\n");
        dir.Write("kai/kai_tag/kai.cmd", "command copy");
        dir.Write("kai/kai_tag/tag_system.cns", "tag system");
      }
      CharacterOutcome outcome = UnpatchCharacter(
          FileSystem::Default(), dir.Path("kai"), dir.Path("kai/kai.def"));
      if (patched) {
        EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched) << outcome.reason;
        EXPECT_NE(testing::Slashed(outcome.reason)
                      .find(std::string("kai_tag/") + c.own_file +
                            ": kept, the definition names it"),
                  std::string::npos)
            << outcome.reason;
      } else {
        // Never patched, the folder is the character's own.
        EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped) << outcome.reason;
        EXPECT_NE(testing::Slashed(outcome.reason)
                      .find("kai_tag: is a folder Zendri did not make"),
                  std::string::npos)
            << outcome.reason;
      }
      EXPECT_EQ(dir.Read(std::string("kai/kai_tag/") + c.own_file),
                "the character's own");
      EXPECT_FALSE(dir.Exists("kai/kai_tag.def"));
      EXPECT_FALSE(dir.Exists("kai/kai_tag/kai.cmd"));
      EXPECT_FALSE(dir.Exists("kai/kai_tag/tag_system.cns"));
    }
  }
}

TEST(HostileUnpatchTest, AnOwnFileNamedLikeTheTagDefinitionStays) {
  // The tag definition's name may be a file the definition itself names.
  for (bool with_folder : {false, true}) {
    SCOPED_TRACE(with_folder ? "with a tag folder" : "alone");
    testing::TempDir dir;
    dir.Write("kai/kai.def", Definition("cmd = kai.cmd\r\nst = kai.cns\r\n"
                                        "anim = ./KAI_TAG.DEF\r\n"));
    dir.Write("kai/kai_tag.def", kAnimations);
    if (with_folder) dir.Write("kai/kai_tag/kai.cmd", "command copy");
    CharacterOutcome outcome = UnpatchCharacter(
        FileSystem::Default(), dir.Path("kai"), dir.Path("kai/kai.def"));
    EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched) << outcome.reason;
    EXPECT_NE(testing::Slashed(outcome.reason)
                  .find("kai/kai_tag.def: kept, the definition names it"),
              std::string::npos)
        << outcome.reason;
    EXPECT_EQ(dir.Read("kai/kai_tag.def"), kAnimations);
    EXPECT_FALSE(dir.Exists("kai/kai_tag/kai.cmd"));
  }
}

TEST(HostileUnpatchTest, AValueNamingAnOutputsPlaceIsNeverPatched) {
  // Were it patched, un-patching would take what patching wrote there for
  // the character's own file and keep it.
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  for (const char* value : {"sprite = kai_tag.def", "sound = ./KAI_TAG.DEF",
                            "movelist = kai_tag/tag_system.cns"}) {
    SCOPED_TRACE(value);
    testing::TempDir dir;
    dir.Write("kai/kai.def",
              Definition("cmd = kai.cmd\r\nst = kai.cns\r\nanim = kai.air\r\n" +
                         std::string(value) + "\r\n"));
    dir.Write("kai/kai.cmd", kCommands);
    dir.Write("kai/kai.cns", kStates);
    dir.Write("kai/kai.air", kAnimations);
    const testing::FileTree before = SnapshotFileTree(dir.path());
    const CharacterPatchResult patched =
        PatchCharacter(FileSystem::Default(), *patch, dir.Path("kai"),
                       dir.Path("kai/kai.def"));
    EXPECT_NE(patched.outcome.kind, OutcomeKind::kPatched);
    EXPECT_NE(patched.outcome.reason.find(
                  "the character's definition names it as one of its own"),
              std::string::npos)
        << patched.outcome.reason;
    EXPECT_EQ(TreeChanges(before, SnapshotFileTree(dir.path())), "");
  }
}

TEST(HostileUnpatchTest, PatchingThenUnpatchingGivesBackTheFolder) {
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  auto round_trip = [&](const testing::TempDir& dir, const std::string& folder,
                        const std::string& def) {
    const testing::FileTree before = SnapshotFileTree(dir.path());
    testing::FaultyFileSystem fs;
    const CharacterPatchResult patched =
        PatchCharacter(fs, *patch, dir.Path(folder), dir.Path(def));
    const CharacterOutcome unpatched =
        UnpatchCharacter(fs, dir.Path(folder), dir.Path(def));
    if (patched.outcome.kind == OutcomeKind::kPatched) {
      EXPECT_EQ(unpatched.kind, OutcomeKind::kUnpatched) << unpatched.reason;
      EXPECT_EQ(unpatched.reason, "");
    }
    EXPECT_EQ(TreeChanges(before, SnapshotFileTree(dir.path())), "");
    return patched.outcome.kind == OutcomeKind::kPatched;
  };

  // Values that climb out of the folder, name subfolders in either slash
  // and letter case, or leave blanks and dots at the end.
  for (const char* files : {
           "cmd = ../other/kai.cmd\r\nst = ..\\other\\kai.cns\r\n"
           "anim = kai.air\r\n",
           "cmd = \"Data\\KAI.CMD\" ; main\r\nst = states/kai.cns. \r\n"
           "cns = STATES/Kai.cns\r\nanim = kai.air\r\n",
           // A value naming the tag folder before there is one.
           "cmd = data/kai.cmd\r\nst = states/kai.cns\r\nanim = kai.air\r\n"
           "sprite = kai_tag\r\nsound = KAI_TAG/.\r\n",
       }) {
    SCOPED_TRACE(files);
    testing::TempDir dir;
    dir.Write("chars/kai/kai.def", Definition(files));
    for (const char* path : {"chars/other/kai.cmd", "chars/kai/data/kai.cmd"}) {
      dir.Write(path, kCommands);
    }
    for (const char* path :
         {"chars/other/kai.cns", "chars/kai/states/kai.cns"}) {
      dir.Write(path, kStates);
    }
    dir.Write("chars/kai/kai.air", kAnimations);
    EXPECT_TRUE(round_trip(dir, "chars/kai", "chars/kai/kai.def"));
  }

#ifdef _WIN32
  GTEST_SKIP() << "Windows allows no control bytes and none of <>:\"|?* in "
                  "file names";
#endif
  // Names in every byte, at their front.
  int patched = 0;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '/') continue;
    SCOPED_TRACE("byte " + std::to_string(byte));
    const std::string b(1, static_cast<char>(byte));
    testing::TempDir dir;
    const std::string folder = b + "folder";
    dir.Write(folder + "/" + b + "k.def",
              Definition("cmd = " + b + "c.cmd\r\nst = " + b +
                         "s.cns\r\nanim = " + b + "a.air\r\n"));
    dir.Write(folder + "/" + b + "c.cmd", kCommands);
    dir.Write(folder + "/" + b + "s.cns", kStates);
    dir.Write(folder + "/" + b + "a.air", kAnimations);
    patched += round_trip(dir, folder, folder + "/" + b + "k.def");
  }
  // As the patch tests find: ten bytes cannot lead a value.
  EXPECT_EQ(patched, 254 - 10);
}

// A character whose own files carry the names of Zendri's temporary files,
// beside its definition and in a folder named like the tag folder: they
// are its files, and patching and un-patching keep them.
TEST(HostileUnpatchTest, OwnFilesNamedLikeLeftoversStay) {
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  testing::TempDir dir;
  const std::string beside = ".kai_tag.def.zendri-tmp-4194305-1";
  const std::string inside = "kai_tag/.kai.air.zendri-tmp-4194305-2";
  dir.Write("chars/kai/kai.def",
            Definition("cmd = " + beside +
                       "\r\nst = kai.cns\r\nanim = " + inside + "\r\n"));
  dir.Write("chars/kai/" + beside, kCommands);
  dir.Write("chars/kai/kai.cns", kStates);
  dir.Write("chars/kai/" + inside, kAnimations);
  const std::string folder = dir.Path("chars/kai");
  const std::string def = dir.Path("chars/kai/kai.def");
  const testing::FileTree before = SnapshotFileTree(dir.path());
  (void)PatchCharacter(FileSystem::Default(), *patch, folder, def);
  EXPECT_EQ(dir.Read("chars/kai/" + beside), kCommands);
  EXPECT_EQ(dir.Read("chars/kai/" + inside), kAnimations);
  (void)UnpatchCharacter(FileSystem::Default(), folder, def);
  EXPECT_EQ(TreeChanges(before, SnapshotFileTree(dir.path())), "");
}

// A patch run killed before each of its changes of the disk in turn, then
// an un-patch run killed the same way: the temporary files and the half
// work left behind go with the next un-patch, which gives back the folder
// byte for byte and says nothing of files patching did not write.
TEST(HostileUnpatchTest, UnpatchingAfterAKillGivesBackTheFolder) {
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  testing::TempDir dir;
  dir.Write("chars/kai/kai.def",
            Definition("cmd = kai.cmd\r\nst = kai.cns\r\nanim = kai.air\r\n"));
  dir.Write("chars/kai/kai.cmd", kCommands);
  dir.Write("chars/kai/kai.cns", kStates);
  dir.Write("chars/kai/kai.air", kAnimations);
  const std::string folder = dir.Path("chars/kai");
  const std::string def = dir.Path("chars/kai/kai.def");
  const testing::FileTree original = SnapshotFileTree(dir.path());
  auto unpatch_and_compare = [&] {
    const CharacterOutcome outcome =
        UnpatchCharacter(FileSystem::Default(), folder, def);
    EXPECT_NE(outcome.kind, OutcomeKind::kFailed) << outcome.reason;
    EXPECT_EQ(outcome.reason.find("did not write"), std::string::npos)
        << outcome.reason;
    EXPECT_EQ(TreeChanges(original, SnapshotFileTree(dir.path())), "");
  };
  int kills = 0;
  for (const bool kill_unpatch : {false, true}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE((kill_unpatch ? "un-patch killed before change "
                                 : "patch killed before change ") +
                   std::to_string(n));
      testing::KillingFileSystem killer(n);
      bool killed = false;
      try {
        if (kill_unpatch) {
          ASSERT_EQ(PatchCharacter(FileSystem::Default(), *patch, folder, def)
                        .outcome.kind,
                    OutcomeKind::kPatched);
          (void)UnpatchCharacter(killer, folder, def);
        } else {
          (void)PatchCharacter(killer, *patch, folder, def);
        }
      } catch (const testing::KillingFileSystem::Killed&) {
        killed = true;
        ++kills;
      }
      unpatch_and_compare();
      if (!killed) break;
      ASSERT_LT(n, 50) << "the run never ends";
    }
  }
  EXPECT_GT(kills, 5);
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace zendri
