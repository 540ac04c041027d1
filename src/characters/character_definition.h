// What Zendri reads from a character's definition file (.def): whether it is
// a character's definition at all, the character's display name, how many
// numbered state files it declares, and the record kept for each character
// that a folder scan finds.
#ifndef ZENDRI_CHARACTERS_CHARACTER_DEFINITION_H_
#define ZENDRI_CHARACTERS_CHARACTER_DEFINITION_H_

#include <string>
#include <string_view>

#include "foundation/file_system.h"
#include "foundation/ini.h"

namespace zendri {

// One character definition found by a folder scan. The entries of one scan
// form the ordered character list; other code addresses an entry by its
// position in that list.
struct CharacterEntry {
  // What the character list shows: the cleaned display name, or the folder
  // name when the scan ran "by folder name". Never empty. Bytes as the file
  // holds them.
  std::string shown_name;
  // Full path of the definition file: the character's folder, a separator
  // and the file name as the folder listing gave it.
  std::string def_path;
  // Whether the user has selected the character; false when made.
  bool selected = false;
  // "" for a character. Otherwise the scan could not read what stands for
  // this entry, and this names it with the reason: a character folder that
  // could not be listed (def_path is then the folder followed by a
  // separator, and shown_name the folder's name) or a definition that could
  // not be read (shown_name is then folder/file). A run reports it failed,
  // touching nothing, so that no character is left out unnamed.
  std::string problem = {};

  friend bool operator==(const CharacterEntry&,
                         const CharacterEntry&) = default;
};

// The numbered state file keys that count: st1 .. st13.
inline constexpr int kHighestCountedStateFile = 13;

// True when the raw `Info`/`name` value is not empty. Nothing else in the
// file is looked at, so any .def that names itself counts (a stage's too).
bool IsCharacterDefinition(const IniFile& definition);

// The raw display name: `Info`/`displayname`, or `Info`/`name` when that is
// empty. Not cleaned: a displayname holding only a remark is taken as it
// stands (and cleans to "").
std::string ReadDisplayName(const IniFile& definition);

// The display name as the program shows it anywhere: ReadDisplayName put
// through CleanDefValue (quotes and tabs removed, cut before the last `;`,
// trailing blanks trimmed).
std::string CleanDisplayName(const IniFile& definition);

// The largest n in 1..13 whose raw `Files`/`st`n value is not empty; 0 when
// none is. Gaps are allowed; `st` itself and numbers above 13 do not count.
int HighestStateFileNumber(const IniFile& definition);

// The same three questions for a file on disk, each reading the file once.
// A definition that is missing or cannot be read has no keys: it is no
// character's, its display name is "" and its highest number is 0.
bool IsCharacterDefinition(FileSystem& fs, const std::string& def_path);
std::string ReadDisplayName(FileSystem& fs, const std::string& def_path);
int HighestStateFileNumber(FileSystem& fs, const std::string& def_path);

// The extension of `path` without its dot, in its own letter case: the text
// after the last dot among the second to fifth characters from the end (so
// one to four characters long); "Unknown" when there is no such dot. Reads
// nothing. C:\a\b.def gives def, x.y.cns gives cns, KFM.DEF gives DEF;
// readme and movie.mpeg4 give Unknown.
std::string FileExtension(std::string_view path);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_CHARACTER_DEFINITION_H_
