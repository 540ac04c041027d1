// One character's definition and the files it names, each read from disk
// once: the texts the patcher copies (states, command, animation) and the
// texts the state-number and variable scans search. Everything later steps
// need about the character's own files is answered from here.
#ifndef ZENDRI_ENGINE_CHARACTER_FILES_H_
#define ZENDRI_ENGINE_CHARACTER_FILES_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/status.h"

namespace zendri {

// The keys of the definition's [files] section that patching reads.
inline constexpr std::string_view kFilesSection = "files";
inline constexpr std::string_view kStatesKey = "st";
inline constexpr std::string_view kCnsKey = "cns";
inline constexpr std::string_view kCommandKey = "cmd";
inline constexpr std::string_view kAnimationKey = "anim";

// One file the definition names.
struct CharacterFile {
  // The key's value cleaned the way the patcher cleans it; "" when the key
  // is missing or empty.
  std::string value;
  // Where the value leads on disk, found without regard to the case of A-Z
  // below the character folder; "" when the value is "".
  std::string path;
  // True for a regular file of at least one byte (an empty file counts as
  // missing, as the game treats it).
  bool exists = false;
};

class CharacterFiles {
 public:
  // Reads the definition at `def_path` and every file it names that
  // patching needs, each once, and only reads. Relative values may lead
  // outside `character_folder` (as the game follows them); values may use
  // `/` or `\`. A file that is named but missing or empty is simply absent.
  // NotFound when the definition is missing; IOError naming the file when
  // the definition or a named file that exists cannot be read, or when a
  // named file cannot be looked at (never taken for a missing one).
  // Requires: def_path lies in character_folder.
  static Result<CharacterFiles> Read(FileSystem& fs,
                                     const std::string& character_folder,
                                     const std::string& def_path);

  const std::string& character_folder() const { return character_folder_; }
  const std::string& def_path() const { return def_path_; }
  const IniFile& definition() const { return definition_; }
  // The largest n in 1..13 whose `st`n value is not "" (raw); 0 for none.
  int highest_state_file_number() const { return highest_state_file_; }

  // The four files of the patcher: `st`, `cns` and `anim` cleaned as state
  // file values, `cmd` as the command file value.
  const CharacterFile& states() const { return states_; }
  const CharacterFile& cns() const { return cns_; }
  const CharacterFile& command() const { return command_; }
  const CharacterFile& animation() const { return animation_; }
  // The bytes of one of the four ("" when it does not exist).
  std::string_view TextOf(const CharacterFile& file) const;
  // The same bytes, shared with whoever else holds them (never null).
  const std::shared_ptr<const std::string>& SharedTextOf(
      const CharacterFile& file) const;

  // True when the cleaned `cns` and `st` values are equal ignoring case:
  // the tag definition then points `cns` at the states copy as well.
  bool cns_is_states_file() const;

  // The texts the state-number scan searches: the files named by `cns`,
  // `st` and `st1` .. `st`k (k the highest state file number), in that
  // order, each value cleaned as a scanned file name. Files absent are left
  // out; a file named twice is listed twice.
  std::vector<std::string_view> StateScanTexts() const;
  // The texts the variable scan searches: the `cmd` file, then the state
  // scan files.
  std::vector<std::string_view> VarScanTexts() const;
  // The same texts, shared with whoever else holds them.
  std::vector<std::shared_ptr<const std::string>> SharedStateScanTexts() const;
  std::vector<std::shared_ptr<const std::string>> SharedVarScanTexts() const;
  // The paths behind StateScanTexts(), in the same order (for messages and
  // tests).
  std::vector<std::string> StateScanPaths() const;

 private:
  CharacterFiles() = default;

  struct Scanned {
    std::string path;
    size_t text = 0;
  };

  std::string character_folder_;
  std::string def_path_;
  IniFile definition_;
  int highest_state_file_ = 0;
  CharacterFile states_, cns_, command_, animation_;
  size_t states_text_ = 0, command_text_ = 0, animation_text_ = 0,
         cns_text_ = 0;
  std::vector<Scanned> state_scan_;
  bool has_command_scan_ = false;
  Scanned command_scan_;
  // Every distinct file read, by index; index 0 is "" (absent files).
  std::vector<std::shared_ptr<const std::string>> texts_;
};

// The texts StateScanTexts() gives for the character of `def_path`, read on
// their own: the definition and the files the state-number scan searches,
// nothing else. Empty when the definition is missing; IOError naming the
// file when one that exists cannot be read. Only reads; the bytes are shared
// with `fs` where it keeps what it read.
Result<std::vector<std::shared_ptr<const std::string>>> ReadStateScanTexts(
    FileSystem& fs, const std::string& character_folder,
    const std::string& def_path);

// The value of a scanned state or command file key cleaned for the scans:
// the text cleaned as a file name (cut at the last `;`, then three
// characters after the last `.`) when that names a file of at least one
// byte, else the value cleaned as a states file value (remark cut, quotes
// and tabs removed, trailing blanks trimmed) when that names one; "" for
// neither. So `add004basic.reb1` and `"kfm.st" ; states` still find their
// files. Returns the path found (resolved without regard to case), or "".
std::string FindScannedFile(FileSystem& fs, const std::string& character_folder,
                            std::string_view raw_value);

// `value` (with `/` or `\`) joined to `character_folder` and resolved
// without regard to the case of A-Z, trailing blanks and dots ignored; ""
// for an empty value. Does not look at whether the result exists.
std::string ResolveCharacterFile(FileSystem& fs,
                                 const std::string& character_folder,
                                 std::string_view value);

// Every path a value of the definition's [Files] section may lead to, for
// each of the ways a value is cleaned, resolved as ResolveCharacterFile does
// and whether or not a file is there: the character's own files. Patching
// writes none of them and un-patching deletes none, so nothing at one of
// these paths is ever taken for tag output.
std::vector<std::string> DefinitionFilePaths(
    FileSystem& fs, const std::string& character_folder,
    const IniFile& definition);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_CHARACTER_FILES_H_
