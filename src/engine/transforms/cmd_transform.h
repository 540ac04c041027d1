// The command transform's search: the state that a character's command file
// enters for a given button and state type, read the way the patch format
// has always read it (fixed line-length limits and all), so that a patch
// finds the same move in every character it was written against.
#ifndef ZENDRI_ENGINE_TRANSFORMS_CMD_TRANSFORM_H_
#define ZENDRI_ENGINE_TRANSFORMS_CMD_TRANSFORM_H_

#include <cstdint>
#include <string_view>

#include "engine/lookup/state_lookup.h"

namespace zendri {

// The value of the first block of the command file whose state-type line
// gives `type` and whose command line gives `button` (both compared without
// regard to case, the button with its blanks removed); the block's value as
// read up to the line that completes the match, so a block whose value line
// comes after its triggers gives 0. `type` is cut or padded with blanks to
// one character and `button` to two, as the patch file's values are.
// Returns 0 when no block matches, when the file is absent, and when a line
// stops the search (a value that is not a number, a state-type line without
// "statetype =" with exactly one blank). Reads only `states`, never the disk.
int32_t FindCommandState(const StateIndex& states, std::string_view type,
                         std::string_view button);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_TRANSFORMS_CMD_TRANSFORM_H_
