// The compatibility estimate: a patch adds commands to a character's command
// file, and a file that already defines too many distinct command names
// before its [Statedef -1] header has no room left. The estimate works on
// the text of the file, not on a full parse.
#ifndef ZENDRI_CHARACTERS_COMPATIBILITY_H_
#define ZENDRI_CHARACTERS_COMPATIBILITY_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/status.h"

namespace zendri {

// Counting stops at this many distinct command names; a character with
// fewer (at most 118) supports being patched.
inline constexpr int kCommandNameLimit = 119;

// The answers the Check Compatibility command shows.
inline constexpr char kSupportedTitle[] = "Supported";
inline constexpr char kSupportedText[] = "Character will support being patched";
inline constexpr char kUnsupportedTitle[] = "Unsupported";
inline constexpr char kUnsupportedText[] =
    "Character will not support being patched";

// The fields of a command file that the count looks at, in file order. The
// text (a leading UTF-8 byte order mark skipped) is split at commas and at
// line ends (CR LF, CR, LF); blanks and tabs at both ends of a field are
// dropped. A field that then begins with a double quote runs to the next
// double quote, line ends and commas included, and the quotes are not part
// of it; what follows the closing quote up to the next comma or line end is
// dropped. A field is left out when it starts with `;`, holds "command ="
// or "time =" (any case), or is five bytes long or shorter. The views point
// into `bytes`. Pure.
std::vector<std::string_view> CommandFileFields(std::string_view bytes);

// The distinct command names of a command file's text, in order of first
// appearance, at most kCommandNameLimit of them: walking the fields, each
// field "[Command]" (any case) takes the next field ("" when none) cleaned
// with CleanDefValue as its block's name; names compare exactly, letter
// case included. The walk ends at a field "[Statedef -1]" (any case) or
// when the limit is reached. Pure.
std::vector<std::string> DistinctCommandNames(std::string_view bytes);

// True when the command file text defines fewer than kCommandNameLimit
// distinct command names before its [Statedef -1] header. An empty text is
// supported. Pure.
bool SupportsPatching(std::string_view command_file_bytes);

// The compatibility check of the command file at `command_file_path`, read
// once. A file that is missing or empty has no commands and is supported
// (true); so is a path of "". IOError naming the file when it exists but
// cannot be read: no answer is given then. Only reads.
Result<bool> CheckCompatibility(FileSystem& fs,
                                const std::string& command_file_path);

// The command file of the character whose definition is `definition`, read
// from `def_path`: the definition's folder joined with its `Files`/`cmd`
// value cleaned by CleanDefValue (`/` and `\` both separate), found without
// regard to the case of A-Z and ignoring trailing blanks and dots, as
// Windows would open it. "" when the value is empty. Only looks at names on
// disk; the result need not exist.
std::string CommandFileOf(FileSystem& fs, const std::string& def_path,
                          const IniFile& definition);
// The same, reading the definition at `def_path` (a definition that cannot
// be read names no command file: "").
std::string CommandFileOf(FileSystem& fs, const std::string& def_path);

// The file the tag code goes into: the `Files`/`st` value cleaned by
// CleanStateFileValue, resolved from the definition's folder as
// CommandFileOf does. "" when the value is empty.
std::string StatesFileOf(FileSystem& fs, const std::string& def_path,
                         const IniFile& definition);

// Why the tag code cannot go into the states file at `states_path`, naming
// the file: a file whose extension is `.zss` (any case; trailing blanks and
// dots of the name do not count) holds an engine's script language, not
// CNS, and an engine that reads it refuses CNS controllers there, so the
// whole patched character would fail to load. "" when nothing is against
// it. Pure.
std::string ScriptStatesProblem(std::string_view states_path);

// The estimate for a whole character, as patching decides it.
struct CharacterCompatibility {
  bool supported = true;
  // When a file other than the command file rules the character out, why,
  // naming the file; "" otherwise.
  std::string reason;
};

// Unsupported, with the reason, when ScriptStatesProblem rules out the
// states file; otherwise CheckCompatibility of the command file. Only
// reads.
Result<CharacterCompatibility> CheckCharacterCompatibility(
    FileSystem& fs, const std::string& def_path, const IniFile& definition);

}  // namespace zendri

#endif  // ZENDRI_CHARACTERS_COMPATIBILITY_H_
