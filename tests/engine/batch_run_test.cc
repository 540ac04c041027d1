/*
 * Tests patching a list of characters in one go: the texts it reports, the tag state numbers it
 * picks, and what it writes and flushes. The free functions for summary, percentage and report
 * lines are tested with plain values. BatchRunTest builds real folders from the example
 * characters, runs RunPatchBatch on them, and compares the result, the observer's calls and the
 * files on disk. The entries are shared state: a run clears `selected` on those it has dealt with,
 * so later checks read the list as the run left it.
 */
#include "engine/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "support/faulty_file_system.h"
#include "support/real_disk_file_system.h"
#include "support/recording_observer.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// Seconds are cut (42.7 gives 42), while minutes count from whole seconds: 599.8 is taken as 600
// and gives "10 minutes", not 9.9. A full number of minutes has no decimal, but a cut one keeps
// its zero: 61.5 gives "1.0 minutes".
TEST(CompletionSummaryTest, SecondsUpToAMinuteThenMinutesCutToOneDigit) {
  struct Case {
    double elapsed;
    const char* end;
  };
  const Case cases[] = {
      {42.7, "42 seconds"},
      {0.3, "0 seconds"},
      {0, "0 seconds"},
      {60.4, "60 seconds"},
      {60.5, "60 seconds"},
      {61.5, "1.0 minutes"},
      {90, "1.5 minutes"},
      {120, "2 minutes"},
      {599.8, "10 minutes"},
      {66, "1.1 minutes"},
      {3599, "59.9 minutes"},
      {7200.2, "120 minutes"},
      // A clock that went backwards shows no negative time.
      {-3, "0 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_EQ(
        CompletionSummary(kPatchSummaryWords, 5, 5, c.elapsed),
        std::string("Patching Completed: Patched 5/5 characters in ") + c.end);
  }
  // There is no singular form: 1.2 seconds gives "1 seconds".
  EXPECT_EQ(CompletionSummary(kUnpatchSummaryWords, 2, 3, 1.2),
            "Un-Patching Completed: Un-Patched 2/3 characters in 1 seconds");
}

// 1 of 8 is 12.5 and gives 13; 1 of 200 is 0.5 and gives 1. A total of zero gives 0 instead of a
// division by zero.
TEST(ProgressPercentTest, HalvesRoundUp) {
  struct Case {
    int32_t done, total, percent;
  };
  const Case cases[] = {{1, 8, 13}, {0, 8, 0},   {8, 8, 100}, {1, 3, 33},
                        {2, 3, 67}, {1, 200, 1}, {0, 0, 0},   {3, 8, 38}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent)
        << c.done << "/" << c.total;
  }
}

// Both calls append to the same string. The second finds text there, so it puts a line break first
// and uses the wider gap; no break follows the last line.
TEST(MissingMoveReportTest, FirstLineHasSevenBlanksLaterLinesEight) {
  std::string report;
  AddMissingMoveLine(report, "Kai", "Assist", "/chars/kai/kai.def");
  AddMissingMoveLine(report, "Moss", "Hyper", "/chars/moss/moss.def");
  EXPECT_EQ(report,
            "Kai - is missing the following move: Assist       "
            "(/chars/kai/kai.def)\r\n"
            "Moss - is missing the following move: Hyper        "
            "(/chars/moss/moss.def)");
}

// A clock for tests: each call gives the next time.
Clock TimesOf(std::vector<double> times) {
  // The position is held through a shared pointer so that copies of the returned clock go on from
  // one another, and so that the lambda can advance it without being mutable.
  auto next = std::make_shared<size_t>(0);
  return [times, next] {
    // Calls past the end repeat the last time. `times` must not be empty, or size() - 1 wraps
    // round and the index is out of range.
    double t = times[std::min(*next, times.size() - 1)];
    ++*next;
    return t;
  };
}

