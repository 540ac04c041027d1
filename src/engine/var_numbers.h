// Free variable numbers for the tag system. The patch code carries
// "!var<i>!" placeholders; each gets a variable number that none of the
// character's command and state files mentions, so the tag code never
// overwrites one of the character's own variables.
#ifndef ZENDRI_ENGINE_VAR_NUMBERS_H_
#define ZENDRI_ENGINE_VAR_NUMBERS_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "patches/patch_format.h"

namespace zendri {

// The variable numbers a character's files mention. n counts as used when a
// line of a file holds "var(" + n + ")" ignoring case, n in decimal: remarks
// count, and so do fvar(n) and sysvar(n); "var( 10)" and "var(010)" do not
// name 10.
class UsedVars {
 public:
  UsedVars() = default;
  // One pass over each text.
  explicit UsedVars(const std::vector<std::string_view>& texts);

  // Requires: 0 <= n < kVariableCount.
  bool Uses(int32_t n) const { return used_[n]; }
  // Adds the variables `other` found, as if its texts had been scanned too.
  void Add(const UsedVars& other) {
    for (size_t n = 0; n < used_.size(); ++n)
      used_[n] = used_[n] || other.used_[n];
  }

 private:
  std::array<bool, kVariableCount> used_{};
};

// The numbers for placeholders 1..count. The candidates run 10 to 99 and
// then 0 to 9, so the low variables that characters use most are taken
// last. Placeholder 1 receives the first candidate `used` does not hold;
// each later placeholder the first such candidate after the previous one's.
// NotFound naming `def_path` when the candidates run out. Pure.
// Requires: count >= 0 (a `var` of 0 or less gives 0 placeholders).
Result<std::vector<int32_t>> FindVarNumbers(const UsedVars& used, int32_t count,
                                            std::string_view def_path);

// Replaces every "!var<i>!" (exact, case-sensitive) by numbers[i - 1] in each
// of `texts`, in the order given, placeholder by placeholder. "!var1!" and
// "!var10!" are distinct. Pure.
void NumberVarPlaceholders(const std::vector<int32_t>& numbers,
                           std::initializer_list<std::string*> texts);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_VAR_NUMBERS_H_
