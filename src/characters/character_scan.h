// The folder scan: finds the character definitions in the folders of a
// character directory, in the order the character list shows them, and
// remembers a directory that held characters as the most recent one in
// Config.ini.
#ifndef ZENDRI_CHARACTERS_CHARACTER_SCAN_H_
#define ZENDRI_CHARACTERS_CHARACTER_SCAN_H_

#include <string>
#include <string_view>
#include <vector>

#include "characters/character_definition.h"
#include "foundation/file_system.h"
#include "foundation/status.h"
#include "foundation/worker_threads.h"

namespace zendri {

// Which name an entry shows: the cleaned display name from the definition,
// or the name of the character's folder.
enum class NameDisplayOption { kByDisplayName, kByFolderName };

// The title of the message shown when a scan finds no character, and its
// text.
inline constexpr char kNoCharactersFoundTitle[] = "No Character's Found";
inline constexpr char kNoCharactersFoundText[] =
    "No Character's were found. Please select the directory where your mugen "
    "chars are located\r\n\r\nExample: C:\\Mugen\\Chars";

// The option a stored `Directories`/`do` value stands for: exactly "fn" is
// by folder name; anything else (FN in capitals and "" included) is by
// display name.
NameDisplayOption NameDisplayOptionFromSetting(std::string_view value);
// The option stored in the settings file at `config_path` (display names
// when the file or the key is missing). Reads the file; never fails.
NameDisplayOption StoredNameDisplayOption(FileSystem& fs,
                                          const std::string& config_path);

// The characters of `directory`, in the order the list shows them: its
// direct subfolders in ascending name order without regard to the case of
// A-Z (ties in byte order), and in each the files in the same order, hidden
// and system files left out. A file counts when its name does not hold
// `sound` (any case), its extension is def (any case), its `Info` section
// names a character, its name does not hold `_tag.def` (any case, the
// patched variants Zendri writes), and the name it would show is not empty.
// Each definition is read once (an empty one a second time, to tell it from
// one that cannot be read); files whose names fail are never opened.
// Files directly in `directory` and folders further down are not looked
// at. A link to a folder is followed like a folder. A subfolder that cannot
// be listed, and a definition that cannot be read (for another reason than
// not being there), give an entry whose `problem` names it with the reason,
// in the place the folder or file has in the order. Only reads.
// Fails with NotFound (directory "" or missing) or IOError (it cannot be
// listed), naming the directory. A large directory on a file system that
// allows it is read on a few threads started with `start`; with fewer, or
// none, to be had, the reading is the same on those there are.
Result<std::vector<CharacterEntry>> FindCharacters(
    FileSystem& fs, const std::string& directory, NameDisplayOption option,
    const ThreadStart& start = StartThread);

// A definition file that passed the name tests but cannot be a character:
// it cannot be read, it is empty, or it is not a definition at all (NUL
// bytes, or not one [section] line). `reason` names the file.
struct UnreadableDefinition {
  std::string def_path;
  std::string reason;
};

struct FoundCharacters {
  std::vector<CharacterEntry> entries;
  // In the scan's order. A readable file that names no character (a
  // storyboard, a stage) is not among them.
  std::vector<UnreadableDefinition> unreadable;
};

// FindCharacters, and the definitions it passed over because they cannot be
// read. The entries are exactly FindCharacters'.
Result<FoundCharacters> FindCharactersAndUnreadable(
    FileSystem& fs, const std::string& directory, NameDisplayOption option,
    const ThreadStart& start = StartThread);

// Makes `directory` the most recent directory in the settings file at
// `config_path`: when the stored `Directories`/`dir1` differs from it
// without regard to case, the old dir1 (maybe "") moves to dir2; then dir1
// is written with `directory` as given, letter case included. Both keys
// reach the disk in one replacement of the file (none when nothing
// changes), as WriteUserFile writes it. Malformed when the directory cannot be
// stored (a line break or NUL byte in it), IOError when the file exists but
// cannot be read or the write fails, each naming the file; on failure the file
// is as before.
Status RememberRecentDirectory(FileSystem& fs, const std::string& config_path,
                               const std::string& directory);

struct CharacterScan {
  // Empty when the directory holds no character.
  std::vector<CharacterEntry> entries;
  // The definitions that cannot be read (FindCharactersAndUnreadable).
  std::vector<UnreadableDefinition> unreadable;
  // Ok (also when nothing was found and nothing written), or why the recent
  // directories could not be updated; the entries stand either way.
  Status recent_directories = Status::Ok();
};

// FindCharacters, then, when it found at least one character,
// RememberRecentDirectory. A directory without characters gives no entries
// and leaves the settings file untouched. Fails only as FindCharacters
// does, and then writes nothing either.
Result<CharacterScan> ScanCharacterDirectory(FileSystem& fs,
                                             const std::string& directory,
                                             NameDisplayOption option,
                                             const std::string& config_path);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_CHARACTER_SCAN_H_
