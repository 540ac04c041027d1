/*
 * Checks the un-patching of a single character by UnpatchCharacter, which is given the character's
 * folder and its definition. The tests write the outputs of patching by hand, call it, then
 * compare the folder with an earlier snapshot and look at the outcome and the file calls recorded.
 * Together they pin down an order of work: the tag definition goes first, then the copies, then
 * tag_system.cns and at last the tag folder. An interrupted un-patch thus leaves no tag definition
 * naming lost files, and still leaves the sign by which a later try knows the folder.
 */
#include "unpatch/unpatch_character.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/file_system.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// The least a tag definition patching wrote for Hero X holds.
constexpr char kHeroTagDefinition[] =
    "[Files]\r\nst9 = Hero_X_tag/tag_system.cns\r\n";

// The blank in "Hero X" is there on purpose: the tag definition keeps it, as "Hero X_tag.def",
// while the tag folder turns it into an underscore, as "Hero_X_tag".
class UnpatchCharacterTest : public ::testing::Test {
 protected:
  // A character "Hero X.def" in hero2 whose files are named by `files`.
  void MakeCharacter(const std::string& files) {
    // The given text follows [Files] directly, so it has to consist of whole lines, each with its
    // own line end.
    dir_.Write("hero2/Hero X.def",
               "[Info]\r\nname = Hero\r\n[Files]\r\n" + files);
    // These three sources are written whatever `files` names, so a test can check that un-patching
    // leaves the originals alone.
    dir_.Write("hero2/hero.cns", "[Statedef 0]");
    dir_.Write("hero2/hero.cmd", "[Statedef -1]");
    dir_.Write("hero2/hero.air", "[Begin Action 0]");
  }
  // Works through fs_, so faults set beforehand apply, and calls made twice in one test add to the
  // same counts.
  CharacterOutcome Unpatch() {
    return UnpatchCharacter(fs_, dir_.Path("hero2"),
                            dir_.Path("hero2/Hero X.def"));
  }
  std::string Folder() const { return dir_.Path("hero2"); }

  testing::TempDir dir_;
  testing::FaultyFileSystem fs_;
};

// The snapshot is taken before the patched files are added, so matching it again proves that
// exactly those went. `cns` and `st` name one file and share one copy, and hero.air has no copy
// here, which is no failure.
TEST_F(UnpatchCharacterTest, RestoresTheFolderAsItWasBeforePatching) {
  MakeCharacter(
      "cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n"
      "anim = hero.air\r\n");
  const std::string before = testing::SnapshotTree(Folder());
  dir_.Write("hero2/Hero X_tag.def",
             "[Files]\r\ncmd=Hero_X_tag/hero.cmd\r\n"
             "st9=Hero_X_tag/tag_system.cns\r\n");
  dir_.Write("hero2/Hero_X_tag/hero.cns", "states copy");
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "command copy");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "tag");

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched) << outcome.reason;
  EXPECT_EQ(outcome.reason, "");
  EXPECT_EQ(outcome.def_path, dir_.Path("hero2/Hero X.def"));
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
  // If the copies went first, a failure halfway would leave a definition that names missing files.
  EXPECT_EQ(fs_.removed_paths().front(), dir_.Path("hero2/Hero X_tag.def"));
}

// A folder named like the tag folder that the user made (their own edits,
// no tag definition beside it) loses nothing: the character is skipped,
// naming the folder.
TEST_F(UnpatchCharacterTest, ATagFolderOfTheUsersOwnKeepsEverything) {
  MakeCharacter(
      "cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n"
      "anim = hero.air\r\n");
  // The names match files of the character, but there is neither a tag definition nor a
  // tag_system.cns, so nothing marks the folder as made by patching.
  for (const char* name : {"hero.cns", "hero.cmd", "hero.air"}) {
    dir_.Write(std::string("hero2/Hero_X_tag/") + name, "my edit");
  }
  const std::string before = testing::SnapshotTree(Folder());
  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero_X_tag") +
                                ": is a folder Zendri did not make"),
            std::string::npos)
      << outcome.reason;
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

