/*
 * Runs patching and un-patching over a whole directory of characters on real files in temporary
 * folders. A test scans the directory into entries, marks them selected and hands them to
 * RunPatchBatch. It then scans again and hands the fresh entries to RunUnpatchBatch. The entries
 * carry state between the caller and a run: a run clears the selected mark of the characters it
 * has dealt with, so the lists are scanned anew before the next run. Results are judged from three
 * sides: the returned BatchResult, what the observer recorded, and a snapshot of the directory.
 */
#include "unpatch/unpatch_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "characters/character_scan.h"
#include "engine/batch_run.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "support/faulty_file_system.h"
#include "support/recording_observer.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// The patch lives in home_ and the characters in chars_, two separate folders, so a snapshot of
// chars_ shows only what the runs did to the characters.
class UnpatchBatchTest : public ::testing::Test {
 protected:
  // The patch has to be in home_ before a test calls RunPatchBatch, which is given that folder and
  // the patch's name.
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
  }

  // Left to each test rather than done in SetUp, because the test on real characters needs chars_
  // to hold only those. The copy merges into the existing folder, so the examples land as
  // chars_/ember, chars_/moss and so on.
  void CopyExamples() {
    stdfs::copy(testing::SourceDir() + "/examples/chars", chars_.path(),
                stdfs::copy_options::recursive);
  }

  // Every character of the directory, all selected.
  std::vector<CharacterEntry> AllSelected() {
    // Each call reads the disk again, so a list taken after a run has every mark set anew,
    // whatever the run did to the earlier list.
    Result<std::vector<CharacterEntry>> found = FindCharacters(
        FileSystem::Default(), chars_.path(), NameDisplayOption::kByFolderName);
    EXPECT_OK(found);
    // gtest's ASSERT macros cannot be used in a function that returns a value, so a failed scan is
    // noted by EXPECT_OK and goes on as an empty list.
    std::vector<CharacterEntry> entries =
        found.ok() ? *found : std::vector<CharacterEntry>{};
    for (CharacterEntry& entry : entries) entry.selected = true;
    return entries;
  }

  // Patches every character, then un-patches them all, and checks that the
  // character directory is byte for byte what it was.
  void PatchAndUnpatchRestoresEverything() {
    const std::string before = testing::SnapshotTree(chars_.path());
    std::vector<CharacterEntry> entries = AllSelected();
    // With no characters the loops below would check nothing and still pass.
    ASSERT_FALSE(entries.empty());
    testing::RecordingObserver patching;
    Result<BatchResult> patched = RunPatchBatch(
        FileSystem::Default(), home_.path(), "Zendri Tag", entries, patching);
    ASSERT_OK(patched);
    for (const CharacterOutcome& outcome : patched->outcomes) {
      EXPECT_EQ(outcome.kind, OutcomeKind::kPatched)
          << outcome.def_path << ": " << outcome.reason;
    }
    // Guards the last comparison: if patching had changed nothing, the directory would equal
    // `before` without any un-patching.
    ASSERT_NE(testing::SnapshotTree(chars_.path()), before);

    // The patch run has cleared the marks in the old list, and a run with nothing selected is
    // refused, so the un-patch run needs a new one.
    entries = AllSelected();
    testing::RecordingObserver unpatching;
    Result<BatchResult> unpatched =
        RunUnpatchBatch(FileSystem::Default(), entries, unpatching);
    ASSERT_OK(unpatched);
    EXPECT_EQ(unpatched->done, unpatched->total);
    for (const CharacterOutcome& outcome : unpatched->outcomes) {
      EXPECT_EQ(outcome.kind, OutcomeKind::kUnpatched)
          << outcome.def_path << ": " << outcome.reason;
      // An un-patched character can still carry a reason, for example when its tag folder had to
      // stay, so the kind alone would not prove that everything went.
      EXPECT_EQ(outcome.reason, "");
    }
    EXPECT_EQ(testing::SnapshotTree(chars_.path()), before);
  }

  testing::TempDir home_, chars_;
};

TEST_F(UnpatchBatchTest, PatchThenUnpatchLeavesTheExamplesAsTheyWere) {
  CopyExamples();
  PatchAndUnpatchRestoresEverything();
}

