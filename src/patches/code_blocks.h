// The four blocks of MUGEN state code a patch carries inside its own file,
// each between a start and an end marker, and the cut that takes them out.
// A run cuts them once, before the first character.
#ifndef ZENDRI_PATCHES_CODE_BLOCKS_H_
#define ZENDRI_PATCHES_CODE_BLOCKS_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// Markers match exactly, letter case included, anywhere in a line.
inline constexpr std::string_view kCnsStartMarker = "(/start cns)";
inline constexpr std::string_view kCnsEndMarker = "(/end cns)";
inline constexpr std::string_view kCmdStatedefStartMarker =
    "(/start cmd statedef)";
inline constexpr std::string_view kCmdStatedefEndMarker = "(/end cmd statedef)";
inline constexpr std::string_view kStatedef2StartMarker = "(/start statedef 2)";
inline constexpr std::string_view kStatedef2EndMarker = "(/end statedef 2)";
inline constexpr std::string_view kStatedef3StartMarker = "(/start statedef 3)";
inline constexpr std::string_view kStatedef3EndMarker = "(/end statedef 3)";

struct PatchCodeBlocks {
  std::string cns;           // becomes tag_system.cns
  std::string cmd_statedef;  // replaces the [Statedef -1] header line
  std::string statedef2;     // added to [Statedef -2]
  std::string statedef3;     // added to [Statedef -3]
};

// Each block is the text between the end of the last occurrence of its start
// marker and the beginning of the last occurrence of its end marker, bytes
// unchanged (line breaks next to the markers included). The two markers are
// searched independently, so a marker quoted earlier in the file does not
// disturb the cut. Malformed "<path>: <problem>[; <problem>...]" naming
// every start or end marker that is missing and every block whose end marker
// stands before its start marker. `path` is used only in the message. Pure.
Result<PatchCodeBlocks> CutCodeBlocks(std::string_view file_text,
                                      std::string_view path);

// Reads the file at `path` and cuts it as above. NotFound or IOError (from
// the file layer) when it cannot be read; Malformed as above. Reads only.
Result<PatchCodeBlocks> CutCodeBlocks(FileSystem& fs, const std::string& path);

// Every reason the blocks cannot be cut from `file_text`, one text each
// without the file name ("no start marker (/start cns)", "end marker
// (/end cns) stands before start marker (/start cns)"); empty when they can.
// Pure.
std::vector<std::string> CodeBlockProblems(std::string_view file_text);

}  // namespace zendri

#endif  // ZENDRI_PATCHES_CODE_BLOCKS_H_
