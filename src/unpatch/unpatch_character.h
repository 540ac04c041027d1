// Taking a character's patched variant away again: the tag definition beside
// its definition and the files patching wrote into its tag folder, then the
// folder itself when nothing else is left in it. The character's own files
// are never touched.
#ifndef ZENDRI_UNPATCH_UNPATCH_CHARACTER_H_
#define ZENDRI_UNPATCH_UNPATCH_CHARACTER_H_

#include <string>
#include <string_view>

#include "engine/outcome.h"
#include "foundation/file_system.h"

namespace zendri {

// The reason given for a character that has nothing to un-patch.
inline constexpr std::string_view kNotPatchedReason =
    "not patched (no tag definition or tag folder)";

// Un-patches the character whose definition is `def_path`. Deletes the tag
// definition, then inside the tag folder the copies named after the short
// names of the definition's `cns`, `anim`, `cmd` and `st` values and
// tag_system.cns (empty files included, so the folder ends as it was), and
// then removes the tag folder if it is empty. Deletes nothing else: only
// that definition and files directly inside the tag folder; links are
// removed as links, never followed; and never a file a value of the
// definition's [files] section names, since a character may keep its own
// files in a folder that has the tag folder's name.
// Returns unpatched (with a warning when the tag folder stays because it
// holds files of the user's or of the character's own); skipped with
// kNotPatchedReason when neither the tag definition nor the tag folder
// exists (nothing is touched); skipped, naming it, when the tag definition
// or the tag folder is not Zendri's (CheckReplaceableTagDefinition,
// CheckTagFolderIsZendris; nothing is touched); failed, naming the file and
// the problem, when the definition exists but cannot be read, the tag
// folder is a symbolic link, or the tag definition or tag folder cannot be
// looked at (nothing is touched), or when a delete fails or a copy cannot be
// looked at (that copy stays). A tag
// definition that cannot be deleted stops the work, so the patched variant
// stays whole; a copy that cannot be deleted does not stop the others.
// Requires: def_path lies in character_folder (no trailing separator).
CharacterOutcome UnpatchCharacter(FileSystem& fs,
                                  const std::string& character_folder,
                                  const std::string& def_path);

// Removes `folder` when it is an empty folder (not a link); any failure
// leaves it and is not reported.
void RemoveFolderQuietly(FileSystem& fs, const std::string& folder);

}  // namespace zendri

#endif  // ZENDRI_UNPATCH_UNPATCH_CHARACTER_H_
