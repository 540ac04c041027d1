/*
 * Runs the un-patching of the selected characters and gathers one result for the caller. It
 * refuses an empty selection, locks the character directories, then hands the walk two callbacks:
 * one does the file work for a character, the other counts and reports its outcome. File changes
 * go through a wrapper whose folder flush is held back until the walk is over.
 */
#include "unpatch/unpatch_batch.h"

#include <utility>

#include "engine/character_walk.h"
#include "foundation/deferred_flush_file_system.h"
#include "foundation/paths.h"
#include "unpatch/unpatch_character.h"

namespace zendri {
namespace {

// What the characters of one folder share during an un-patch run.
struct UnpatchFolder {
  // Members are destroyed in reverse order, so the lock is let go before the file cache.
  explicit UnpatchFolder(FileSystem& fs) : files(fs) {}
  FolderCacheFileSystem files;
  CharacterFolderLock lock;
};

}  // namespace

Result<BatchResult> RunUnpatchBatch(FileSystem& fs,
                                    std::vector<CharacterEntry>& entries,
                                    RunObserver& observer, const Clock& clock,
                                    int32_t threads) {
  const int32_t total = CountSelected(entries);
  if (total == 0) return Status::NothingSelected(kNoCharactersToUnpatch);
  // Kept in a local so that the directories stay locked through the flush and the summary.
  Result<std::vector<FolderLock>> locks = LockCharacterDirectories(entries);
  if (!locks.ok()) return locks.status();

  BatchResult result;
  result.total = total;
  // The run only removes tag variants: the folders it changes are flushed
  // to the disk together at the end.
  DeferredFlushFileSystem run_fs(fs);
  const double start = clock();
  int32_t walked = 0;
  const std::vector<std::optional<CharacterOutcome>> left_alone =
      LeftAloneOutcomes(entries);
  // Stop ends an un-patch run between characters too, without asking.
  WalkSelectedOnThreads<CharacterOutcome, UnpatchFolder>(
      run_fs, entries, observer, result, threads, WalkPace::kFileSystem,
      [&](const CharacterEntry& entry, UnpatchFolder& folder) {
        // The position comes from the entry's address, so the walk must pass the element of
        // `entries` itself, not a copy, and the vector must not grow meanwhile.
        const size_t index = static_cast<size_t>(&entry - entries.data());
        if (left_alone[index]) return *left_alone[index];
        const std::string character_folder = FolderOfPath(entry.def_path);
        // Taken before any file is touched; a failure here fails this character only, and the walk
        // goes on.
        if (Status locked = folder.lock.Take(character_folder); !locked.ok()) {
          return CharacterOutcome{entry.def_path, OutcomeKind::kFailed,
                                  locked.message()};
        }
        return UnpatchCharacter(folder.files, character_folder, entry.def_path);
      },
      [&](CharacterEntry& entry, CharacterOutcome& outcome) {
        // Counts skipped and failed characters too, so the bar can reach `total` while `done`
        // stays lower.
        ++walked;
        if (outcome.done()) ++result.done;
        observer.OnProgress(walked, total, entry.shown_name);
        return std::move(outcome);
      });

  // Comes before the clock is read, so the elapsed time includes the flush.
  result.flush = run_fs.FlushChanges();
  result.elapsed_seconds = clock() - start;
  result.summary = CompletionSummary(kUnpatchSummaryWords, result.done, total,
                                     result.elapsed_seconds);
  // A failed flush does not turn the run into an error: the counts are still returned, with the
  // problem added to the summary.
  if (!result.flush.ok()) {
    result.summary += kFlushFailedWords;
    result.summary += result.flush.message();
  }
  observer.OnStatusText(result.summary);
  return result;
}

}  // namespace zendri
