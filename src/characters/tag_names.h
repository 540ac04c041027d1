// The names of everything patching writes for one character. The patcher
// forms them when it writes, the un-patcher forms them again when it
// removes, and the folder scan and the select list know a tag definition by
// its name, so all of them must come from here.
#ifndef ZENDRI_CHARACTERS_TAG_NAMES_H_
#define ZENDRI_CHARACTERS_TAG_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

// How the name of a tag definition ends: "Kai EX.def" gets "Kai EX_tag.def".
inline constexpr std::string_view kTagDefinitionSuffix = "_tag.def";

struct TagFiles {
  std::string definition_base_name;  // Kai EX (the .def name less 4 bytes)
  std::string tag_folder_name;       // Kai_EX_tag (blanks become _)
  std::string tag_folder;            // <character folder>/Kai_EX_tag
  std::string tag_system_file;       // <tag folder>/tag_system.cns
  std::string tag_definition;        // <character folder>/Kai EX_tag.def
  std::string folder_name;           // kai2
};

// Requires: def_path lies in character_folder.
TagFiles TagFileNames(std::string_view character_folder,
                      std::string_view def_path);

// Deletes the temporary files a killed patch or un-patch left of this
// character's tag variant: any in the tag folder (when it is a real folder)
// and those of the tag definition beside the character's definition.
// Nothing else is touched, and never a file `own` names (MayNameSameFile:
// the character's own files, however they are named). For a run that holds
// the character directory's lock.
void RemoveTagLeftovers(FileSystem& fs, const TagFiles& names,
                        const std::vector<std::string>& own);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_TAG_NAMES_H_
