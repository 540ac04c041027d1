// Patch and un-patch runs spread over several threads show and write exactly
// what a run on one thread does, read each file once, and stop cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "characters/character_scan.h"
#include "engine/batch_run.h"
#include "engine/character_files.h"
#include "engine/folder_cache.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "support/real_disk_file_system.h"
#include "support/recording_observer.h"
#include "support/test_support.h"
#include "unpatch/unpatch_batch.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// The tag folder patching writes beside `def_path`.
std::string TagFolderOf(const std::string& def_path) {
  const stdfs::path def(def_path);
  std::string name = def.stem().string() + "_tag";
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return (def.parent_path() / name).string();
}

// Counts the reads of each file and the listings of each folder; thread-safe
// when asked to be, so that a run may use several threads on it.
class CountingFileSystem : public testing::RealDiskFileSystem {
 public:
  explicit CountingFileSystem(bool thread_safe) : thread_safe_(thread_safe) {}
  bool ThreadSafe() const override { return thread_safe_; }
  Result<std::string> ReadFile(const std::string& path) override {
    Result<std::string> bytes = RealDiskFileSystem::ReadFile(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    ++reads[path];
    if (bytes.ok()) bytes_read += bytes->size();
    return bytes;
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++listings[path];
    return RealDiskFileSystem::ListDirectory(path);
  }

  std::map<std::string, int> reads, listings;
  uint64_t bytes_read = 0;

 private:
  const bool thread_safe_;
  std::mutex mutex_;
};

// What a user sees of a run, all of it; the calls to Yield aside, which a
// run on several threads adds while it waits.
struct Seen {
  std::vector<std::string> calls;
  std::string summary_words, tag_def_files, missing_moves;
  std::vector<std::string> mismatches;
  std::vector<std::string> outcomes;
  int32_t done = 0;
  bool operator==(const Seen&) const = default;
};

Seen SeenOf(const Result<BatchResult>& result,
            const testing::RecordingObserver& observer) {
  Seen seen;
  for (const std::string& call : observer.calls) {
    // The summary ends with the time taken, which differs.
    if (call == "yield") continue;
    seen.calls.push_back(call.rfind("status ", 0) == 0 &&
                                 call.find(" characters in ") !=
                                     std::string::npos
                             ? call.substr(0, call.find(" characters in "))
                             : call);
  }
  if (!result.ok()) return seen;
  seen.summary_words =
      result->summary.substr(0, result->summary.find(" characters in "));
  seen.tag_def_files = result->tag_def_files;
  seen.missing_moves = result->missing_moves;
  seen.mismatches = result->mismatches;
  for (const CharacterOutcome& outcome : result->outcomes) {
    seen.outcomes.push_back(outcome.def_path + " " +
                            std::to_string(static_cast<int>(outcome.kind)) +
                            " " + outcome.reason);
  }
  seen.done = result->done;
  return seen;
}

class ThreadedRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
  }

  // Several copies of the demo characters and, when present, of the real
  // ones (a folder of those holds three definitions sharing their files).
  void MakeCollection(int copies) {
    for (int copy = 0; copy < copies; ++copy) {
      const std::string into = chars_.Path("set" + std::to_string(copy));
      stdfs::copy(testing::SourceDir() + "/examples/chars", into,
                  stdfs::copy_options::recursive);
      if (!testing::SharedDataDir().empty()) {
        ASSERT_TRUE(testing::CopySharedCharacters(into));
      }
    }
    for (const auto& item :
         stdfs::recursive_directory_iterator(chars_.path())) {
      stdfs::permissions(item.path(), stdfs::perms::owner_all,
                         stdfs::perm_options::add);
    }
  }

  std::vector<CharacterEntry> AllSelected() {
    std::vector<CharacterEntry> entries;
    for (const auto& set : stdfs::directory_iterator(chars_.path())) {
      Result<std::vector<CharacterEntry>> found =
          FindCharacters(FileSystem::Default(), set.path().string(),
                         NameDisplayOption::kByFolderName);
      EXPECT_OK(found);
      if (found.ok())
        entries.insert(entries.end(), found->begin(), found->end());
    }
    for (CharacterEntry& entry : entries) entry.selected = true;
    return entries;
  }

  Seen Patch(int32_t threads, FileSystem& fs = FileSystem::Default(),
             int stop_after = 0,
             std::vector<CharacterEntry>* kept_entries = nullptr) {
    std::vector<CharacterEntry> entries = AllSelected();
    testing::RecordingObserver observer;
    observer.stop_after = stop_after;
    Result<BatchResult> result =
        RunPatchBatch(fs, home_.path(), "Zendri Tag", entries, observer,
                      SteadyClock(), threads);
    EXPECT_OK(result);
    if (kept_entries) *kept_entries = entries;
    return SeenOf(result, observer);
  }
  Seen Unpatch(int32_t threads) {
    std::vector<CharacterEntry> entries = AllSelected();
    testing::RecordingObserver observer;
    Result<BatchResult> result = RunUnpatchBatch(
        FileSystem::Default(), entries, observer, SteadyClock(), threads);
    EXPECT_OK(result);
    return SeenOf(result, observer);
  }
  std::string Chars() const { return testing::SnapshotTree(chars_.path()); }

  testing::TempDir home_, chars_;
};