// A look at the disk failing at each place in turn (an I/O error, where
// the file layer cannot say what is there): the character is never
// reported un-patched while something stays, and a tag definition never
// stays without the copies it names.
TEST_F(UnpatchCharacterTest, ALookThatFailsIsNeverTakenForMissing) {
  const std::string files =
      "cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n"
      "anim = hero.air\r\n";
  // Writes the whole patched state again, because each round may have removed some or all of it.
  auto patch = [&] {
    dir_.Write("hero2/Hero X_tag.def",
               "[Files]\r\ncmd=Hero_X_tag/hero.cmd\r\n"
               "st=Hero_X_tag/hero.cns\r\n"
               "st9=Hero_X_tag/tag_system.cns\r\n");
    dir_.Write("hero2/Hero_X_tag/hero.cns", "states copy");
    dir_.Write("hero2/Hero_X_tag/hero.cmd", "command copy");
    dir_.Write("hero2/Hero_X_tag/tag_system.cns", "tag");
  };
  MakeCharacter(files);
  patch();
  // A run without faults counts how often the disk is looked at. That number bounds the loop
  // below, which makes a different look fail in each round.
  testing::FaultyFileSystem counting;
  ASSERT_EQ(
      UnpatchCharacter(counting, Folder(), dir_.Path("hero2/Hero X.def")).kind,
      OutcomeKind::kUnpatched);
  const int looks = counting.calls().stat + counting.calls().stat_follow +
                    counting.calls().try_stat;
  // Keeps the loop from passing with hardly any rounds.
  ASSERT_GT(looks, 3);
  for (int n = 1; n <= looks; ++n) {
    SCOPED_TRACE("look " + std::to_string(n));
    patch();
    // A new file system in each round, so that the count towards the nth look starts from the
    // beginning.
    testing::FaultyFileSystem fs;
    fs.FailNthStat(n);
    const CharacterOutcome outcome =
        UnpatchCharacter(fs, Folder(), dir_.Path("hero2/Hero X.def"));
    const bool left_definition = dir_.Exists("hero2/Hero X_tag.def");
    // A definition that stayed must still find all three files, whatever the outcome says.
    if (left_definition) {
      for (const char* copy : {"hero.cns", "hero.cmd", "tag_system.cns"}) {
        EXPECT_TRUE(dir_.Exists(std::string("hero2/Hero_X_tag/") + copy))
            << copy << " gone, its tag definition stayed";
      }
    }
    // Either outcome is allowed for a failed look, but un-patched may be claimed only when both
    // the definition and the folder are gone.
    if (outcome.kind == OutcomeKind::kUnpatched) {
      EXPECT_FALSE(left_definition);
      EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag")) << outcome.reason;
    } else {
      // Skipped is not accepted here: it would mean that a look which failed was read as "nothing
      // there".
      EXPECT_EQ(outcome.kind, OutcomeKind::kFailed) << outcome.reason;
      EXPECT_NE(outcome.reason.find("injected failure"), std::string::npos)
          << outcome.reason;
    }
  }
}

TEST_F(UnpatchCharacterTest, DeletesTheStatesCopyAndEmptyCopies) {
  // The states copy is named after `st`, not `cns`; the copies patching
  // made may be empty and are deleted all the same.
  MakeCharacter(
      "cns = hero.cns\r\nst = \"states/hero.st\" ; main\r\n"
      "cmd = \"data\\hero.cmd\" ; main\r\nanim = hero.air\r\n");
  // The copy names come from the last part of each value, once quotes and the trailing comment are
  // dropped: "states/hero.st" gives hero.st, and "data\hero.cmd" gives hero.cmd. The sources in
  // those subfolders do not exist here, so un-patching works from the names alone.
  const std::string before = testing::SnapshotTree(Folder());
  // An empty tag definition does not count as the user's own, unlike one with other content, so it
  // is deleted too.
  dir_.Write("hero2/Hero X_tag.def", "");
  dir_.Write("hero2/Hero_X_tag/hero.st", "");
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "");

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched) << outcome.reason;
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

