// Finding actions in a character's animation file: by the name of a move
// (first or last match), by the number of a header line, and whether an
// action is there at all. The file is read once per character into an
// ActionIndex and every lookup is answered from memory.
#ifndef ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_
#define ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

class StateIndex;

// The animation file held in memory, split into lines once (a leading byte
// order mark skipped). A missing or empty file gives an absent index, for
// which every lookup answers "nothing there". Lines end at CR LF, a lone CR
// or a lone LF and are kept exactly as written (no trimming).
class ActionIndex {
 public:
  ActionIndex() = default;
  // `bytes` is the whole file; "" stands for a missing or empty file.
  explicit ActionIndex(std::string bytes);
  // Reads the file once; a file FileExists calls absent gives an absent
  // index, and so does a file that cannot be read. Never writes.
  static ActionIndex Load(FileSystem& fs, const std::string& path);
  ActionIndex(const ActionIndex&) = delete;
  ActionIndex& operator=(const ActionIndex&) = delete;
  ActionIndex(ActionIndex&&) = default;
  ActionIndex& operator=(ActionIndex&&) = default;

  bool present() const { return present_; }
  // Views into the index's own bytes; valid as long as the index (moves
  // included) lives.
  const std::vector<std::string_view>& lines() const { return lines_; }

 private:
  friend int32_t FindActionByName(const ActionIndex&, std::string_view);
  friend int32_t FindLastActionByName(const ActionIndex&, const StateIndex&,
                                      std::string_view, bool);
  friend bool ActionExists(const ActionIndex&, int32_t);

  bool present_ = false;
  // Behind a pointer so that the line views survive a move of the index
  // (a short string moved would take its bytes to a new place).
  std::unique_ptr<const std::string> bytes_;
  std::vector<std::string_view> lines_;
  // The text after the byte order mark with A-Z lower-cased, and where each
  // line starts in it: a name is searched once over the whole text instead
  // of line by line.
  std::string lower_;
  std::vector<size_t> line_starts_;
  // Indexes of the action header lines, in file order.
  std::vector<size_t> header_lines_;
  // For every line starting "[begin action " (any case), the lower-cased
  // text between that and the first "]"; the same for lines starting
  // ";[begin action ". This is what ActionExists asks of the lines.
  std::unordered_set<std::string> active_keys_;
  std::unordered_set<std::string> commented_keys_;
};

// An action header is a line whose first 13 bytes are "[Begin Action",
// ignoring case; a line starting with a blank, a tab or ";" is none.
bool IsActionHeader(std::string_view line);

// The number of an action header line ("[Begin Action 200] ; Stand" gives
// 200, "[begin action 0200]" 200): the line is cut before its last ";", its
// tabs and trailing blanks go, "[begin action " (any case), "]" and blanks
// are removed, and what is left must be a whole number (a fraction rounds
// half to even). nullopt when it is not ("[Begin Action 200] ; a ; b").
std::optional<int32_t> ParseActionNumber(std::string_view line);
// The action of the first header at or after the first line holding `token`
// (case ignored); 0 when none, or when that header's number cannot be read.
// Action 0 is therefore reported as "not found" too.
int32_t FindActionByName(const ActionIndex& actions, std::string_view token);
// The last accepted such header scanning the whole file: after each
// candidate header a new line with the token is needed for the next one.
// Hyper states (asked of `states`) are dropped unless `hypers_allowed`. 0
// when none, or when any candidate header's number cannot be read.
int32_t FindLastActionByName(const ActionIndex& actions,
                             const StateIndex& states, std::string_view token,
                             bool hypers_allowed);
// True when some line starts with "[Begin Action n]" (any case) and none
// with ";[Begin Action n]"; for a number of two characters (10 to 99, -9 to
// -1) the zero-padded "[Begin Action 0n]" is tried the same way when the
// plain form gave false.
bool ActionExists(const ActionIndex& actions, int32_t n);
// True when some line begins with `text`, ignoring case.
bool HasLineStarting(const ActionIndex& actions, std::string_view text);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_LOOKUP_ACTION_LOOKUP_H_