TEST_F(ThreadedRunsTest, ManyThreadsWriteAndShowWhatOneThreadDoes) {
  MakeCollection(6);
  const std::string original = Chars();
  const Seen patched_alone = Patch(1);
  const std::string outputs_alone = Chars();
  ASSERT_NE(outputs_alone, original);
  const Seen unpatched_alone = Unpatch(1);
  ASSERT_EQ(Chars(), original);

  for (const int32_t threads : {2, 7}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Patch(threads), patched_alone);
    EXPECT_EQ(Chars(), outputs_alone);
    // Patching over an earlier patch's outputs too.
    EXPECT_EQ(Patch(threads), patched_alone);
    EXPECT_EQ(Chars(), outputs_alone);
    EXPECT_EQ(Unpatch(threads), unpatched_alone);
    EXPECT_EQ(Chars(), original);
  }
}

// Each file is read once however many definitions of its folder name it,
// and each folder is listed at most once, on one thread or several.
TEST_F(ThreadedRunsTest, EachFileIsReadOnceAndEachFolderListedOnce) {
  ZENDRI_REQUIRE_SHARED_DATA();
  MakeCollection(2);
  for (const bool thread_safe : {false, true}) {
    SCOPED_TRACE(thread_safe);
    // Before the walk the run reads the definitions and their state files
    // to find the tag states every character gets, one folder at a time.
    CountingFileSystem ahead(thread_safe);
    std::string folder;
    std::optional<FolderCacheFileSystem> folder_files;
    for (const CharacterEntry& entry : AllSelected()) {
      if (!folder_files || FolderOfPath(entry.def_path) != folder) {
        folder = FolderOfPath(entry.def_path);
        folder_files.emplace(ahead);
      }
      EXPECT_OK(ReadStateScanTexts(*folder_files, folder, entry.def_path));
    }
    CountingFileSystem fs(thread_safe);
    Patch(4, fs);
    ASSERT_FALSE(fs.reads.empty());
    for (const auto& [path, count] : fs.reads) {
      // The program folder's own files (the patch, Config.ini) are not
      // the characters'.
      if (path.rfind(home_.path(), 0) == 0) continue;
      EXPECT_EQ(count, 1 + ahead.reads[path]) << path;
    }
    for (const auto& [path, count] : fs.listings) {
      if (path == home_.path()) continue;
      EXPECT_EQ(count, 1 + ahead.listings[path]) << path;
    }
    Unpatch(1);
  }
}

// A stop asked for on many threads finishes the folders in hand: every
// character is either patched whole, as a run on one thread patches it, or
// untouched and still selected.
TEST_F(ThreadedRunsTest, AStopLeavesNoCharacterHalfWritten) {
  MakeCollection(6);
  const std::string original = Chars();
  Patch(1);
  std::map<std::string, std::string> whole;
  for (const CharacterEntry& entry : AllSelected()) {
    whole[entry.def_path] = testing::SnapshotTree(TagFolderOf(entry.def_path));
    ASSERT_FALSE(whole[entry.def_path].empty()) << entry.def_path;
  }
  Unpatch(1);
  ASSERT_EQ(Chars(), original);

  std::vector<CharacterEntry> entries;
  const Seen seen = Patch(4, FileSystem::Default(), 2, &entries);
  EXPECT_GE(seen.done, 2);
  EXPECT_LT(seen.done, static_cast<int32_t>(entries.size()));
  int32_t on_disk = 0;
  for (const CharacterEntry& entry : entries) {
    const stdfs::path def(entry.def_path);
    const stdfs::path tag_def =
        def.parent_path() / (def.stem().string() + "_tag.def");
    const bool patched = stdfs::exists(tag_def);
    SCOPED_TRACE(entry.def_path);
    EXPECT_EQ(patched, !entry.selected);
    if (patched) {
      ++on_disk;
      EXPECT_EQ(testing::SnapshotTree(TagFolderOf(entry.def_path)),
                whole[entry.def_path]);
    } else {
      EXPECT_FALSE(stdfs::exists(TagFolderOf(entry.def_path)));
    }
  }
  EXPECT_EQ(on_disk, seen.done);
}

}  // namespace
}  // namespace zendri
