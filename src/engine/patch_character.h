// Patching one character: reads its definition and the files it names,
// numbers the patch's placeholders for it, runs the six transforms and writes
// the tag folder and the tag definition beside it. The character's own files
// are only ever read.
#ifndef ZENDRI_ENGINE_PATCH_CHARACTER_H_
#define ZENDRI_ENGINE_PATCH_CHARACTER_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/character_files.h"
#include "engine/outcome.h"
#include "engine/state_numbers.h"
#include "engine/var_numbers.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/status.h"
#include "patches/code_blocks.h"
#include "patches/patch_definition.h"

namespace zendri {

class ActionIndex;  // engine/lookup/action_lookup.h
class StateIndex;   // engine/lookup/state_lookup.h

// Everything a run loads once and every character shares.
struct LoadedPatch {
  PatchDefinition definition;  // path, title, type, and the counts
  PatchSettings settings;      // var, statescan, aicheck, checked once
  PatchCodeBlocks blocks;      // cut once per run (empty unless type 4)
  IniFile file;                // the patch file, parsed once per run
  // The numbers a run gives the !StateNum<i>! placeholders of every
  // character it patches, so partners patched together share them; empty
  // when each character gets numbers of its own (FindStateNumbers).
  std::vector<int32_t> run_state_numbers;
};

// Reads the patch file at `path` once and checks it as a run must before it
// touches any character: the [patch info] numbers and, for a patch of type
// 4, the four code blocks. NotFound or IOError (from the file layer) when
// it cannot be read; Malformed naming the file and the problem when
// ReadPatchSettings or CutCodeBlocks refuses it. Only reads.
Result<LoadedPatch> LoadPatch(FileSystem& fs, const std::string& path);

// Why PatchCharacter would skip the character of `files`: the first of its
// states, command and animation files that is missing (or empty, or no
// regular file), named with the problem; "" when all three are there.
// Only looks at names on disk.
std::string MissingPatchFile(FileSystem& fs, const CharacterFiles& files);

struct CharacterPatchResult {
  CharacterOutcome outcome;
  // Only for a patched character: its Tag Def Files line
  // (folder name + "/" + base name + "_tag.def"), its state-number mismatch
  // line if any, and the names of the moves it lacks ("Assist", "Hyper").
  std::string tag_def_entry;
  std::optional<std::string> mismatch_line;
  std::vector<std::string> missing_moves;
  // The display name as the character list shows it (CleanDisplayName),
  // which the missing-move report starts its lines with; "" when the
  // definition could not be read.
  std::string display_name;
};

// The indexes of animation and command files that the definitions of one
// folder share, so that each such file is indexed once however many of them
// name it. For one thread at a time.
class SharedIndexes {
 public:
  SharedIndexes();
  ~SharedIndexes();
  SharedIndexes(const SharedIndexes&) = delete;
  SharedIndexes& operator=(const SharedIndexes&) = delete;

  // The index of `bytes`, the file at `path`: made on the first call and
  // kept while the same path brings the same bytes (the index uses them in
  // place and holds them).
  const ActionIndex& Actions(const std::string& path,
                             const std::shared_ptr<const std::string>& bytes);
  const StateIndex& States(const std::string& path,
                           const std::shared_ptr<const std::string>& bytes);
  // SupportsPatching of the command file `bytes`, worked out once for them.
  bool SupportsPatching(const std::shared_ptr<const std::string>& bytes);
  // The variables all of `texts` use and the states they define, each text
  // scanned once for all the definitions that name it.
  UsedVars VarsUsedIn(
      const std::vector<std::shared_ptr<const std::string>>& texts);
  DefinedStates StatesDefinedIn(
      const std::vector<std::shared_ptr<const std::string>>& texts);

 private:
  template <typename Index>
  struct Entry {
    std::shared_ptr<const std::string> bytes;
    std::unique_ptr<const Index> index;
  };
  std::map<std::string, Entry<ActionIndex>> actions_;
  std::map<std::string, Entry<StateIndex>> states_;
  std::map<std::shared_ptr<const std::string>, bool> supports_patching_;
  std::map<std::shared_ptr<const std::string>, UsedVars> vars_;
  std::map<std::shared_ptr<const std::string>, DefinedStates> states_defined_;
};

// Patches the character whose definition is `def_path` (in
// `character_folder`). The tag states get patch.run_state_numbers when
// there are any (and no mismatch line), else numbers of the character's
// own. Returns patched (possibly with a warning: the command
// file has no [Statedef -1] header, so its copy carries no tag commands),
// skipped (a file it needs is missing, or its states file is one the tag
// code cannot go into, as ScriptStatesProblem tells: the reason names it;
// nothing was written) or failed (a file could not be read or written, a name
// the copies would get is unusable or unsafe, no free state or variable number
// is left, one of the run's state numbers is now defined by the character, or
// the patch lacks a value this character needs: the reason names
// the file and the problem). Every text is worked out in memory before the
// first write. The writes go through temporary files: tag_system.cns, the
// states copy and the command copy into the tag folder (made when missing),
// then the tag definition last, so a tag definition on disk always has its
// files. An earlier patch's tag definition is deleted just before the first of
// its files is replaced. On failure every file this call wrote is removed
// again, and the tag folder too when this call made it and nothing else is in
// it: the character's folder is as before, except that an earlier patch's tag
// definition is gone when the failure came after its files began to be
// replaced (its tag system file then stays, the new one in its place, so
// the folder stays known as Zendri's). Writes and deletes only the tag
// definition and files directly inside the tag folder (a tag folder that is a
// symbolic link, or that is not Zendri's as CheckTagFolderIsZendris tells, is
// refused, and so is a look at the disk that fails); never opens the
// character's own files for writing. Each of the character's files is read
// once. Requires: def_path lies in character_folder (no trailing separator);
// patch.definition.type is 4 and patch came from LoadPatch or is as complete.
// `indexes`, when given, answers the lookups for files that an earlier
// character of the folder already had indexed.
CharacterPatchResult PatchCharacter(FileSystem& fs, const LoadedPatch& patch,
                                    const std::string& character_folder,
                                    const std::string& def_path,
                                    SharedIndexes* indexes = nullptr);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_PATCH_CHARACTER_H_
