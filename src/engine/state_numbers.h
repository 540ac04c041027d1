// Free state numbers for the tag system's own states. The patch code carries
// "!StateNum<i>!" placeholders; each gets a number that none of the
// character's state files defines, so the tag states never replace one of
// the character's.
#ifndef ZENDRI_ENGINE_STATE_NUMBERS_H_
#define ZENDRI_ENGINE_STATE_NUMBERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/patch_context.h"
#include "foundation/status.h"
#include "patches/patch_format.h"

namespace zendri {

// The state numbers a character's state files define. A number n counts as
// defined when a line of a file, lower-cased, holds "[statedef " + n + "]"
// with n in decimal, no sign and no leading zeros; so ";[statedef 4500]" in
// a remark counts, while "[Statedef 0450]" and "[Statedef  450]" define
// nothing.
class DefinedStates {
 public:
  DefinedStates() = default;
  // One pass over each text; `texts` may hold a byte order mark.
  explicit DefinedStates(const std::vector<std::string_view>& texts);

  // Whether a file defines `n`. Requires: n >= 0.
  bool Defines(int32_t n) const;
  // Whether a file defines a number from `first` to `last`.
  bool DefinesAnyIn(int32_t first, int32_t last) const;
  // Adds the numbers `other` holds, as if its texts had been scanned too.
  void Add(const DefinedStates& other);

 private:
  std::vector<int32_t> numbers_;  // sorted, no duplicates
};

struct StateNumbering {
  // The number placeholder i + 1 received.
  std::vector<int32_t> numbers;
  // "(" + def path + ") Highest State #(" + last number + ")" when
  // `statescan` + `replace` is not the last number received.
  std::optional<std::string> mismatch_line;
};

// The numbers for placeholders 1..replace. The running number r starts as
// `statescan` rounded (a half to the even neighbour) when `statescan` is
// above 0, else 4500; each placeholder receives the first number above r,
// up to 4999, that `defined` does not hold, and r becomes that number. When
// the range above `statescan` is free this gives statescan + 1, + 2, ...
// NotFound naming `def_path` when no free number up to 4999 is left for
// some placeholder. Pure.
// Requires: replace >= 0; statescan is the patch's value as written.
Result<StateNumbering> FindStateNumbers(const DefinedStates& defined,
                                        double statescan, int32_t replace,
                                        std::string_view def_path);

// The running number FindStateNumbers starts from: `statescan` rounded (a
// half to the even neighbour, at most 4999) when above 0, else 4500. Pure.
int32_t StateScanStart(double statescan);

// The block of `replace` numbers one patch run gives every character, so
// that partners patched together find each other's tag states under the
// same numbers: the lowest first number, from StateScanStart(statescan) + 1
// upward one at a time, such that `defined` (the numbers every character of
// the run defines) holds none of first to first + replace - 1 and the last
// is at most 4999. nullopt when there is no such block. Pure.
// Requires: replace > 0.
std::optional<int32_t> FindSharedStateBlock(const DefinedStates& defined,
                                            double statescan, int32_t replace);

// Replaces every "!StateNum<i>!" (exact, case-sensitive) by numbers[i - 1]
// in the system text, the command block and the two statedef blocks of
// `context`, placeholder by placeholder. "!StateNum1!" and "!StateNum10!"
// are distinct. Pure.
void NumberStatePlaceholders(const std::vector<int32_t>& numbers,
                             PatchContext& context);

// FindStateNumbers and then NumberStatePlaceholders; on failure `context`
// is unchanged.
Result<StateNumbering> AssignStateNumbers(const DefinedStates& defined,
                                          double statescan, int32_t replace,
                                          std::string_view def_path,
                                          PatchContext& context);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_STATE_NUMBERS_H_
