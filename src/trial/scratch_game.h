// The scratch game a trial's matches run in: a folder of its own in which
// the game's files are linked and the characters copied and patched, so the
// user's game and characters are only ever read.
#ifndef ZENDRI_TRIAL_SCRATCH_GAME_H_
#define ZENDRI_TRIAL_SCRATCH_GAME_H_

#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// Makes `scratch_game`, a game folder for the engine's quick matches: every
// entry of `game_folder` except chars, save and the engine's own logs,
// linked (copied where links cannot be made); an empty chars folder and
// save folder; data/select.def written fresh listing `character_defs`
// (relative to chars, with /) when the game has a data folder. Never
// writes inside `game_folder`. The folder above `scratch_game` must exist.
Status MakeScratchGame(FileSystem& fs, const std::string& game_folder,
                       const std::string& scratch_game,
                       const std::vector<std::string>& character_defs);

// Copies the folder `from`, everything in it, to the new folder `to`.
// Links inside are followed; a folder more than 32 deep is refused (a link
// that leads back up). IOError naming the file or folder that failed.
Status CopyFolder(FileSystem& fs, const std::string& from,
                  const std::string& to);

// A folder name in the scratch's chars for each character folder of
// `folders` (paths): the folder's own name, or, when an earlier different
// folder took it (its case aside, as Windows compares names), that name
// with "-2", "-3", ... The same folder given twice gets the same name.
std::vector<std::string> ScratchFolderNames(
    const std::vector<std::string>& folders);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_SCRATCH_GAME_H_