TEST_F(UnpatchCharacterTest, CopyNamesDropTrailingBlanksAndDots) {
  MakeCharacter("st = hero.cns. \r\ncmd = hero.cmd \"\t\" \r\n");
  // Both values have to come out as plain file names: "hero.cns. " loses its blank and its dot,
  // and the quoted tab after hero.cmd is dropped. A name cut differently would leave its copy
  // behind, and the tag folder with it.
  const std::string before = testing::SnapshotTree(Folder());
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

TEST_F(UnpatchCharacterTest, FilesOfTheUsersOwnKeepTheTagFolder) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  dir_.Write("hero2/Hero_X_tag/notes.txt", "mine");
  // A folder inside the tag folder that bears the name of one of the character's files. It must
  // survive with its content, as notes.txt does.
  dir_.Write("hero2/Hero_X_tag/hero.air/inside.txt", "a folder of mine");

  CharacterOutcome outcome = Unpatch();
  // The character counts as un-patched because everything patching made is gone. The reason still
  // names the folder, so the user learns why it stayed.
  EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero_X_tag")),
            std::string::npos);
  EXPECT_FALSE(dir_.Exists("hero2/Hero X_tag.def"));
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag/hero.cns"));
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag/hero.cmd"));
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag/tag_system.cns"));
  EXPECT_EQ(dir_.Read("hero2/Hero_X_tag/notes.txt"), "mine");
  EXPECT_EQ(dir_.Read("hero2/Hero_X_tag/hero.air/inside.txt"),
            "a folder of mine");
  EXPECT_EQ(dir_.Read("hero2/hero.cns"), "[Statedef 0]");
}

TEST_F(UnpatchCharacterTest, TagDefinitionDeletedByHandStillCleansTheFolder) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  const std::string before = testing::SnapshotTree(Folder());
  // There is no tag definition and no copy of hero.cmd. The tag_system.cns written next is enough
  // to know the folder as one made by patching, and the missing copy is no failure.
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

TEST_F(UnpatchCharacterTest, NothingToUnpatchIsSkippedAndTouchesNothing) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  const std::string before = testing::SnapshotTree(Folder());
  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
  EXPECT_EQ(outcome.reason, kNotPatchedReason);
  // Stricter than the snapshot: not even an attempt to delete was made.
  EXPECT_EQ(fs_.calls().remove_file, 0);
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);

  // A second un-patch after a real one finds nothing either.
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  // A tag definition without any tag folder is enough to count as patched.
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kSkipped);
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

TEST_F(UnpatchCharacterTest, LeavesATagDefinitionOfTheUsersOwnAlone) {
  // Never patched, or patched with the user's own definition put in place
  // since: either way the character is not un-patched and nothing goes.
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  // The second round adds a tag folder with a tag_system.cns in it. Even then the foreign
  // definition decides, and the folder stays as well.
  for (bool with_folder : {false, true}) {
    SCOPED_TRACE(with_folder ? "with a tag folder" : "alone");
    dir_.Write("hero2/Hero X_tag.def", "[Info]\r\nname = my team\r\n");
    if (with_folder) dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
    const std::string before = testing::SnapshotTree(Folder());
    CharacterOutcome outcome = Unpatch();
    EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
    EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero X_tag.def") +
                                  ": is not a tag definition"),
              std::string::npos)
        << outcome.reason;
    // fs_ is shared by both rounds, so a count of 0 after the second covers the first too.
    EXPECT_EQ(fs_.calls().remove_file, 0);
    EXPECT_EQ(testing::SnapshotTree(Folder()), before);
  }
}

