// The patches on offer: the `*.ini` files directly in the program folder,
// known to the user only by their titles. Maps a chosen title back to its
// file and builds the Patch Info texts. Every call looks at the folder as it
// is at that moment.
#ifndef ZENDRI_PATCHES_PATCH_CATALOGUE_H_
#define ZENDRI_PATCHES_PATCH_CATALOGUE_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

struct CatalogueFile {
  std::string path;   // program folder + separator + file name
  std::string title;  // `title` of [patch info]; "" when none or unreadable
  // Why the file could not be read ("" when it was): the message naming
  // it with the reason.
  std::string problem;
};

// The catalogue (ListCatalogue), or NotFound or IOError naming the program
// folder and the reason when it cannot be listed.
Result<std::vector<CatalogueFile>> ReadCatalogue(
    FileSystem& fs, const std::string& program_folder);

// Every file of `program_folder` (not its subfolders) whose name ends in
// ".ini" ignoring case, hidden files left out as the folder's file list
// leaves them out, in ascending order of file name ignoring case (exact
// bytes break ties). Config.ini is among them, with an empty title. An
// unreadable folder gives none. Reads the folder and each file once.
std::vector<CatalogueFile> ListCatalogue(FileSystem& fs,
                                         const std::string& program_folder);

// The patch chooser's lines: every non-empty title, in catalogue order,
// duplicates kept. Reads the disk.
std::vector<std::string> ListPatchTitles(FileSystem& fs,
                                         const std::string& program_folder);

// The full path of the first catalogue file whose title equals `title`
// exactly (letter case counts). NotFound naming the title when no file has
// it, when `title` is empty or when the folder is missing. IOError naming
// the folder and the reason when it cannot be listed, or naming the first
// file that could not be read, with the reason, when no readable file has
// the title (that file may be the patch). Reads the disk.
Result<std::string> FindPatchFile(FileSystem& fs,
                                  const std::string& program_folder,
                                  std::string_view title);

// One Patch Info text for every catalogue file titled `title`, in catalogue
// order: ten lines joined by CR LF ("Author/Original Code by: " + author,
// "Edits by: ", "Patch Version: ", "Release Date: ", "", "Info: ", "",
// "Instructions: ", "", "Notes: "), values as the INI reader gives them.
// None for an empty title or one that no file has. Reads the disk.
std::vector<std::string> PatchInfoTexts(FileSystem& fs,
                                        const std::string& program_folder,
                                        std::string_view title);

// The title of the file that Options/patch of `config_path` names (the
// patch of the last run): "" when the setting is missing or that file has no
// title any more. Reads the disk.
std::string LastUsedPatchTitle(FileSystem& fs, const std::string& config_path);

// The title the chooser starts with: `last_used` when it is not empty, else
// the first of `titles`, else "". Pure.
std::string PreselectedTitle(const std::vector<std::string>& titles,
                             std::string_view last_used);

}  // namespace zendri

#endif  // ZENDRI_PATCHES_PATCH_CATALOGUE_H_