TEST_F(UnpatchBatchTest, PatchThenUnpatchLeavesRealCharactersAsTheyWere) {
  ZENDRI_REQUIRE_SHARED_DATA();
  ASSERT_TRUE(testing::CopySharedCharacters(chars_.path()));
  PatchAndUnpatchRestoresEverything();
}

// The first number of the summary counts characters un-patched, the second those selected. Three
// are selected and one was never patched, so it reads 2/3.
TEST_F(UnpatchBatchTest, CountsOnlyCharactersReallyUnpatched) {
  CopyExamples();
  std::vector<CharacterEntry> entries = AllSelected();
  // The indexes below rely on exactly three entries with moss in the middle.
  ASSERT_EQ(entries.size(), 3u);
  entries[1].selected = false;  // moss stays unpatched
  testing::RecordingObserver observer;
  ASSERT_OK(RunPatchBatch(FileSystem::Default(), home_.path(), "Zendri Tag",
                          entries, observer));

  entries = AllSelected();
  testing::RecordingObserver unpatching;
  // A clock that stands still makes the time taken 5.0 - 5.0 = 0, so the summary can be compared
  // word for word.
  Result<BatchResult> result = RunUnpatchBatch(FileSystem::Default(), entries,
                                               unpatching, [] { return 5.0; });
  ASSERT_OK(result);
  EXPECT_EQ(result->summary,
            "Un-Patching Completed: Un-Patched 2/3 characters in 0 seconds");
  ASSERT_EQ(result->outcomes.size(), 3u);
  EXPECT_EQ(result->outcomes[1].kind, OutcomeKind::kSkipped);
  // The bar moves once per character, whatever happened to it.
  EXPECT_EQ(unpatching.percents_done, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(result->tag_def_files, "");
  // The skipped character loses its mark as well: it was dealt with, even though there was nothing
  // to undo.
  for (const CharacterEntry& entry : entries) EXPECT_FALSE(entry.selected);
}

// A character folder the scan cannot list is not left out unsaid: both
// runs name it with the reason and count it among the characters not done.
TEST_F(UnpatchBatchTest, AFolderThatCannotBeListedIsNamedAndCounted) {
  CopyExamples();
  const std::string moss = chars_.Path("moss");
  testing::FaultyFileSystem fs;
  // Only the exact path of moss fails, so the other two characters are scanned and worked on as
  // usual.
  fs.FailListingsWhere([&](const std::string& path) { return path == moss; });
  // The order matters: the patch round leaves two characters patched, which gives the un-patch
  // round its two to restore. Both rounds therefore expect 2 done of 3.
  for (const bool patching : {true, false}) {
    SCOPED_TRACE(patching ? "patch" : "un-patch");
    // The scan goes through the same faulty file system and still succeeds as a whole. The folder
    // it could not list comes back as an entry, which lets the run report it.
    Result<std::vector<CharacterEntry>> found =
        FindCharacters(fs, chars_.path(), NameDisplayOption::kByFolderName);
    ASSERT_OK(found);
    std::vector<CharacterEntry> entries = *found;
    for (CharacterEntry& entry : entries) entry.selected = true;
    testing::RecordingObserver observer;
    Result<BatchResult> result =
        patching ? RunPatchBatch(fs, home_.path(), "Zendri Tag", entries,
                                 observer, [] { return 0.0; })
                 : RunUnpatchBatch(fs, entries, observer, [] { return 0.0; });
    ASSERT_OK(result);
    EXPECT_EQ(result->done, 2);
    EXPECT_EQ(result->total, 3);
    ASSERT_EQ(observer.outcomes.size(), 3u);
    const CharacterOutcome& unread = observer.outcomes[1];
    EXPECT_EQ(unread.kind, OutcomeKind::kFailed);
    EXPECT_NE(unread.reason.find(moss + ": injected failure"),
              std::string::npos)
        << unread.reason;
  }
}

// One folder reached twice within a directory (a link beside it) is worked
// on once, whichever thread reaches it first: the other name is skipped,
// naming the first, every time. Two definitions whose tag folders come out
// the same are not both worked on: the second fails, naming the first.
TEST_F(UnpatchBatchTest, AFolderLinkedTwiceAndTagNamesThatMeet) {
  CopyExamples();
  if (!testing::MakeSymlink(chars_.Path("ember"), chars_.Path("ember~alias"),
                            /*to_folder=*/true)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  stdfs::copy(chars_.Path("moss"), chars_.Path("pair"),
              stdfs::copy_options::recursive);
  // Blanks become underscores in the name of a tag folder, so "k fm.def" and "k_fm.def" both lead
  // to k_fm_tag.
  stdfs::rename(chars_.Path("pair/moss.def"), chars_.Path("pair/k fm.def"));
  stdfs::copy(chars_.Path("pair/k fm.def"), chars_.Path("pair/k_fm.def"));
  const std::string before = testing::SnapshotTree(chars_.path());
  // With four threads the order in which folders are reached may differ from round to round, while
  // the outcomes may not.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const bool patching : {true, false}) {
      SCOPED_TRACE(patching ? "patch" : "un-patch");
      std::vector<CharacterEntry> entries = AllSelected();
      // Three examples, the link beside ember and the two definitions in pair make 6.
      ASSERT_EQ(entries.size(), 6u);
      testing::RecordingObserver observer;
      Result<BatchResult> result =
          patching
              ? RunPatchBatch(FileSystem::Default(), home_.path(), "Zendri Tag",
                              entries, observer, SteadyClock(), 4)
              : RunUnpatchBatch(FileSystem::Default(), entries, observer,
                                SteadyClock(), 4);
      ASSERT_OK(result);
      // Of the 6, the linked name is skipped and k_fm.def fails, which leaves 4.
      EXPECT_EQ(result->done, 4);
      for (const CharacterOutcome& outcome : result->outcomes) {
        const std::string name =
            stdfs::path(outcome.def_path).filename().string();
        const std::string folder =
            stdfs::path(outcome.def_path).parent_path().filename().string();
        if (folder == "ember~alias") {
          EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
          EXPECT_NE(
              outcome.reason.find("the same folder as " + chars_.Path("ember")),
              std::string::npos)
              << outcome.reason;
        } else if (name == "k_fm.def") {
          EXPECT_EQ(outcome.kind, OutcomeKind::kFailed);
          EXPECT_NE(outcome.reason.find("its tag folder k_fm_tag is also "
                                        "that of " +
                                        chars_.Path("pair/k fm.def")),
                    std::string::npos)
              << outcome.reason;
        } else {
          EXPECT_TRUE(outcome.done())
              << outcome.def_path << ": " << outcome.reason;
        }
      }
      // The tag definition keeps the blank that its tag folder loses. The two definitions
      // therefore clash over the folder only, and these checks show which of them was worked on.
      EXPECT_EQ(stdfs::exists(chars_.Path("pair/k fm_tag.def")), patching);
      EXPECT_FALSE(stdfs::exists(chars_.Path("pair/k_fm_tag.def")));
    }
    // Each round has to end where it began, or the next would start from half-patched characters.
    EXPECT_EQ(testing::SnapshotTree(chars_.path()), before);
  }
}