// Sets up one home folder with a patch and one folder of characters for each test. AddCharacter
// fills the second and `entries_` together, and Run hands both to RunPatchBatch with the recording
// observer.
class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The patch is copied because tests put altered patches beside it and a run writes Config.ini
    // into the same folder.
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
    patch_path_ = home_.Path("zendri_tag.ini");
  }

  // Copies of the demo characters: `folder` gets the files of `example`
  // (ember, moss or Rook), its definition renamed after the folder.
  void AddCharacter(const std::string& folder, const std::string& example,
                    bool selected = true) {
    const stdfs::path from =
        stdfs::path(testing::SourceDir()) / "examples/chars" / example;
    const stdfs::path to = stdfs::path(chars_.path()) / folder;
    // Only the definition is renamed below; the other files keep the example's names, so folder
    // "b" made from moss holds b.def and moss.cmd. Using a folder name twice throws, as the copy
    // does not overwrite files.
    stdfs::copy(from, to, stdfs::copy_options::recursive);
    const std::string def = (to / (folder + ".def")).string();
    stdfs::rename(to / (example + ".def"), def);
    entries_.push_back({folder, def, selected});
  }

  // The clock is taken by reference, so a temporary such as TimesOf({0, 1}) lives until the full
  // expression that calls Run ends. Tests that depend on characters being handled one after
  // another pass 1 for `threads`.
  Result<BatchResult> Run(const std::string& title = "Zendri Tag",
                          const Clock& clock = SteadyClock(),
                          FileSystem& fs = FileSystem::Default(),
                          int32_t threads = 0) {
    return RunPatchBatch(fs, home_.path(), title, entries_, observer_, clock,
                         threads);
  }

  // The setting holds the path of the patch file, not its title, so tests compare it with
  // `patch_path_`.
  std::string StoredPatch() const {
    return ReadIniValue(FileSystem::Default(), home_.Path("Config.ini"),
                        "Options", "patch");
  }
  // Taken before and after a run, two equal snapshots show that no character was changed.
  std::string Chars() const { return testing::SnapshotTree(chars_.path()); }

  // Two separate folders, so that Config.ini in the home folder does not show up in a snapshot of
  // the characters.
  testing::TempDir home_, chars_;
  std::string patch_path_;
  // The outcomes of a run come in the order of the selected entries here.
  std::vector<CharacterEntry> entries_;
  testing::RecordingObserver observer_;
};

// The selected entry stands between two others, so its outcome has index 0 while its entry has
// index 1. The total counts selected entries, not the whole list.
TEST_F(BatchRunTest, PatchesOnlyTheSelectedEntries) {
  AddCharacter("a", "ember", false);
  AddCharacter("b", "ember", true);
  AddCharacter("c", "ember", false);
  Result<BatchResult> result = Run();
  ASSERT_OK(result);
  EXPECT_EQ(result->done, 1);
  EXPECT_EQ(result->total, 1);
  EXPECT_FALSE(result->stopped);
  ASSERT_EQ(result->outcomes.size(), 1u);
  EXPECT_EQ(result->outcomes[0].def_path, entries_[1].def_path);
  // The first 40 characters end inside "characters", before the elapsed time, which differs from
  // run to run with the real clock.
  EXPECT_EQ(result->summary.substr(0, 40),
            "Patching Completed: Patched 1/1 characte");
  EXPECT_EQ(result->tag_def_files,
            ";Tag def files...ctrl + c to copy\r\nb/b_tag.def");
  EXPECT_TRUE(chars_.Exists("b/b_tag.def"));
  EXPECT_FALSE(chars_.Exists("a/a_tag.def"));
  EXPECT_FALSE(chars_.Exists("c/c_tag.def"));
  // The run cleared the mark of "b"; the other two were not selected to begin with.
  for (const CharacterEntry& entry : entries_) EXPECT_FALSE(entry.selected);
  EXPECT_EQ(StoredPatch(), patch_path_);
}

// The observer's calls without the Yields a run on several threads makes
// while it waits for a character, which depend on timing: a Yield is kept
// only right after a character's OnCharacterDone, once.
std::vector<std::string> CallsBesideWaiting(
    const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    // rfind with position 0 tests for a prefix. From "yield", "done 0", "yield", "yield" this
    // keeps "done 0" and one "yield": the first has nothing before it, and the last follows a
    // "yield" already kept.
    if (call == "yield" &&
        (kept.empty() || kept.back().rfind("done ", 0) != 0)) {
      continue;
    }
    kept.push_back(call);
  }
  return kept;
}

