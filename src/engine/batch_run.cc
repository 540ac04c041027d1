#include "engine/batch_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "characters/tag_names.h"
#include "engine/character_files.h"
#include "engine/character_walk.h"
#include "engine/patch_character.h"
#include "engine/state_numbers.h"
#include "engine/tag_definition.h"
#include "foundation/deferred_flush_file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "patches/patch_catalogue.h"
#include "patches/patch_definition.h"

namespace zendri {
namespace {

// What the characters of one folder share during a patch run.
struct PatchFolder {
  explicit PatchFolder(FileSystem& fs) : files(fs) {}
  FolderCacheFileSystem files;
  SharedIndexes indexes;
  CharacterFolderLock lock;
};

// The tag folder and tag definition names of a definition, in one letter
// case: names that differ only in case are one file where the game runs.
std::pair<std::string, std::string> FoldedTagNames(
    const std::string& def_path) {
  const TagFiles names = TagFileNames(FolderOfPath(def_path), def_path);
  return {ToLowerAscii(names.tag_folder_name),
          ToLowerAscii(FileNameOfPath(names.tag_definition))};
}

// The range "4501 to 4507", or "4501" for a block of one number.
std::string NumberRange(int32_t first, int32_t last) {
  std::string range = std::to_string(first);
  if (last != first) {
    range += " to ";
    range += std::to_string(last);
  }
  return range;
}

// The block of tag states every selected character of the run gets, from
// their state files as they are before the walk; nullopt when no block is
// free in all of them.
std::optional<TagStateBlock> ChooseRunStateBlock(
    FileSystem& fs, const std::vector<CharacterEntry>& entries,
    const LoadedPatch& patch, RunObserver& observer) {
  const int32_t replace = patch.definition.replace;
  const int32_t expected_first = StateScanStart(patch.settings.statescan) + 1;
  const int32_t expected_last = expected_first + replace - 1;
  DefinedStates all;
  std::vector<std::string> in_expected;
  // The definitions of a folder mostly name the same files: each is read,
  // and each folder listed, once here, and the memory is one folder's.
  std::string folder;
  std::optional<FolderCacheFileSystem> folder_files;
  // Each file of the folder scanned once, however many definitions name it.
  std::map<std::shared_ptr<const std::string>, DefinedStates> scanned;
  for (const CharacterEntry& entry : entries) {
    if (!entry.selected) continue;
    if (!folder_files || FolderOfPath(entry.def_path) != folder) {
      folder = FolderOfPath(entry.def_path);
      scanned.clear();
      folder_files.emplace(fs);
    }
    Result<std::vector<std::shared_ptr<const std::string>>> texts =
        ReadStateScanTexts(*folder_files, folder, entry.def_path);
    // A file that cannot be read fails its character in the walk, which
    // reads it again.
    if (!texts.ok()) continue;
    DefinedStates defined;
    for (const std::shared_ptr<const std::string>& text : *texts) {
      auto [found, added] = scanned.try_emplace(text);
      if (added) found->second = DefinedStates({std::string_view(*text)});
      defined.Add(found->second);
    }
    if (defined.DefinesAnyIn(expected_first, expected_last) &&
        std::find(in_expected.begin(), in_expected.end(), entry.shown_name) ==
            in_expected.end()) {
      in_expected.push_back(entry.shown_name);
    }
    all.Add(defined);
    observer.Yield();
  }
  const std::optional<int32_t> first =
      FindSharedStateBlock(all, patch.settings.statescan, replace);
  if (!first) return std::nullopt;
  TagStateBlock block;
  block.first = *first;
  block.last = *first + replace - 1;
  if (block.first != expected_first) block.used_by = std::move(in_expected);
  return block;
}

}  // namespace

std::string TagStatesLine(const TagStateBlock& block, int32_t expected_first,
                          int32_t expected_last) {
  std::string line = "Tag states of this run: ";
  line += NumberRange(block.first, block.last);
  line += " (";
  line += NumberRange(expected_first, expected_last);
  line += expected_first == expected_last ? " is" : " are";
  line += " used by ";
  for (size_t i = 0; i < block.used_by.size(); ++i) {
    if (i > 0) line += ", ";
    line += block.used_by[i];
  }
  line +=
      "); characters patched in other runs with other numbers cannot tag "
      "with these.";
  return line;
}

Clock SteadyClock() {
  return [] {
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

std::string CompletionSummary(std::string_view words, int32_t done,
                              int32_t total, double elapsed_seconds) {
  if (!(elapsed_seconds > 0)) elapsed_seconds = 0;  // NaN too
  // Far beyond any run, and keeps the conversions below defined.
  if (elapsed_seconds > 1e15) elapsed_seconds = 1e15;
  std::string summary(words);
  summary += std::to_string(done);
  summary += '/';
  summary += std::to_string(total);
  summary += " characters in ";
  // The rounded value picks the unit: 60.5 goes to the even 60 and stays in seconds, while 60.6
  // becomes 61 and prints as "1.0 minutes".
  const int64_t whole = static_cast<int64_t>(RoundHalfEven(elapsed_seconds));
  if (whole > 60) {
    // Tenths of a minute, cut off rather than rounded; integer arithmetic
    // keeps 62 / 60 from printing as 1.0333.
    if (whole % 60 == 0) {
      summary += std::to_string(whole / 60);
    } else {
      // 119 seconds give 1190 / 60 = 19, printed as 1 and 9: "1.9 minutes", not "2.0".
      const int64_t tenths = whole * 10 / 60;
      summary += std::to_string(tenths / 10);
      summary += '.';
      summary += std::to_string(tenths % 10);
    }
    summary += " minutes";
  } else {
    // Takes the unrounded time, so 59.9, which is 60 in `whole`, prints as 59 seconds.
    summary += std::to_string(static_cast<int64_t>(elapsed_seconds));
    summary += " seconds";
  }
  return summary;
}

int32_t ProgressPercent(int32_t done, int32_t total) {
  if (total <= 0) return 0;
  // done / total * 100 + 1/2, cut down: halves go up.
  const int64_t scaled = int64_t{done} * 200 + total;
  // 1 of 8 gives 208 / 16 = 13. Integer division cuts toward zero, so a negative `scaled` needs
  // its own branch to round down: -1 of 8 gives -192, and -(207 / 16) is -12.
  const int64_t percent =
      scaled >= 0
          ? scaled / (int64_t{2} * total)
          : -((-scaled + 2 * int64_t{total} - 1) / (int64_t{2} * total));
  return static_cast<int32_t>(percent);
}

void AddMissingMoveLine(std::string& report, std::string_view display_name,
                        std::string_view move, std::string_view def_path) {
  // The first line has one blank fewer before its parenthesis than the
  // later ones; tools that read the report rely on the layout.
  const bool first = report.empty();
  // The break goes before a later line, not after each one, so the report never ends in a line
  // break.
  if (!first) report.append(kCrLf);
  report.append(display_name);
  report.append(" - is missing the following move: ");
  report.append(move);
  report.append(first ? 7 : 8, ' ');
  report += '(';
  report.append(def_path);
  report += ')';
}

Result<std::vector<FolderLock>> LockCharacterDirectories(
    const std::vector<CharacterEntry>& entries) {
  std::vector<std::string> directories;
  for (const CharacterEntry& entry : entries) {
    if (!entry.selected) continue;
    // Two steps up from the definition file: chars/kfm/kfm.def gives chars/kfm, then chars.
    std::string directory = FolderOfPath(FolderOfPath(entry.def_path));
    if (std::find(directories.begin(), directories.end(), directory) ==
        directories.end()) {
      directories.push_back(std::move(directory));
    }
  }
  std::vector<FolderLock> locks;
  for (const std::string& directory : directories) {
    Result<FolderLock> lock = LockFolder(directory, LockWait::kRefuseAtOnce);
    // Returning destroys `locks`, which gives back the ones already taken.
    if (!lock.ok()) return lock.status();
    locks.push_back(std::move(lock).value());
  }
  return locks;
}

int32_t CountSelected(const std::vector<CharacterEntry>& entries) {
  int32_t count = 0;
  for (const CharacterEntry& entry : entries) {
    if (entry.selected) ++count;
  }
  return count;
}

std::vector<std::optional<CharacterOutcome>> LeftAloneOutcomes(
    const std::vector<CharacterEntry>& entries) {
  std::vector<std::optional<CharacterOutcome>> left(entries.size());
  // The first selected folder of each identity, and the first definition
  // of each folder path and tag name.
  std::map<std::string, std::string> folder_of_identity;
  std::map<std::string, std::string> identity_of_folder;
  std::map<std::pair<std::string, std::string>, std::string> tag_folder_owner;
  std::map<std::pair<std::string, std::string>, std::string> tag_def_owner;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CharacterEntry& entry = entries[i];
    if (!entry.problem.empty()) {
      if (entry.selected) {
        left[i] = CharacterOutcome{entry.def_path, OutcomeKind::kFailed,
                                   entry.problem};
      }
      continue;
    }
    const std::string folder = FolderOfPath(entry.def_path);
    const auto [tag_folder, tag_def] = FoldedTagNames(entry.def_path);
    const std::string* first_tag_folder = nullptr;
    const std::string* first_tag_def = nullptr;
    auto folder_key = std::make_pair(folder, tag_folder);
    auto def_key = std::make_pair(folder, tag_def);
    if (auto found = tag_folder_owner.find(folder_key);
        found != tag_folder_owner.end()) {
      first_tag_folder = &found->second;
    } else {
      tag_folder_owner.emplace(folder_key, entry.def_path);
    }
    if (auto found = tag_def_owner.find(def_key);
        found != tag_def_owner.end()) {
      first_tag_def = &found->second;
    } else {
      tag_def_owner.emplace(def_key, entry.def_path);
    }
    if (!entry.selected) continue;

    auto [known, added] = identity_of_folder.try_emplace(folder);
    if (added) known->second = FolderIdentity(folder);
    const std::string& identity = known->second;
    if (!identity.empty()) {
      auto [first, new_identity] =
          folder_of_identity.try_emplace(identity, folder);
      if (!new_identity && first->second != folder) {
        left[i] = CharacterOutcome{
            entry.def_path, OutcomeKind::kSkipped,
            folder + ": the same folder as " + first->second +
                " (reached another way); its characters are worked on "
                "there"};
        continue;
      }
    }
    if (first_tag_folder != nullptr || first_tag_def != nullptr) {
      const bool same_folder = first_tag_folder != nullptr;
      const std::string& first =
          same_folder ? *first_tag_folder : *first_tag_def;
      const TagFiles names = TagFileNames(folder, entry.def_path);
      left[i] = CharacterOutcome{
          entry.def_path, OutcomeKind::kFailed,
          entry.def_path + ": its tag " +
              (same_folder
                   ? "folder " + names.tag_folder_name
                   : "definition " + FileNameOfPath(names.tag_definition)) +
              " is also that of " + first +
              ", which comes first; only that one is worked on"};
    }
  }
  return left;
}

Status CharacterFolderLock::Take(const std::string& folder) {
  if (!tried_) {
    tried_ = true;
    Result<FolderLock> lock = LockFolder(folder, LockWait::kRefuseAtOnce);
    if (lock.ok()) {
      lock_ = std::move(lock).value();
    } else {
      status_ = lock.status();
    }
  }
  return status_;
}

void WalkSelected(std::vector<CharacterEntry>& entries, RunObserver& observer,
                  BatchResult& result, const CharacterVisit& visit) {
  // The size is read once and `entry` is a reference, so neither `visit` nor the observer may add
  // or remove entries during the walk.
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    CharacterEntry& entry = entries[i];
    if (entry.selected) {
      CharacterOutcome outcome = visit(entry);
      entry.selected = false;
      result.outcomes.push_back(outcome);
      observer.OnCharacterDone(i, outcome);
      observer.Yield();
    }
    if (observer.StopRequested()) {
      // A stop seen after the last selected entry left nothing undone, so that run does not count
      // as stopped.
      result.stopped = CountSelected(entries) > 0;
      break;
    }
  }
}

Result<BatchResult> RunPatchBatch(FileSystem& fs,
                                  const std::string& program_folder,
                                  const std::string& title,
                                  std::vector<CharacterEntry>& entries,
                                  RunObserver& observer, const Clock& clock,
                                  int32_t threads) {
  const int32_t total = CountSelected(entries);
  if (total == 0) return Status::NothingSelected(kNoCharactersToPatch);
  if (title.empty()) return Status::NotChosen(kNoPatchSelected);
  Result<std::vector<FolderLock>> locks = LockCharacterDirectories(entries);
  if (!locks.ok()) return locks.status();
  Result<std::string> patch_path = FindPatchFile(fs, program_folder, title);
  if (!patch_path.ok()) {
    // A folder or file that could not be read says so; only a title that
    // no readable file has is "no patch".
    if (!patch_path.status().IsNotFound()) return patch_path.status();
    return Status::NotFound("No patch has the title '" + title + "'");
  }
  // A patch that cannot be used is refused before anything is written, so a
  // broken file never becomes the patch the next start offers.
  Result<LoadedPatch> loaded = LoadPatch(fs, *patch_path);
  if (!loaded.ok()) return loaded.status();
  LoadedPatch& patch = *loaded;

  BatchResult result;
  result.total = total;
  result.patch_setting = WriteIniValue(fs, ConfigPath(program_folder),
                                       kOptionsSection, kPatchKey, *patch_path);
  observer.OnStatusText(kLoadingPatchesText);

  // The run writes only tag variants, which patching again makes anew: they
  // are flushed to the disk together at the end, not one by one. Config.ini
  // above, and whatever else is written to `fs` meanwhile, is flushed as it
  // is written.
  DeferredFlushFileSystem run_fs(fs);
  const double start = clock();
  const bool patchable = patch.definition.type == kPatchableType;
  const std::string type_reason =
      *patch_path + ": the patch's type is " +
      std::to_string(patch.definition.type) + "; only patches of type " +
      std::to_string(kPatchableType) + " change characters";
  int32_t walked = 0;
  const std::vector<std::optional<CharacterOutcome>> left_alone =
      LeftAloneOutcomes(entries);
  if (patchable && patch.definition.replace > 0) {
    // Partners find each other through their tag states' numbers, so the
    // whole run shares one block where it can.
    result.tag_states = ChooseRunStateBlock(fs, entries, patch, observer);
    if (result.tag_states) {
      for (int32_t n = result.tag_states->first; n <= result.tag_states->last;
           ++n) {
        patch.run_state_numbers.push_back(n);
      }
      if (!result.tag_states->used_by.empty()) {
        const int32_t expected_first =
            StateScanStart(patch.settings.statescan) + 1;
        result.tag_states_line =
            TagStatesLine(*result.tag_states, expected_first,
                          expected_first + patch.definition.replace - 1);
      }
    }
  }
  if (patchable) {
    WalkSelectedOnThreads<CharacterPatchResult, PatchFolder>(
        run_fs, entries, observer, result, threads, WalkPace::kProcessor,
        [&](const CharacterEntry& entry, PatchFolder& folder) {
          CharacterPatchResult patched;
          const size_t index = static_cast<size_t>(&entry - entries.data());
          if (left_alone[index]) {
            patched.outcome = *left_alone[index];
            return patched;
          }
          const std::string character_folder = FolderOfPath(entry.def_path);
          if (Status locked = folder.lock.Take(character_folder);
              !locked.ok()) {
            patched.outcome = {entry.def_path, OutcomeKind::kFailed,
                               locked.message()};
            return patched;
          }
          return PatchCharacter(folder.files, patch, character_folder,
                                entry.def_path, &folder.indexes);
        },
        [&](CharacterEntry& entry, CharacterPatchResult& patched) {
          observer.OnProgress(walked, total, entry.shown_name);
          ++walked;
          observer.OnProgress(walked, total, entry.shown_name);
          if (patched.outcome.done()) {
            // Only a character really patched appears in the reports.
            ++result.done;
            AddTagDefEntry(result.tag_def_files, patched.tag_def_entry);
            observer.OnTagDefFiles(result.tag_def_files);
            if (patched.mismatch_line) {
              result.mismatches.push_back(*patched.mismatch_line);
              observer.OnStateMismatch(*patched.mismatch_line);
            }
            for (const std::string& move : patched.missing_moves) {
              AddMissingMoveLine(result.missing_moves, patched.display_name,
                                 move, entry.def_path);
              observer.OnMissingMoves(result.missing_moves);
            }
          }
          return std::move(patched.outcome);
        });
  } else {
    WalkSelected(entries, observer, result, [&](CharacterEntry& entry) {
      observer.OnProgress(walked, total, entry.shown_name);
      const size_t index = static_cast<size_t>(&entry - entries.data());
      if (left_alone[index]) return *left_alone[index];
      return CharacterOutcome{entry.def_path, OutcomeKind::kSkipped,
                              type_reason};
    });
  }

  result.flush = run_fs.FlushChanges();
  result.elapsed_seconds = clock() - start;
  result.summary = CompletionSummary(kPatchSummaryWords, result.done, total,
                                     result.elapsed_seconds);
  if (!result.flush.ok()) {
    result.summary += kFlushFailedWords;
    result.summary += result.flush.message();
  }
  observer.OnStatusText(result.summary);
  return result;
}

}  // namespace zendri