TEST_F(UnpatchBatchTest, StopEndsTheRunBetweenCharacters) {
  CopyExamples();
  std::vector<CharacterEntry> entries = AllSelected();
  testing::RecordingObserver observer;
  ASSERT_OK(RunPatchBatch(FileSystem::Default(), home_.path(), "Zendri Tag",
                          entries, observer));
  entries = AllSelected();
  testing::RecordingObserver unpatching;
  // The stop comes after the first character, so one of the three is done and two are left
  // patched.
  unpatching.stop_after = 1;
  // On one thread Stop ends the run right after the character in hand; on
  // several the folders in hand finish too (threaded_runs_test.cc).
  Result<BatchResult> result = RunUnpatchBatch(FileSystem::Default(), entries,
                                               unpatching, SteadyClock(), 1);
  // A stopped run is still a successful result; `stopped` is what tells it apart from a finished
  // one.
  ASSERT_OK(result);
  EXPECT_TRUE(result->stopped);
  EXPECT_EQ(result->done, 1);
  EXPECT_EQ(result->total, 3);
  EXPECT_FALSE(entries[0].selected);
  // Characters the run did not reach keep their mark, so the same list can be handed to another
  // run.
  EXPECT_TRUE(entries[1].selected);
  EXPECT_TRUE(entries[2].selected);
  EXPECT_FALSE(chars_.Exists("ember/ember_tag.def"));
  EXPECT_TRUE(chars_.Exists("moss/moss_tag.def"));
}

