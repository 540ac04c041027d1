// The add-hyper transform's search: the first, second or later hyper move
// among the states a character's command file enters, counted in a range of
// state numbers, so a patch can use a character's hypers without knowing
// their numbers.
#ifndef ZENDRI_ENGINE_TRANSFORMS_ADDHYPER_TRANSFORM_H_
#define ZENDRI_ENGINE_TRANSFORMS_ADDHYPER_TRANSFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lookup/state_lookup.h"

namespace zendri {

// The numbers of the command file's short value lines (tabs and blanks
// removed, at most 10 bytes, holding "value=" in any case, such as
// value = 3000), in file order, one item per line, leaving out those below
// `lowest`. A line whose number is not a number ends the list there. Empty
// for an absent file. Reads only `states`, never the disk.
std::vector<int32_t> CollectStateNumbers(const StateIndex& states,
                                         int32_t lowest);

// The decimal text of the state that is the `wanted`-th hyper (IsHyperState)
// among the listed states from `lowest` to `highest`, counting every listing
// of a state; `wanted` 0 gives the lowest listed state whatever it is. When
// there are not that many: the last listed state of the range met if
// `fallback` is set and it is above 0, otherwise "0". Reads only `states`.
std::string FindNthHyperState(const StateIndex& states, int32_t lowest,
                              int32_t highest, int16_t wanted, bool fallback);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_TRANSFORMS_ADDHYPER_TRANSFORM_H_
