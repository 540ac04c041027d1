// The INI part of a patch definition file: the record a run keeps for the
// chosen patch, the [patch info] settings checked once before any character
// is touched, and the edits a patch carries for one particular character.
#ifndef ZENDRI_PATCHES_PATCH_DEFINITION_H_
#define ZENDRI_PATCHES_PATCH_DEFINITION_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ini.h"
#include "foundation/status.h"
#include "patches/patch_format.h"

namespace zendri {

// "[" + name + "]": how messages name a section.
std::string SectionTag(std::string_view name);

// The chosen patch during a run. Every count is 0 when its value is missing
// or not a number.
struct PatchDefinition {
  std::string path;  // full path of the patch definition file
  std::string title;
  int16_t type = 0;
  int32_t replace = 0;  // how many !StateNum placeholders the code uses
  int32_t hyper_count = 0;
  int32_t animation_count = 0;
  int32_t last_animation_count = 0;
  int32_t cmd_count = 0;
  int32_t code_if_count = 0;
  int32_t add_hyper_count = 0;
};

// Sets the seven counts of `definition` (`replace` and the `t` of the six
// numbered sections) from `patch`; the other fields stay. Pure.
void ReadPatchCounts(const IniFile& patch, PatchDefinition& definition);

// The record for the patch file at `path`, parsed as `patch`: path, title,
// type (0 when it is not a number; check with ReadPatchSettings first) and
// the seven counts. Pure.
PatchDefinition ReadPatchDefinition(const IniFile& patch,
                                    std::string_view path);

// The [patch info] numbers the engine needs, checked.
struct PatchSettings {
  int16_t type = 0;
  int32_t replace = 0;
  // How many !var placeholders to number: `var` rounded (a half to the even
  // neighbour) when it is above 0, else 0. Values beyond the 32-bit range
  // are held at its ends; only 100 variable numbers exist anyway.
  int32_t var_count = 0;
  // `statescan` as written, not rounded; 0 when `replace` is 0 and it is not
  // a number (it is not used then).
  double statescan = 0;
  // `aicheck` is not 0: the AI lines are switched on for characters that
  // pass the compatibility check.
  bool ai_check = false;
};

// The settings of `patch` (the file at `path`, used only in messages).
// Malformed "<path>: <key> in [patch info] is not a number: '<value>'" when
// `type` is not a whole number in the 16-bit range; and, for a patch of type
// 4 only (no other type changes a character, so nothing else is used), when
// `var` or `aicheck` is missing or not a number, or `statescan` is missing or
// not a number while `replace` is above 0. Checked in that order; the first
// problem is reported. Pure.
Result<PatchSettings> ReadPatchSettings(const IniFile& patch,
                                        std::string_view path);
// Every reason ReadPatchSettings would refuse `patch`, in the same order,
// each a Malformed status as above; empty when it would not. When
// `settings` is given it receives what could be read (a bad value leaves
// its field at the default). Pure.
std::vector<Status> PatchSettingsProblems(const IniFile& patch,
                                          std::string_view path,
                                          PatchSettings* settings = nullptr);

// The name of a character's own section in any patch file, built from the
// raw `displayname`, `author` and `pal.defaults` of the [info] section of
// its definition `def`. Each `;` cut applies to the text built so far, so a
// character Kai by Tomo with palettes 1,2,3 is
// Kai:Kai:Tomo::Kai:Kai:Tomo::1,2,3. Pure.
std::string CharacterSectionName(const IniFile& def);

// One edit of a character section: every occurrence of `find` (exact, case
// sensitive) becomes `replacement`. An empty `find` changes nothing.
struct CharacterEdit {
  std::string find;
  std::string replacement;
};

// The edits of section `section_name` of `patch`, in order 1..t. None when
// the section's `t` is missing or "" (or rounds to 0 or less). Malformed,
// naming `path`, the section, the entry and the key, when `t` is not a
// number or an edit has no `|`; the character is then not to be patched.
// Each value is split at its last `|`, so `find` may hold `|` and
// `replacement` may not. Pure.
Result<std::vector<CharacterEdit>> ReadCharacterEdits(
    const IniFile& patch, std::string_view section_name, std::string_view path);

}  // namespace zendri

#endif  // ZENDRI_PATCHES_PATCH_DEFINITION_H_
