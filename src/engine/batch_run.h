// The patch and un-patch runs over the selected characters of a character
// list: checks before any character is touched, the walk with progress and
// Stop, the reports (Tag Def Files, mismatches, missing moves) and the
// completion summary. Both front ends drive these and only show the results.
#ifndef ZENDRI_ENGINE_BATCH_RUN_H_
#define ZENDRI_ENGINE_BATCH_RUN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "characters/character_definition.h"
#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// Seconds from a steady clock; tests hand in their own.
using Clock = std::function<double()>;
Clock SteadyClock();

struct BatchResult {
  int32_t done = 0;   // characters really patched (un-patched)
  int32_t total = 0;  // characters selected when the run started
  bool stopped = false;
  std::string summary;       // "Patching Completed: Patched 2/3 characters in 0 seconds"
  std::string tag_def_files; // "" or the heading and one line per character
  std::vector<std::string> mismatches;
  std::string missing_moves;  // the report text, lines joined by CR LF
  std::vector<CharacterOutcome> outcomes;  // one per selected character walked
};

// The refusal texts the window shows in an "Error" box and the command line
// prints.
inline constexpr char kNoCharactersToPatch[] =
    "Unable to continue.. No character's have been selected to patch";
inline constexpr char kNoCharactersToUnpatch[] =
    "Unable to continue.. No character's have been selected to un-patch";
inline constexpr char kNoPatchSelected[] =
    "Unable to continue.. You have not selected a patch";

// A patch run with the patch titled `title` over the selected entries, in
// list order; each walked entry is deselected. Writes Options/patch into
// `config_path` before any character is touched. Refused (nothing touched,
// no character walked) when nothing is selected, the title is empty or
// belongs to no patch file, or the patch file is malformed. A patch whose
// type is not 4 touches no file and reports every selected character
// skipped. Stops after the character in hand when the observer asks.
Result<BatchResult> RunPatchBatch(FileSystem& fs,
                                  const std::string& program_folder,
                                  const std::string& title,
                                  std::vector<CharacterEntry>& entries,
                                  RunObserver& observer,
                                  const Clock& clock = SteadyClock());

// An un-patch run over the selected entries (the question is the caller's).
// Refused only when nothing is selected.
Result<BatchResult> RunUnpatchBatch(FileSystem& fs,
                                    std::vector<CharacterEntry>& entries,
                                    RunObserver& observer,
                                    const Clock& clock = SteadyClock());

// The completion summary: words + done + "/" + total + " characters in " and
// the elapsed time in seconds, or in minutes above 60 whole seconds.
std::string CompletionSummary(std::string_view words, int32_t done,
                              int32_t total, double elapsed_seconds);

// The progress percentage: done / total * 100, halves rounded up.
int32_t ProgressPercent(int32_t done, int32_t total);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_BATCH_RUN_H_
