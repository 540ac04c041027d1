// Finding actions in a character's animation file: by the name of a move
// (first or last match), by the number of a header line, and whether an
// action is there at all. The file is read once per character into an
// ActionIndex and every lookup is answered from memory.
#ifndef ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_
#define ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

class StateIndex;

// The animation file held in memory, split into lines once (a leading byte
// order mark skipped). A missing or empty file gives an absent index, for
// which every lookup answers "nothing there".
class ActionIndex {
 public:
  ActionIndex() = default;
  explicit ActionIndex(std::string bytes);
  // Reads the file once; a file FileExists calls absent gives an absent index.
  static ActionIndex Load(FileSystem& fs, const std::string& path);
  ActionIndex(const ActionIndex&) = delete;
  ActionIndex& operator=(const ActionIndex&) = delete;
  ActionIndex(ActionIndex&&) = default;
  ActionIndex& operator=(ActionIndex&&) = default;

  bool present() const { return present_; }
  const std::vector<std::string_view>& lines() const { return lines_; }

 private:
  bool present_ = false;
  std::string bytes_;
  std::vector<std::string_view> lines_;
  // (implementers may add precomputed tables here)
};

// The number of an action header line ("[Begin Action 200] ; Stand" gives
// 200); nullopt when what is left is not a number.
std::optional<int32_t> ParseActionNumber(std::string_view line);
// The action of the first header at or after the first line holding `token`
// (case ignored); 0 when none, or when that header's number cannot be read.
int32_t FindActionByName(const ActionIndex& actions, std::string_view token);
// The last accepted such header scanning the whole file; hyper states (asked
// of `states`) are dropped unless `hypers_allowed`. 0 when none or when a
// header's number cannot be read.
int32_t FindLastActionByName(const ActionIndex& actions,
                             const StateIndex& states, std::string_view token,
                             bool hypers_allowed);
// True when the file holds an active header for action n (the zero-padded
// form is tried for two-character numbers).
bool ActionExists(const ActionIndex& actions, int32_t n);
// True when some line begins with `text`, ignoring case.
bool HasLineStarting(const ActionIndex& actions, std::string_view text);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_
