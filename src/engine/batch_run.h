// The patch run over the selected characters of a character list: checks
// before any character is touched, the walk with progress and Stop, the
// reports (Tag Def Files, mismatches, missing moves) and the completion
// summary. Both front ends drive it and only show the results. The un-patch
// run (unpatch/unpatch_batch.h) shares the result, the walk, the summary and
// the observer.
#ifndef ZENDRI_ENGINE_BATCH_RUN_H_
#define ZENDRI_ENGINE_BATCH_RUN_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character_definition.h"
#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "foundation/file_system.h"
#include "foundation/folder_lock.h"
#include "foundation/status.h"

namespace zendri {

// Seconds from a steady clock; tests hand in their own. A steady clock,
// unlike the time of day, never runs backwards, so a run across midnight
// still shows how long it took.
using Clock = std::function<double()>;
Clock SteadyClock();

// The one block of tag state numbers a patch run gave every character it
// patched.
struct TagStateBlock {
  int32_t first = 0;
  int32_t last = 0;
  // The characters (as the list shows them, each once, in list order) that
  // define numbers of the block the patch expects and so moved the run's
  // block up; empty when the block is the expected one.
  std::vector<std::string> used_by;
};

struct BatchResult {
  int32_t done = 0;      // characters really patched (un-patched)
  int32_t total = 0;     // characters selected when the run started
  bool stopped = false;  // a stop request ended the walk early
  double elapsed_seconds = 0;
  std::string
      summary;  // "Patching Completed: Patched 2/3 characters in 0 seconds"
  std::string tag_def_files;  // "" or the heading and one line per character
  std::vector<std::string> mismatches;
  // Set when the patch numbers tag states and one block was free in every
  // selected character: all of them got it, and the mismatch list stays
  // empty. Without it each character got numbers of its own.
  std::optional<TagStateBlock> tag_states;
  // "" or, when the run's block is not the one the patch expects, the
  // report line that says so (TagStatesLine), shown before the others.
  std::string tag_states_line;
  std::string missing_moves;  // the report text, lines joined by CR LF
  std::vector<CharacterOutcome> outcomes;  // one per selected character walked
  // Ok, or why Options/patch could not be stored in Config.ini (patch run
  // only); the run goes on without it.
  Status patch_setting = Status::Ok();
  // Ok, or why the changes of the run (the files a patch run wrote, the
  // deletes of an un-patch run) could not be flushed to the disk at its
  // end: they are made but may not survive a power loss. The summary then
  // says so too.
  Status flush = Status::Ok();
};

// The refusal texts the window shows in an "Error" box and the command line
// prints.
inline constexpr char kNoCharactersToPatch[] =
    "Unable to continue.. No character's have been selected to patch";
inline constexpr char kNoCharactersToUnpatch[] =
    "Unable to continue.. No character's have been selected to un-patch";
inline constexpr char kNoPatchSelected[] =
    "Unable to continue.. You have not selected a patch";

// The words the summaries start with.
inline constexpr std::string_view kPatchSummaryWords =
    "Patching Completed: Patched ";
inline constexpr std::string_view kUnpatchSummaryWords =
    "Un-Patching Completed: Un-Patched ";
// Added to the summary, with the reason, when the run's files could not be
// flushed to the disk.
inline constexpr std::string_view kFlushFailedWords =
    " - but the written files may not survive a power loss: ";
// The status text shown while the patch is being read.
inline constexpr std::string_view kLoadingPatchesText = "Loading Patches";

// The report line of a run whose block is not the expected one,
// `expected_first` to `expected_last`: "Tag states of this run: 4511 to
// 4517 (4501 to 4507 are used by Ayame, Bront); characters patched in other
// runs with other numbers cannot tag with these." (a block of one number
// reads "4502 (4501 is used by Ayame)"). Pure.
std::string TagStatesLine(const TagStateBlock& block, int32_t expected_first,
                          int32_t expected_last);

// A patch run with the patch titled `title` over the selected entries, in
// list order; each walked entry is deselected. Refused, with nothing
// touched and no entry changed, as:
//   NothingSelected with the message kNoCharactersToPatch: no entry is
//   selected;
//   NotChosen with the message kNoPatchSelected: `title` is "";
//   NotFound "No patch has the title '<title>'": no file in the program
//   folder has it;
//   NotFound, IOError or Malformed naming the patch file: it cannot be read,
//   or LoadPatch refuses it.
//   IOError naming the character directory, with kFolderBusyText: another
//   run (this process's other threads included) is working on it.
// The character directories stay locked (LockCharacterDirectories) until
// the run returns. Then writes Options/patch (the patch file's path) into
// Config.ini of `program_folder` (a failure is kept in patch_setting), even
// when the type is not 4 or the run is stopped at once. A patch whose type is
// not 4 touches no other file and reports every selected character skipped,
// with a reason naming the type. The entries LeftAloneOutcomes names are
// reported so, untouched. Otherwise, when the patch numbers tag states, the
// state files of every selected character are read first (a missing or
// unreadable file contributes no states) and FindSharedStateBlock gives the
// block all of them get (tag_states); only when there is none does each get
// numbers of its own and a line in the mismatch list when they differ from
// the patch's. Then PatchCharacter for each selected entry, with its
// folder's lock held (CharacterFolderLock; a folder another run holds fails
// its characters, naming it); only characters really patched count in
// `done` and add their lines to the reports. Reads StopRequested() after each
// position and, when it is true, ends the walk there: later entries stay
// selected.
// The walk's writes are flushed to the disk together when it ends (stopped
// or not): each file written and each folder changed, nothing else
// (DeferredFlushFileSystem). Config.ini is written before and flushed on its
// own, as is anything else written to `fs` during the run. A failed flush is
// kept in `flush` and named at the end of the summary.
// Observer calls, in order: OnStatusText("Loading Patches"); per selected
// entry OnProgress before (type 4 only) and after it (the bar moves once per
// character), then OnTagDefFiles / OnStateMismatch / OnMissingMoves when it
// added to them, then OnCharacterDone, then Yield; at the end
// OnStatusText(summary). The caller sets the bar to 100 when the run
// returns.
// The characters are patched on `threads` threads (0: as many as the
// processors this process may use; 1 when fs is not ThreadSafe()), each
// folder's characters on one of them, while every observer call is made
// from the calling thread in the order above; see WalkSelectedOnThreads
// (engine/character_walk.h) for what Stop finishes. With one thread the run
// is the same walk character by character.
Result<BatchResult> RunPatchBatch(
    FileSystem& fs, const std::string& program_folder, const std::string& title,
    std::vector<CharacterEntry>& entries, RunObserver& observer,
    const Clock& clock = SteadyClock(), int32_t threads = 0);

// The completion summary: words + done + "/" + total + " characters in " and
// the elapsed time: above 60 whole seconds (rounded, a half to the even
// neighbour) in minutes with one digit after the point cut off, not rounded,
// and none for a whole number ("1.0 minutes", "1.5 minutes", "2 minutes");
// otherwise in whole seconds cut toward zero ("42 seconds"). A negative
// time counts as 0. Pure.
std::string CompletionSummary(std::string_view words, int32_t done,
                              int32_t total, double elapsed_seconds);

// The progress percentage: done / total * 100, halves rounded up (1 of 8 is
// 13); 0 when total is 0 or less. Pure.
int32_t ProgressPercent(int32_t done, int32_t total);

// Appends one line of the missing-move report to `report`: display name +
// " - is missing the following move: " + move + seven blanks (first line)
// or eight (later lines) + "(" + def path + ")", lines joined by CR LF.
// Pure.
void AddMissingMoveLine(std::string& report, std::string_view display_name,
                        std::string_view move, std::string_view def_path);

// The locks of the character directories (the folders that hold the
// character folders) of the selected entries, each taken at once; entries of
// a character list all lie in one. IOError naming the directory, with
// kFolderBusyText, when another run holds one: then none is held.
Result<std::vector<FolderLock>> LockCharacterDirectories(
    const std::vector<CharacterEntry>& entries);

// How many entries are selected. Pure.
int32_t CountSelected(const std::vector<CharacterEntry>& entries);

// What a run reports, without any work, for the selected entries it must
// leave alone, by index (nullopt for the others): an entry the scan could
// not read fails with its problem; an entry whose folder is the same
// folder as that of an earlier selected entry, reached another way (a link,
// another name; FolderIdentity), is skipped naming that folder, so one
// character folder is worked on once per run; an entry whose tag folder or
// tag definition would have the same name, letter case aside, as that of an
// earlier entry of its folder in the list (selected or not: `k fm.def`
// and `k_fm.def` share the tag folder `k_fm_tag`) fails naming that
// entry's definition, since the two would overwrite each other's files.
// Reads nothing but the folders' identities.
std::vector<std::optional<CharacterOutcome>> LeftAloneOutcomes(
    const std::vector<CharacterEntry>& entries);

// The lock of one character folder while a run works on its characters,
// so that two runs never work on one folder at once however they reach it
// (two character directories whose entries link to the same folders). Held
// from the first Take until destroyed.
class CharacterFolderLock {
 public:
  // Ok once the lock of `folder` is held: taken at once on the first call
  // (IOError naming the folder, with kFolderBusyText, when another run
  // holds it); later calls give the first call's answer.
  Status Take(const std::string& folder);

 private:
  bool tried_ = false;
  Status status_ = Status::Ok();
  FolderLock lock_;
};

// The walk a patch run and an un-patch run share: for each selected entry in
// list order, `visit` does the character's work (with its own OnProgress
// calls, counting and reports) and returns its outcome; the entry is then
// deselected, the outcome appended to result.outcomes, and OnCharacterDone
// and Yield called. Reads StopRequested() after each position and, when it
// is true, ends the walk there with result.stopped set when entries stay
// selected. Touches the disk only through `visit`.
using CharacterVisit = std::function<CharacterOutcome(CharacterEntry& entry)>;
void WalkSelected(std::vector<CharacterEntry>& entries, RunObserver& observer,
                  BatchResult& result, const CharacterVisit& visit);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_BATCH_RUN_H_