TEST_F(BatchRunTest, TellsTheObserverInOrder) {
  AddCharacter("kai", "ember");
  // The clock starts at 100, not 0, so the "0 seconds" expected below can come only from the
  // difference of 0.4.
  ASSERT_OK(Run("Zendri Tag", TimesOf({100, 100.4})));
  EXPECT_EQ(CallsBesideWaiting(observer_.calls),
            (std::vector<std::string>{
                "status Loading Patches", "progress 0/1 kai",
                "progress 1/1 kai", "tagdefs", "done 0", "yield",
                "status Patching Completed: Patched 1/1 characters in 0 "
                "seconds"}));
}

TEST_F(BatchRunTest, OnlyCharactersReallyPatchedCount) {
  AddCharacter("a", "ember");
  AddCharacter("b", "ember");
  // Without this file "b" cannot be patched. It stands between two whole characters to show that
  // the run goes on after it.
  stdfs::remove(chars_.Path("b/ember.air"));
  AddCharacter("c", "ember");
  Result<BatchResult> result = Run("Zendri Tag", TimesOf({0, 61.5}));
  ASSERT_OK(result);
  EXPECT_EQ(result->summary,
            "Patching Completed: Patched 2/3 characters in 1.0 minutes");
  ASSERT_EQ(result->outcomes.size(), 3u);
  EXPECT_EQ(result->outcomes[1].kind, OutcomeKind::kSkipped);
  EXPECT_NE(result->outcomes[1].reason.find("ember.air"), std::string::npos);
  // The skipped character leaves no line, but the bar still moves for it.
  EXPECT_EQ(result->tag_def_files,
            ";Tag def files...ctrl + c to copy\r\na/a_tag.def\r\nc/c_tag.def");
  // Each character moves the progress twice, before it with the count so far and after it with one
  // more: 0 and 1 for "a", 1 and 2 for "b", 2 and 3 for "c".
  EXPECT_EQ(observer_.percents_done, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(observer_.tag_def_files, result->tag_def_files);
}

// The real disk, where memory runs out while one file is being read or
// worked on (the allocation throws, as it does when the system has no more
// to give).
class AllocationFailingFileSystem : public testing::RealDiskFileSystem {
 public:
  // The path is compared as plain text, so it must be spelled just as the run spells it when it
  // reads the file.
  explicit AllocationFailingFileSystem(std::string path)
      : path_(std::move(path)) {}
  Result<std::string> ReadFile(const std::string& path) override {
    // This leaves as an exception, not as an error Result, so a run that checked only the returned
    // status would not notice it.
    if (path == path_) throw std::bad_alloc();
    return RealDiskFileSystem::ReadFile(path);
  }

 private:
  std::string path_;
};

// Memory running out fails the character in hand, naming it; the others
// are patched and the run's report and summary still come out.
TEST_F(BatchRunTest, MemoryRunningOutFailsOnlyTheCharacterInHand) {
  AddCharacter("a", "ember");
  AddCharacter("b", "moss");
  AddCharacter("c", "Rook");
  // The file is still called moss.cmd because AddCharacter renames only the definition.
  AllocationFailingFileSystem fs(chars_.Path("b/moss.cmd"));
  Result<BatchResult> result =
      Run("Zendri Tag", TimesOf({0, 1}), fs, /*threads=*/1);
  ASSERT_OK(result);
  EXPECT_EQ(result->summary,
            "Patching Completed: Patched 2/3 characters in 1 seconds");
  ASSERT_EQ(result->outcomes.size(), 3u);
  // Running out of memory counts as a failure, whereas a missing file makes a character skipped.
  EXPECT_EQ(result->outcomes[1].kind, OutcomeKind::kFailed);
  // The reason begins with the character's definition, not with the file whose reading failed.
  EXPECT_EQ(
      result->outcomes[1].reason,
      chars_.Path("b/b.def") + ": not enough memory to patch this character");
  EXPECT_FALSE(stdfs::exists(chars_.Path("b/b_tag.def")));
  EXPECT_EQ(result->tag_def_files,
            ";Tag def files...ctrl + c to copy\r\na/a_tag.def\r\nc/c_tag.def");
}

// Two characters lack the same two moves, and a third already uses a number of the expected tag
// block. One run thus covers the order of the report and the shift of the numbers.
TEST_F(BatchRunTest, ReportsMissingMovesAndTheRunsTagStates) {
  AddCharacter("moss", "moss");
  AddCharacter("moss2", "moss");
  AddCharacter("crowded", "ember");
  // The report names a character as the list does: no quotes, no remark.
  const std::string moss2_def = chars_.Read("moss2/moss2.def");
  // Replaces the whole displayname line: the text before it, the new line, then the rest from the
  // old line's newline on, so the lines after it stay as they were.
  chars_.Write("moss2/moss2.def",
               moss2_def.substr(0, moss2_def.find("displayname")) +
                   "displayname = \"Moss Two\" ;Name of character to display" +
                   moss2_def.substr(
                       moss2_def.find("\n", moss2_def.find("displayname"))));
  // The character's own state 4501 pushes the tag states of the whole run
  // up.
  chars_.Write("crowded/ember.cns",
               chars_.Read("crowded/ember.cns") + "\r\n[Statedef 4501]\r\n");
  Result<BatchResult> result = Run();
  ASSERT_OK(result);
  EXPECT_EQ(result->done, 3);
  const std::string moss = entries_[0].def_path, moss2 = entries_[1].def_path;
  // The number of blanks is a parameter because the narrower gap belongs to the first line of the
  // whole report, not to the first line of each character.
  auto line = [](const char* name, const char* move, size_t blanks,
                 const std::string& def) {
    return std::string(name) + " - is missing the following move: " + move +
           std::string(blanks, ' ') + "(" + def + ")";
  };
  EXPECT_EQ(result->missing_moves, line("Moss", "Assist", 7, moss) + "\r\n" +
                                       line("Moss", "Hyper", 8, moss) + "\r\n" +
                                       line("Moss Two", "Assist", 8, moss2) +
                                       "\r\n" +
                                       line("Moss Two", "Hyper", 8, moss2));
  EXPECT_EQ(observer_.missing_moves, result->missing_moves);
  // The shifted numbers are no mismatch, because every character of the run got the same ones.
  EXPECT_TRUE(result->mismatches.empty());
  EXPECT_TRUE(observer_.mismatches.empty());
  ASSERT_TRUE(result->tag_states.has_value());
  // The block has eight numbers, normally 4501 to 4508. With 4501 taken, the next eight free ones
  // in a row are 4502 to 4509.
  EXPECT_EQ(result->tag_states->first, 4502);
  EXPECT_EQ(result->tag_states->last, 4509);
  // The block names a character by its entry, here the folder's name, whereas the report of
  // missing moves uses the display name.
  EXPECT_EQ(result->tag_states->used_by, std::vector<std::string>{"crowded"});
  EXPECT_EQ(result->tag_states_line,
            "Tag states of this run: 4502 to 4509 (4501 to 4508 are used by "
            "crowded); characters patched in other runs with other numbers "
            "cannot tag with these.");
}

// The tag states of every character of a run, as its tag system file
// numbers them.
std::vector<int32_t> TagStatesOf(const testing::TempDir& chars,
                                 const std::string& folder) {
  const std::string system =
      chars.Read(folder + "/" + folder + "_tag/tag_system.cns");
  std::vector<int32_t> numbers;
  // Each number is tried in turn, so the result comes in rising order whatever the order in the
  // file. The spelling must match exactly, including the capital S.
  for (int32_t n = 4400; n <= 4999; ++n) {
    if (system.find("[Statedef " + std::to_string(n) + "]") !=
        std::string::npos) {
      numbers.push_back(n);
    }
  }
  return numbers;
}

// A block must be free in every character at once. In the second row 4507 is taken, so the eight
// start at 4508. In the third, 4504 to 4509 between the two taken numbers are only six, so they
// start at 4511; a header in a remark, in small letters, counts as taken.
TEST_F(BatchRunTest, PartnersOfOneRunShareTheirTagStates) {
  struct Case {
    const char* name;
    std::vector<const char*> own_lines;  // added to the second one's states
    std::vector<int32_t> numbers;        // every character's tag states
    std::vector<std::string> used_by;
  };
  const Case cases[] = {
      {"the expected block is free",
       {},
       {4501, 4502, 4503, 4504, 4505, 4506, 4507, 4508},
       {}},
      {"one character defines a number of it",
       {"[Statedef 4507]"},
       {4508, 4509, 4510, 4511, 4512, 4513, 4514, 4515},
       {"b"}},
      {"a remark counts too",
       {";[statedef 4503] old", "[Statedef 4510]"},
       {4511, 4512, 4513, 4514, 4515, 4516, 4517, 4518},
       {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one fixture, so entries and folders of the row before must go. The folder
    // itself is made again because the copy in AddCharacter creates only the last folder of its
    // path.
    entries_.clear();
    stdfs::remove_all(chars_.path());
    stdfs::create_directories(chars_.path());
    AddCharacter("a", "ember");
    AddCharacter("b", "moss");
    AddCharacter("c", "Rook");
    std::string own;
    for (const char* line : c.own_lines) own += std::string("\r\n") + line;
    chars_.Write("b/moss.cns", chars_.Read("b/moss.cns") + own);
    Result<BatchResult> result = Run();
    ASSERT_OK(result);
    EXPECT_EQ(result->done, 3);
    EXPECT_TRUE(result->mismatches.empty());
    // All three folders are read, since "a" and "c" must move to the new numbers along with "b",
    // the one with the clash.
    for (const char* folder : {"a", "b", "c"}) {
      EXPECT_EQ(TagStatesOf(chars_, folder), c.numbers) << folder;
    }
    ASSERT_TRUE(result->tag_states.has_value());
    EXPECT_EQ(result->tag_states->first, c.numbers.front());
    EXPECT_EQ(result->tag_states->last, c.numbers.back());
    EXPECT_EQ(result->tag_states->used_by, c.used_by);
    // The line is there only to explain a shift, so it is empty exactly when nobody uses the
    // expected numbers.
    EXPECT_EQ(result->tag_states_line.empty(), c.used_by.empty());
  }
}

// Without eight free numbers in a row in some character, each gets numbers
// of its own and the ones that differ from the patch's are listed.
TEST_F(BatchRunTest, WithoutACommonBlockEachCharacterGetsItsOwnNumbers) {
  AddCharacter("a", "ember");
  AddCharacter("b", "moss");
  std::string crowded;
  // Taking every seventh number from 4507 up to 4997 leaves gaps of six, and 4501 to 4506 before
  // them are six as well. From 4501 to 4999 there are thus never eight free in a row.
  for (int32_t n = 4507; n <= 4999; n += 7) {
    crowded += "\r\n[Statedef " + std::to_string(n) + "]\r\n";
  }
  chars_.Write("b/moss.cns", chars_.Read("b/moss.cns") + crowded);
  Result<BatchResult> result = Run();
  ASSERT_OK(result);
  EXPECT_EQ(result->done, 2);
  EXPECT_FALSE(result->tag_states.has_value());
  EXPECT_EQ(result->tag_states_line, "");
  EXPECT_EQ(
      TagStatesOf(chars_, "a"),
      (std::vector<int32_t>{4501, 4502, 4503, 4504, 4505, 4506, 4507, 4508}));
  // "b" gets the eight lowest free numbers, stepping over its own 4507, so its highest is 4509.
  EXPECT_EQ(
      TagStatesOf(chars_, "b"),
      (std::vector<int32_t>{4501, 4502, 4503, 4504, 4505, 4506, 4508, 4509}));
  // Only "b" is listed: "a" ends at 4508, as the patch does.
  EXPECT_EQ(result->mismatches,
            std::vector<std::string>{"(" + entries_[1].def_path +
                                     ") Highest State #(4509)"});
  EXPECT_EQ(observer_.mismatches, result->mismatches);
}

TEST(TagStatesLineTest, NamesTheBlockAndWhoUsesTheExpectedOne) {
  // The expected range is passed in, and here it has seven numbers, so the wording does not depend
  // on a block of eight.
  TagStateBlock block{4511, 4517, {"Ayame", "Bront"}};
  EXPECT_EQ(TagStatesLine(block, 4501, 4507),
            "Tag states of this run: 4511 to 4517 (4501 to 4507 are used by "
            "Ayame, Bront); characters patched in other runs with other "
            "numbers cannot tag with these.");
  // When first and last are equal a single number is shown, and the verb changes to "is used".
  EXPECT_EQ(TagStatesLine({4502, 4502, {"Ayame"}}, 4501, 4501),
            "Tag states of this run: 4502 (4501 is used by Ayame); characters "
            "patched in other runs with other numbers cannot tag with these.");
}

TEST_F(BatchRunTest, AStopEndsTheWalkAfterTheCharacterInHand) {
  for (const char* folder : {"a", "b", "c", "d", "e"}) {
    AddCharacter(folder, "ember");
  }
  observer_.stop_after = 3;
  // On one thread Stop ends the walk right after the character in hand; on
  // several the folders in hand finish too (unpatch/threaded_runs_test.cc).
  Result<BatchResult> result =
      Run("Zendri Tag", SteadyClock(), FileSystem::Default(), 1);
  ASSERT_OK(result);
  // A stopped run is still a successful result. `total` stays at 5, so the summary tells how many
  // were left out.
  EXPECT_TRUE(result->stopped);
  EXPECT_EQ(result->done, 3);
  EXPECT_EQ(result->total, 5);
  EXPECT_EQ(result->summary.substr(0, 40),
            "Patching Completed: Patched 3/5 characte");
  // The third character was finished and lost its mark. The last two keep theirs, so a later run
  // with the same list would take them up.
  EXPECT_FALSE(entries_[2].selected);
  EXPECT_TRUE(entries_[3].selected);
  EXPECT_TRUE(entries_[4].selected);
  EXPECT_FALSE(chars_.Exists("d/d_tag.def"));
  EXPECT_EQ(StoredPatch(), patch_path_);
}

// The tag variants are written unflushed and flushed together once the walk
// ends, stopped or not: each file written, then each folder changed, once.
// Config.ini, user data, is written flushed.
TEST_F(BatchRunTest, FlushesWhatTheWalkWroteAtTheEndButConfigOnItsOwn) {
  for (const int stop_after : {0, 1}) {
    SCOPED_TRACE(stop_after);
    entries_.clear();
    // The character folders of the first round stay on disk, so the second needs other names;
    // copying onto the same files would throw.
    const std::string prefix = "s" + std::to_string(stop_after);
    AddCharacter(prefix + "a", "ember");
    AddCharacter(prefix + "b", "moss");
    observer_.stop_after = stop_after;
    // An unchanged setting is not written again.
    stdfs::remove(home_.Path("Config.ini"));
    // A new one for each round, so that its lists of written and flushed paths start empty.
    testing::FaultyFileSystem fs;
    Result<BatchResult> result = Run("Zendri Tag", SteadyClock(), fs);
    ASSERT_OK(result);
    EXPECT_EQ(result->stopped, stop_after == 1);
    EXPECT_OK(result->flush);
    const std::string config = home_.Path("Config.ini");
    ASSERT_FALSE(fs.written_paths().empty());
    // The setting is stored before the first character is written.
    EXPECT_EQ(fs.written_paths().front(), config);
    // Every other write (the tag variants) was made unflushed.
    std::vector<std::string> unflushed = fs.unflushed_paths();
    EXPECT_EQ(std::count(unflushed.begin(), unflushed.end(), config), 0);
    // Together with the count of zero above, this means that Config.ini was the one flushed write
    // and was written once.
    EXPECT_EQ(unflushed.size(), fs.written_paths().size() - 1);
    // Flushed: the files in byte order, then the folders that changed.
    std::sort(unflushed.begin(), unflushed.end());
    std::vector<std::string> expected = unflushed;
    // A set gives each folder once and in byte order, which is how the run is expected to flush
    // them.
    std::set<std::string> folders;
    for (const std::string& path : unflushed)
      folders.insert(FolderOfPath(path));
    // The tag folders were made in the character folders.
    folders.insert(chars_.Path(prefix + "a"));
    // After a stop, "b" may still have been in hand on another thread. In that case its tag
    // definition is among the unflushed files, and the loop above has already added the folder.
    if (stop_after == 0) folders.insert(chars_.Path(prefix + "b"));
    expected.insert(expected.end(), folders.begin(), folders.end());
    // Comparing the whole list checks the order too, and that nothing is flushed twice.
    EXPECT_EQ(fs.flushed_paths(), expected);
    EXPECT_TRUE(chars_.Exists(prefix + "a/" + prefix + "a_tag.def"));
  }
}

// A file the user saves while a run goes on - a report saved from the
// window's menu, handled in Yield, or a file written by another thread - is
// user data: it is flushed as it is written, not left for the run's flush.
TEST_F(BatchRunTest, AFileSavedDuringTheRunIsFlushedAsItIsWritten) {
  AddCharacter("a", "ember");
  AddCharacter("b", "moss");
  testing::FaultyFileSystem fs;
  std::vector<std::string> saved;
  // Saves two files at each Yield, one on the calling thread and one on another, and notes their
  // paths. The file system and the list are held by reference and are declared before the
  // observer, so they outlive it.
  class SavingObserver : public testing::RecordingObserver {
   public:
    SavingObserver(FileSystem& fs, const std::string& folder,
                   std::vector<std::string>& saved)
        : fs_(fs), folder_(folder), saved_(saved) {}
    void Yield() override {
      // The number comes from the paths saved so far, so it grows by two at each Yield: "report 0"
      // and "other 0", then "report 2" and "other 2". No name is used twice, which the count of
      // one write per path below relies on.
      const std::string here = JoinPath(folder_, "report " + Count() + ".txt");
      EXPECT_OK(fs_.WriteFileAtomic(here, "saved in Yield"));
      const std::string there = JoinPath(folder_, "other " + Count() + ".txt");
      std::thread other(
          [&] { EXPECT_OK(fs_.WriteFileAtomic(there, "saved elsewhere")); });
      // Joining here keeps the captured references valid and makes sure the file is written before
      // the run goes on.
      other.join();
      saved_.push_back(here);
      saved_.push_back(there);
    }

   private:
    std::string Count() const { return std::to_string(saved_.size()); }
    FileSystem& fs_;
    const std::string folder_;
    std::vector<std::string>& saved_;
  } observer(fs, home_.path(), saved);

  // Run would pass the fixture's own observer, so the batch is called directly.
  Result<BatchResult> result =
      RunPatchBatch(fs, home_.path(), "Zendri Tag", entries_, observer);
  ASSERT_OK(result);
  EXPECT_EQ(result->done, 2);
  // Without any saved file the loop below would check nothing and still pass.
  ASSERT_FALSE(saved.empty());
  const std::vector<std::string>& written = fs.written_paths();
  const std::vector<std::string>& unflushed = fs.unflushed_paths();
  for (const std::string& path : saved) {
    SCOPED_TRACE(path);
    EXPECT_EQ(std::count(written.begin(), written.end(), path), 1);
    EXPECT_EQ(std::count(unflushed.begin(), unflushed.end(), path), 0);
  }
  // The run's own files were left for its flush.
  EXPECT_TRUE(std::count(unflushed.begin(), unflushed.end(),
                         chars_.Path("a/a_tag.def")) == 1);
}

TEST_F(BatchRunTest, AFailedFlushIsToldInTheSummary) {
  AddCharacter("a", "ember");
  testing::FaultyFileSystem fs;
  const std::string tag_def = chars_.Path("a/a_tag.def");
  // Only the flush of this one file fails; it is still written, so the character counts as
  // patched.
  fs.FailFlushesWhere(
      [&tag_def](const std::string& path) { return path == tag_def; });
  Result<BatchResult> result = Run("Zendri Tag", TimesOf({0, 1}), fs);
  ASSERT_OK(result);
  EXPECT_EQ(result->done, 1);
  // The failure is held in `flush` while the result itself stays OK, so a caller has to look at
  // both.
  EXPECT_TRUE(result->flush.IsIOError());
  EXPECT_EQ(result->summary,
            "Patching Completed: Patched 1/1 characters in 1 seconds" +
                std::string(kFlushFailedWords) + tag_def +
                ": injected failure");
  // The failed flush is part of the final status, so the observer hears of it and not just the
  // caller.
  EXPECT_EQ(observer_.calls.back(), "status " + result->summary);
}

TEST_F(BatchRunTest, APatchOfAnotherTypeChangesNoCharacter) {
  std::string patch = home_.Read("zendri_tag.ini");
  // 18 is the length of the text replaced. If the example patch no longer held it, find would give
  // npos and replace would throw, so the test could not go on with an unaltered patch.
  patch.replace(patch.find("title = Zendri Tag"), 18, "title = Three");
  patch.replace(patch.find("type = 4"), 8, "type = 3");
  home_.Write("three.ini", patch);
  AddCharacter("a", "ember");
  AddCharacter("b", "moss");
  const std::string before = Chars();
  Result<BatchResult> result = Run("Three");
  ASSERT_OK(result);
  EXPECT_EQ(Chars(), before);
  EXPECT_EQ(result->done, 0);
  EXPECT_EQ(result->summary.substr(0, 40),
            "Patching Completed: Patched 0/2 characte");
  ASSERT_EQ(result->outcomes.size(), 2u);
  for (const CharacterOutcome& outcome : result->outcomes) {
    EXPECT_EQ(outcome.kind, OutcomeKind::kSkipped);
    EXPECT_NE(outcome.reason.find("type is 3"), std::string::npos)
        << outcome.reason;
  }
  // Unlike a refusal, this is a finished run: the marks are cleared and the patch is stored
  // although nothing was patched.
  for (const CharacterEntry& entry : entries_) EXPECT_FALSE(entry.selected);
  EXPECT_EQ(StoredPatch(), home_.Path("three.ini"));
}

// A refusal has to come before the run has any effect. Two altered patches cover bad content: one
// lacks the closing mark of its cns part, the other has a word where `var` needs a number.
TEST_F(BatchRunTest, RefusalsTouchNothing) {
  std::string broken = home_.Read("zendri_tag.ini");
  broken.replace(broken.find("title = Zendri Tag"), 18, "title = Broken");
  broken.erase(broken.find("(/end cns)"), 10);
  home_.Write("broken.ini", broken);
  std::string no_var = home_.Read("zendri_tag.ini");
  no_var.replace(no_var.find("title = Zendri Tag"), 18, "title = NoVar");
  no_var.replace(no_var.find("var = 5"), 7, "var = two");
  home_.Write("novar.ini", no_var);

  struct Case {
    const char* title;
    bool select;
    std::string message_part;
    Status::Code code;
  };
  const Case cases[] = {
      {"Zendri Tag", false, kNoCharactersToPatch,
       Status::Code::kNothingSelected},
      {"", true, kNoPatchSelected, Status::Code::kNotChosen},
      {"Nobody", true, "No patch has the title 'Nobody'",
       Status::Code::kNotFound},
      {"Broken", true, home_.Path("broken.ini") + ": ",
       Status::Code::kMalformed},
      {"NoVar", true, home_.Path("novar.ini") + ": var",
       Status::Code::kMalformed},
  };
  AddCharacter("a", "ember", false);
  const std::string before = Chars();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Set anew for each row, as the rows share one entry: the first needs nothing selected, while
    // the others must get past that check.
    entries_[0].selected = c.select;
    Result<BatchResult> result = Run(c.title);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.status().message().find(c.message_part), std::string::npos)
        << result.status().message();
    EXPECT_EQ(result.status().code(), c.code);
    // The mark stays as it was, so the same list can be run again once the cause is put right.
    EXPECT_EQ(entries_[0].selected, c.select);
    EXPECT_EQ(Chars(), before);
    // Not even the chosen patch is stored, and the check below shows that the observer hears
    // nothing, not even the "Loading Patches" status.
    EXPECT_FALSE(home_.Exists("Config.ini"));
    EXPECT_TRUE(observer_.calls.empty());
  }
}

TEST_F(BatchRunTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  ASSERT_TRUE(testing::CopySharedCharacters(chars_.path()));
  // Each definition directly inside a character's folder becomes an entry, so a folder with two of
  // them is patched twice; deeper folders are not searched.
  for (const auto& folder : stdfs::directory_iterator(chars_.path())) {
    for (const auto& file : stdfs::directory_iterator(folder)) {
      if (file.path().extension() == ".def") {
        entries_.push_back(
            {folder.path().filename().string(), file.path().string(), true});
      }
    }
  }
  // With no entries the loop over the outcomes below would have nothing to check.
  ASSERT_FALSE(entries_.empty());
  Result<BatchResult> result = Run();
  ASSERT_OK(result);
  for (const CharacterOutcome& outcome : result->outcomes) {
    EXPECT_EQ(outcome.kind, OutcomeKind::kPatched)
        << outcome.def_path << ": " << outcome.reason;
  }
  EXPECT_EQ(result->done, static_cast<int32_t>(entries_.size()));
}

}  // namespace
}  // namespace zendri
