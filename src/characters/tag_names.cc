/*
 * Works out the names of a character's tag variant by string work alone, without asking the file
 * system, then sweeps leftover temporary files from two of the places so named. The sweep takes
 * the struct the naming step fills, so both work from the same paths.
 */
#include "characters/tag_names.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {

TagFiles TagFileNames(std::string_view character_folder,
                      std::string_view def_path) {
  TagFiles names;
  std::string def_name = FileNameOfPath(def_path);
  // The last four bytes are the ".def"; the folder scan offers no other kind.
  names.definition_base_name =
      def_name.size() >= 4 ? def_name.substr(0, def_name.size() - 4) : "";
  names.tag_folder_name =
      ReplaceAll(names.definition_base_name + "_tag", " ", "_");
  names.tag_folder = JoinPath(character_folder, names.tag_folder_name);
  names.tag_system_file = JoinPath(names.tag_folder, "tag_system.cns");
  names.tag_definition =
      JoinPath(character_folder,
               names.definition_base_name + std::string(kTagDefinitionSuffix));
  names.folder_name = FileNameOfPath(character_folder);
  return names;
}

void RemoveTagLeftovers(FileSystem& fs, const TagFiles& names,
                        const std::vector<std::string>& own) {
  auto is_own = [&own](const std::string& path) {
    return std::any_of(own.begin(), own.end(), [&](const std::string& file) {
      return MayNameSameFile(file, path);
    });
  };
  RemoveLeftoverTemporaryFiles(fs, names.tag_folder, "", is_own);
  // This folder is the character's own, so the sweep is narrowed to the tag definition's file name
  // instead of covering the folder as the call above does.
  RemoveLeftoverTemporaryFiles(fs, FolderOfPath(names.tag_definition),
                               FileNameOfPath(names.tag_definition), is_own);
}

}  // namespace zendri
