// The tag definition: a copy of the character's definition whose [files]
// section loads the copies and the tag system file from the tag folder, so
// the game offers the patched character beside the untouched one. Also the
// names the copies get inside the tag folder, and the Tag Def Files text the
// user copies the new definitions' paths from.
#ifndef ZENDRI_ENGINE_TAG_DEFINITION_H_
#define ZENDRI_ENGINE_TAG_DEFINITION_H_

#include <optional>
#include <string>
#include <string_view>

#include "characters/tag_names.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/status.h"

namespace zendri {

// The name of the tag system file inside the tag folder.
inline constexpr std::string_view kTagSystemFileName = "tag_system.cns";
// The first line of the Tag Def Files text.
inline constexpr std::string_view kTagDefFilesHeading =
    ";Tag def files...ctrl + c to copy";

// The name a file named by `cleaned_value` gets inside the tag folder: the
// part after the last `/` or `\`, with trailing blanks and dots dropped as
// Windows drops them when it creates a file (`data\kfm.cmd  ` gives
// kfm.cmd). Unsafe, naming `def_path`, `key` and the value, when nothing
// usable is left (an empty value, `.`, `..`, or a value ending in a
// separator), since the copy would then land on the tag folder itself or
// outside it. Pure.
Result<std::string> TagCopyName(std::string_view def_path, std::string_view key,
                                std::string_view cleaned_value);

// The [files] key of `definition` the tag definition names the tag system
// file under: st9, unless the character's own st9 names a file (its
// CleanFileNameValue is not empty), whose states (often the character's AI)
// the game would then lose; then the highest of st8, st7, ..., st0 that
// names none. nullopt when all ten keys name files. Pure.
std::optional<std::string> TagSystemKey(const IniFile& definition);

// The reason a character is not patched when TagSystemKey finds no key.
inline constexpr std::string_view kNoTagSystemKeyReason =
    "every states key st0 to st9 is taken";

// The bytes of the tag definition: `def_text` unchanged plus one CR LF, then
// in its [files] section cmd, `tag_system_key`, st and, when
// `cns_is_states_file`, cns set (in that order; an existing key gets the new
// value, a missing one is added in small letters) to `tag_folder_name` + "/"
// + the copy's name, and `tag_system_key` to `tag_folder_name` +
// "/tag_system.cns". The values use `/`, as the
// game reads them on every platform. Every other byte of the definition
// stays. Malformed naming `def_path` when a value would hold a line break
// (a file name can), since the game would then read the character's own file
// in its place, or would not read back exactly as written (a name starting
// with a tab or a quote, or a value longer than 749 bytes). Pure.
// Requires: the names come from TagCopyName and TagFileNames, the key from
// TagSystemKey.
Result<std::string> MakeTagDefinition(std::string_view def_path,
                                      std::string_view def_text,
                                      std::string_view tag_folder_name,
                                      std::string_view command_copy_name,
                                      std::string_view states_copy_name,
                                      bool cns_is_states_file,
                                      std::string_view tag_system_key);

// True when `bytes`, the file that stands where a character's tag
// definition goes, is one that patching wrote: one of its [files] keys st9,
// st8, ..., st0 names tag_system.cns in the tag folder `tag_folder_name`
// (`/` or `\\`, A-Z in any case, remark and quotes as the game reads them). An
// empty file counts as one too: it holds nothing of anybody's, and a tag
// definition written just before a power loss can come back empty. Pure.
bool IsTagDefinitionText(std::string_view bytes,
                         std::string_view tag_folder_name);

// Ok when patching may replace, and un-patching delete, what stands at
// `tag_definition_path`: nothing, or a tag definition patching wrote for
// the tag folder `tag_folder_name` (IsTagDefinitionText). Unsafe naming the
// path when a link stands there (whatever it points to) or a file of the
// user's own, an IOError when it cannot be looked at or read. A folder is
// left to the caller. Only reads.
Status CheckReplaceableTagDefinition(FileSystem& fs,
                                     const std::string& tag_definition_path,
                                     std::string_view tag_folder_name);

// Ok when the tag folder of `names` may be written into by patching and
// emptied by un-patching: it is not there, or it is Zendri's. It is when the
// tag definition beside it is one patching wrote (IsTagDefinitionText), or,
// with no tag definition there, when it holds tag_system.cns, one of
// Zendri's temporary files, or nothing at all (a patch cut short just after
// making it). Unsafe naming the folder when it is a folder of the user's
// own; Unsafe naming the tag definition when that is not patching's (as
// CheckReplaceableTagDefinition); IOError when a look or the listing fails.
// A link or a file where the folder goes is left to the caller. Only reads.
Status CheckTagFolderIsZendris(FileSystem& fs, const TagFiles& names);

// The Tag Def Files line of one character: folder name + "/" + definition
// base name + "_tag.def", the tag definition's path from the character
// directory. Pure.
std::string TagDefEntry(std::string_view folder_name,
                        std::string_view definition_base_name);

// Appends `line` to the Tag Def Files `text`: the heading first when `text`
// is "", then CR LF and the line. The text never ends with a line break.
void AddTagDefEntry(std::string& text, std::string_view line);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_TAG_DEFINITION_H_
