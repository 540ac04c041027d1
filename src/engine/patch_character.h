// Patching one character: reads its definition and the files it names,
// numbers the patch's placeholders for it, runs the six transforms and writes
// the tag folder and the tag definition beside it. The character's own files
// are only ever read.
#ifndef ZENDRI_ENGINE_PATCH_CHARACTER_H_
#define ZENDRI_ENGINE_PATCH_CHARACTER_H_

#include <optional>
#include <string>
#include <vector>

#include "engine/outcome.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "patches/code_blocks.h"
#include "patches/patch_definition.h"

namespace zendri {

// Everything a run loads once and every character shares.
struct LoadedPatch {
  PatchDefinition definition;  // path, title, type, and the counts
  PatchCodeBlocks blocks;      // cut once per run
  IniFile file;                // the patch file, parsed once per run
};

struct CharacterPatchResult {
  CharacterOutcome outcome;
  // Only for a patched character: its Tag Def Files line
  // (folder name + "/" + base name + "_tag.def"), its state-number mismatch
  // line if any, and the names of the moves it lacks ("Assist", "Hyper").
  std::string tag_def_entry;
  std::optional<std::string> mismatch_line;
  std::vector<std::string> missing_moves;
};

// Patches the character whose definition is `def_path` (in
// `character_folder`). Returns patched (possibly with a warning), skipped
// (a file it needs is missing: the reason names it; nothing was written) or
// failed (a file could not be read or written, or the patch lacks a value
// this character needs: the reason names the file and the problem). On
// skipped or failed the character's folder is exactly as before the call
// apart from stale output of an earlier run, which is removed only on
// success. Writes only the tag definition, files directly inside the tag
// folder, the tag folder itself and their temporary files.
CharacterPatchResult PatchCharacter(FileSystem& fs, const LoadedPatch& patch,
                                    const std::string& character_folder,
                                    const std::string& def_path);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_PATCH_CHARACTER_H_