TEST_F(UnpatchCharacterTest, LeavesALinkWhereTheTagDefinitionGoesAlone) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  // The target holds a genuine tag definition, so only its being reached through a link can be the
  // cause of the skip.
  dir_.Write("elsewhere/team.def", kHeroTagDefinition);
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  if (!testing::MakeSymlink(dir_.Path("elsewhere/team.def"),
                            dir_.Path("hero2/Hero X_tag.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  // Taken of the whole temporary folder, so a change to the link's target in elsewhere would show
  // as well.
  const std::string before = testing::SnapshotTree(dir_.path());
  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
  EXPECT_NE(
      outcome.reason.find(dir_.Path("hero2/Hero X_tag.def") + ": is a link"),
      std::string::npos)
      << outcome.reason;
  EXPECT_EQ(testing::SnapshotTree(dir_.path()), before);
}

TEST_F(UnpatchCharacterTest, SymlinkedTagFolderIsRefused) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  // The files behind the link bear the very names un-patching deletes, so following the link would
  // destroy them.
  dir_.Write("elsewhere/hero.cns", "not ours");
  dir_.Write("elsewhere/tag_system.cns", "not ours");
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  if (!testing::MakeSymlink(dir_.Path("elsewhere"),
                            dir_.Path("hero2/Hero_X_tag"),
                            /*to_folder=*/true)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero_X_tag")),
            std::string::npos);
  EXPECT_EQ(fs_.calls().remove_file, 0);
  EXPECT_EQ(dir_.Read("elsewhere/hero.cns"), "not ours");
  EXPECT_EQ(dir_.Read("elsewhere/tag_system.cns"), "not ours");
  // The refusal comes before the first delete. The tag definition is genuine and would otherwise
  // have gone first.
  EXPECT_TRUE(dir_.Exists("hero2/Hero X_tag.def"));
}

TEST_F(UnpatchCharacterTest, LinksInsideTheTagFolderAreRemovedNotFollowed) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  if (!testing::MakeSymlink(dir_.Path("hero2/hero.cmd"),
                            dir_.Path("hero2/Hero_X_tag/hero.cmd"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  // The link bears the name of a copy and is deleted as one; the hero.cmd it points to has to keep
  // its content.
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag"));
  EXPECT_EQ(dir_.Read("hero2/hero.cmd"), "[Statedef -1]");
}

TEST_F(UnpatchCharacterTest, NamesThatLeaveTheTagFolderAreNotDeleted) {
  // A value of ".." would make "<tag folder>/.." the character folder.
  MakeCharacter("cns = ..\r\nst = data/\r\ncmd = hero.cmd\r\n");
  // `cns` and `st` give no usable file name: ".." leads out of the tag folder, and "data/" has
  // nothing after its slash. That leaves hero.cmd and tag_system.cns to delete.
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  // Comparing the parent of each deleted path shows that no delete was aimed outside the tag
  // folder, even one that would have failed.
  for (const std::string& path : fs_.removed_paths()) {
    EXPECT_EQ(stdfs::path(path).parent_path(),
              stdfs::path(dir_.Path("hero2/Hero_X_tag")))
        << path;
  }
  EXPECT_TRUE(dir_.Exists("hero2/hero.cmd"));
}

TEST_F(UnpatchCharacterTest, TagDefinitionThatCannotBeDeletedStopsTheWork) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  const std::string tag_definition = dir_.Path("hero2/Hero X_tag.def");
  // Only the tag definition resists. Because it is the first to go, its failure ends the work
  // while the copies it names are still there.
  fs_.FailRemovesWhere(
      [&](const std::string& path) { return path == tag_definition; });

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero X_tag.def")),
            std::string::npos);
  EXPECT_NE(outcome.reason.find("injected failure"), std::string::npos);
  // The patched variant stays whole.
  EXPECT_TRUE(dir_.Exists("hero2/Hero_X_tag/hero.cns"));
}

TEST_F(UnpatchCharacterTest, CopyThatCannotBeDeletedFailsButOthersGo) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  dir_.Write("hero2/Hero_X_tag/hero.cmd", "x");
  dir_.Write("hero2/Hero_X_tag/tag_system.cns", "x");
  const std::string copy = dir_.Path("hero2/Hero_X_tag/hero.cmd");
  // One copy in the middle resists; the checks below show that the work goes on past it and still
  // reports a failure.
  fs_.FailRemovesWhere([&](const std::string& path) { return path == copy; });

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero_X_tag/hero.cmd")),
            std::string::npos);
  EXPECT_FALSE(dir_.Exists("hero2/Hero X_tag.def"));
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag/hero.cns"));
  EXPECT_TRUE(dir_.Exists("hero2/Hero_X_tag/hero.cmd"));
  // The tag system file stays while a copy does: the folder is still known
  // as Zendri's, and the next try takes the rest.
  EXPECT_TRUE(dir_.Exists("hero2/Hero_X_tag/tag_system.cns"));
  fs_.ClearFaults();
  // This try starts without a tag definition and without hero.cns, and takes the remaining copy,
  // then the tag system file, then the folder.
  EXPECT_EQ(Unpatch().kind, OutcomeKind::kUnpatched);
  EXPECT_FALSE(dir_.Exists("hero2/Hero_X_tag"));
}

