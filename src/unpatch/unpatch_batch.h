// The un-patch run over the selected characters of a character list: the
// same walk as a patch run, with UnpatchCharacter for each character and
// nothing to load first. The question before it is the caller's.
#ifndef ZENDRI_UNPATCH_UNPATCH_BATCH_H_
#define ZENDRI_UNPATCH_UNPATCH_BATCH_H_

#include <vector>

#include "characters/character_definition.h"
#include "engine/batch_run.h"
#include "engine/run_observer.h"
#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// Un-patches the selected entries in list order; each walked entry is
// deselected. Refused with NothingSelected, whose message is exactly
// kNoCharactersToUnpatch, when no entry is selected (nothing touched), and
// with IOError naming the character directory, with kFolderBusyText, when
// another run is working on it (LockCharacterDirectories, held until the
// run returns).
// `done` counts the characters really un-patched; a character that was not
// patched is reported skipped, one whose files could not be removed failed.
// The entries LeftAloneOutcomes names are reported so without any work;
// each character folder's lock (CharacterFolderLock) is held while its
// characters are worked on, and a folder another run holds fails its
// characters, naming it.
// Reads StopRequested() after each position and ends the walk there when it
// is true; later entries stay selected. Observer calls per selected entry:
// OnProgress after it (the bar moves once per character), OnCharacterDone,
// Yield; at the end OnStatusText(summary). Touches no setting, and the
// reports of a patch run (Tag Def Files, mismatches, missing moves) stay
// empty. Deletes only what UnpatchCharacter deletes. The characters are
// un-patched on `threads` threads as RunPatchBatch patches them (0: as many
// as the processors this process may use, up to a few: the work is mostly
// the file system's); every observer call comes from the calling thread, in
// the order above. The folders the run changed are flushed to the disk
// together when the walk ends, stopped or not; a failed flush is kept in
// `flush` and named at the end of the summary, as in a patch run.
Result<BatchResult> RunUnpatchBatch(FileSystem& fs,
                                    std::vector<CharacterEntry>& entries,
                                    RunObserver& observer,
                                    const Clock& clock = SteadyClock(),
                                    int32_t threads = 0);

}  // namespace zendri

#endif  // ZENDRI_UNPATCH_UNPATCH_BATCH_H_
