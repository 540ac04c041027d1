// The tag system's state numbers in one character's patched files. Partners
// find each other through these numbers, so two characters whose numbers
// differ cannot tag each other.
#ifndef ZENDRI_TRIAL_TAG_STATES_H_
#define ZENDRI_TRIAL_TAG_STATES_H_

#include <string>
#include <string_view>

#include "foundation/status.h"

namespace zendri {

// The tag system's states, by their role in the bundled patch.
struct TagStates {
  int tag_out = -1;
  int wait = -1;
  int tag_in = -1;
  int call_assist = -1;
  int assist = -1;
  int super_tag_out = -1;
  int super_tag_in = -1;

  bool operator==(const TagStates&) const = default;

  // True for the states in which a player is handing over to or helping a
  // partner (tag-out, tag-in, the assist and their super forms).
  bool InHandOver(int state) const;
  // "4501 to 4507" when the numbers run in one block, else all of them.
  std::string Describe() const;
};

// Reads the numbers from the patch's state block (the `[Statedef
// !StateNum<i>!]` headers) and the character's tag_system.cns written from
// it (the same headers with numbers), pairing them in order. The roles are
// those of the bundled patch: 1 tag out, 2 wait, 3 tag in, 4 calling the
// assist, 5 the assist run, 6 super tag out, 7 super tag in. Malformed
// naming `system_name` when the two do not pair up. Pure.
Result<TagStates> ReadTagStates(std::string_view patch_state_block,
                                std::string_view tag_system,
                                std::string_view system_name);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_TAG_STATES_H_