TEST_F(UnpatchCharacterTest, UnreadableDefinitionTouchesNothing) {
  MakeCharacter("cns = hero.cns\r\nst = hero.cns\r\ncmd = hero.cmd\r\n");
  dir_.Write("hero2/Hero X_tag.def", kHeroTagDefinition);
  dir_.Write("hero2/Hero_X_tag/hero.cns", "x");
  // The names of the copies come from the definition. If it cannot be read they are unknown, so
  // not even the tag definition may be deleted.
  fs_.FailReadsOf(dir_.Path("hero2/Hero X.def"));
  const std::string before = testing::SnapshotTree(Folder());

  CharacterOutcome outcome = Unpatch();
  EXPECT_EQ(outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(outcome.reason.find(dir_.Path("hero2/Hero X.def")),
            std::string::npos);
  EXPECT_EQ(testing::SnapshotTree(Folder()), before);
}

TEST(RemoveFolderQuietlyTest, RemovesOnlyEmptyFolders) {
  testing::TempDir dir;
  FileSystem& fs = FileSystem::Default();
  dir.Write("full/a.txt", "a");
  // Made directly, since Write would put a file into it.
  stdfs::create_directory(dir.Path("empty"));
  // Three cases in turn: an empty folder goes, a full one stays with its file, and a missing one
  // passes without any error reaching the caller.
  RemoveFolderQuietly(fs, dir.Path("empty"));
  RemoveFolderQuietly(fs, dir.Path("full"));
  RemoveFolderQuietly(fs, dir.Path("missing"));
  EXPECT_FALSE(dir.Exists("empty"));
  EXPECT_EQ(dir.Read("full/a.txt"), "a");
}

TEST(UnpatchRealCharacterTest, KungFuManPatchedByHandThenUnpatched) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path(), "kfm"));
  const std::string before = testing::SnapshotTree(dir.Path("kfm"));
  // The name has no blank, so here the tag definition and the tag folder share the same beginning,
  // kfm_tag.
  dir.Write("kfm/kfm_tag.def", "[Files]\r\nst9 = kfm_tag/tag_system.cns\r\n");
  // The content of the copies does not matter, as they are found by name: kfm.cns and kfm.cmd have
  // to be what the real definition leads to, or they would stay behind and the snapshot would
  // differ.
  dir.Write("kfm/kfm_tag/kfm.cns", "x");
  dir.Write("kfm/kfm_tag/kfm.cmd", "x");
  dir.Write("kfm/kfm_tag/tag_system.cns", "x");
  CharacterOutcome outcome = UnpatchCharacter(
      FileSystem::Default(), dir.Path("kfm"), dir.Path("kfm/kfm.def"));
  EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched) << outcome.reason;
  EXPECT_EQ(testing::SnapshotTree(dir.Path("kfm")), before);
}

}  // namespace
}  // namespace zendri