// The deletes are made durable together at the end: each folder an entry
// was removed from is flushed once, and a failed flush is told in the
// summary as a patch run tells it.
TEST_F(UnpatchBatchTest, FlushesTheFoldersItChangedAtTheEnd) {
  CopyExamples();
  std::vector<CharacterEntry> entries = AllSelected();
  testing::RecordingObserver observer;
  ASSERT_OK(RunPatchBatch(FileSystem::Default(), home_.path(), "Zendri Tag",
                          entries, observer));
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    if (fail) {
      // The first round has un-patched everything, so the characters must be patched again before
      // the failing round has anything to delete.
      entries = AllSelected();
      ASSERT_OK(RunPatchBatch(FileSystem::Default(), home_.path(), "Zendri Tag",
                              entries, observer));
    }
    entries = AllSelected();
    // Made anew in each round, so its lists of removed and flushed paths hold this un-patch run
    // alone. Patching goes through the default file system and adds nothing to them.
    testing::FaultyFileSystem fs;
    const std::string ember = chars_.Path("ember");
    if (fail) {
      fs.FailFlushesWhere(
          [&ember](const std::string& path) { return path == ember; });
    }
    testing::RecordingObserver unpatching;
    Result<BatchResult> result =
        RunUnpatchBatch(fs, entries, unpatching, [] { return 0.0; });
    ASSERT_OK(result);
    // A failed flush does not turn a character into a failed one: the deletes themselves were
    // carried out, so 3 are done in both rounds.
    EXPECT_EQ(result->done, 3);
    // The folders that held a removed entry; removing ember/ember_tag.def, for instance, adds
    // ember.
    std::set<std::string> changed;
    for (const std::string& path : fs.removed_paths()) {
      changed.insert(FolderOfPath(path));
    }
    ASSERT_FALSE(changed.empty());
    std::vector<std::string> flushed = fs.flushed_paths();
    // std::includes needs both ranges sorted, and the set already is. Sorting also brings equal
    // paths next to each other for the check on duplicates.
    std::sort(flushed.begin(), flushed.end());
    // The removed tag folders, too, were removed from the character
    // folders, which are among those changed.
    EXPECT_TRUE(std::includes(flushed.begin(), flushed.end(), changed.begin(),
                              changed.end()));
    // No two neighbours are equal, so no folder was flushed twice.
    EXPECT_EQ(std::adjacent_find(flushed.begin(), flushed.end()),
              flushed.end());
    if (fail) {
      EXPECT_EQ(result->summary,
                "Un-Patching Completed: Un-Patched 3/3 characters in 0 "
                "seconds" +
                    std::string(kFlushFailedWords) + ember +
                    ": injected failure");
    } else {
      EXPECT_OK(result->flush);
      EXPECT_EQ(result->summary,
                "Un-Patching Completed: Un-Patched 3/3 characters in 0 "
                "seconds");
    }
  }
}

TEST_F(UnpatchBatchTest, RefusedWhenNothingIsSelected) {
  CopyExamples();
  std::vector<CharacterEntry> entries = AllSelected();
  for (CharacterEntry& entry : entries) entry.selected = false;
  testing::RecordingObserver observer;
  Result<BatchResult> result =
      RunUnpatchBatch(FileSystem::Default(), entries, observer);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.status().message(), kNoCharactersToUnpatch);
  EXPECT_TRUE(result.status().IsNothingSelected());
  // The refusal comes before the observer is told anything, so a user sees no run begin.
  EXPECT_TRUE(observer.calls.empty());
}

}  // namespace
}  // namespace zendri
