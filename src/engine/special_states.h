// The copies that hook the tag system into a character: its states file with
// the tag code added under [Statedef -2] and [Statedef -3], and its command
// file with the tag commands in place of its [Statedef -1] header. Pure
// functions on texts; the caller reads and writes the files.
#ifndef ZENDRI_ENGINE_SPECIAL_STATES_H_
#define ZENDRI_ENGINE_SPECIAL_STATES_H_

#include <string>
#include <string_view>

namespace zendri {

// The marker that keeps an AI line of the command block a MUGEN remark.
inline constexpr std::string_view kAiMarker = ";-REPLACEAI-";

// The bytes of the states copy: `states_text` with `statedef2_block` placed
// right after its [Statedef -2] header and `statedef3_block` after its
// [Statedef -3] header (found ignoring case; the last one decides), each
// after two CR LF. The header text as the file writes it is replaced
// wherever it occurs exactly, so a second copy of it gets the block too.
// When the last header is commented out (`;` right before it) or there is
// none, CR LF, "[Statedef -2]" (or -3), CR LF and the block are appended.
// One CR LF ends the copy. Every other byte, a byte order mark included, is
// kept. Pure.
std::string InsertSpecialStates(std::string_view states_text,
                                std::string_view statedef2_block,
                                std::string_view statedef3_block);

struct CommandCopy {
  std::string text;  // the bytes of the command copy
  // False when no line had a live [Statedef -1] header, so the copy carries
  // no tag commands (the patched character is then worth a warning).
  bool header_replaced = false;
};

// The command copy: `command_text` line by line (lines end at CR LF, a lone
// CR or a lone LF), each written followed by CR LF. In a line that holds
// [Statedef -1] (ignoring case) and whose last such header is not directly
// after a `;`, every exact copy of that header text is replaced by
// `command_block`; text before and after it on the line stays. Other lines
// are copied as they are. Pure.
CommandCopy MakeCommandCopy(std::string_view command_text,
                            std::string_view command_block);

// The command block with its AI lines switched on (every ";-REPLACEAI-"
// removed) when the patch asks for it and the character passed the
// compatibility check; otherwise the block as it is. Pure.
std::string ApplyAiChoice(std::string_view command_block, bool ai_check,
                          bool compatible);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_SPECIAL_STATES_H_
