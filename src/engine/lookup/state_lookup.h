// What a character's command file says about its states: whether the first
// block that enters a state asks for a hyper's power, which state type it
// needs, the move on a button, and the states the file enters. The file is
// read once per character into a StateIndex and answered from memory.
#ifndef ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_
#define ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

// The command file held in memory, split into lines once (a leading byte
// order mark skipped). A missing or empty file gives an absent index.
class StateIndex {
 public:
  StateIndex() = default;
  explicit StateIndex(std::string bytes);
  static StateIndex Load(FileSystem& fs, const std::string& path);
  StateIndex(const StateIndex&) = delete;
  StateIndex& operator=(const StateIndex&) = delete;
  StateIndex(StateIndex&&) = default;
  StateIndex& operator=(StateIndex&&) = default;

  bool present() const { return present_; }
  const std::vector<std::string_view>& lines() const { return lines_; }

 private:
  bool present_ = false;
  std::string bytes_;
  std::vector<std::string_view> lines_;
  // (implementers may add precomputed tables here)
};

// True when the first block entering state n asks for power of 1000 or more.
bool IsHyperState(const StateIndex& states, int32_t n);
// The lower-cased state type of the first block entering n ("s", "c", ...);
// "x" when it has none; "" when the command file is absent.
std::string StateTypeOf(const StateIndex& states, int32_t n);
// The number that starts the text after the last "power>=" of the line
// (blanks removed, case ignored); 0 when the line has none; nullopt when no
// number starts there (power >= var(5)).
std::optional<int32_t> PowerRequirement(std::string_view line);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_
