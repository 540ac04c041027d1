// What a character's command file says about its states: whether the first
// block that enters a state asks for a hyper's power, which state type it
// needs, the move on a button, and the states the file enters. The file is
// read once per character into a StateIndex and answered from memory.
#ifndef ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_
#define ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

// The command file held in memory, split into lines once (a leading byte
// order mark skipped). A missing or empty file gives an absent index. Lines
// end at CR LF, a lone CR or a lone LF and are kept exactly as written, so
// the command-file scans of the transforms can walk lines() themselves.
class StateIndex {
 public:
  StateIndex() = default;
  // `bytes` is the whole file; "" stands for a missing or empty file.
  explicit StateIndex(std::string bytes);
  // Reads the file once; a file FileExists calls absent gives an absent
  // index, and so does a file that cannot be read. Never writes.
  static StateIndex Load(FileSystem& fs, const std::string& path);
  StateIndex(const StateIndex&) = delete;
  StateIndex& operator=(const StateIndex&) = delete;
  StateIndex(StateIndex&&) = default;
  StateIndex& operator=(StateIndex&&) = default;

  bool present() const { return present_; }
  // Views into the index's own bytes; valid as long as the index (moves
  // included) lives.
  const std::vector<std::string_view>& lines() const { return lines_; }
  // The same lines with every blank (byte 32) removed and A-Z lower-cased;
  // tabs stay. flat_lines()[i] belongs to lines()[i]. Most command-file
  // rules look at lines in this form, so it is made once here.
  const std::vector<std::string_view>& flat_lines() const {
    return flat_lines_;
  }

 private:
  friend bool IsHyperState(const StateIndex&, int32_t);
  friend std::string StateTypeOf(const StateIndex&, int32_t);

  bool present_ = false;
  // Behind a pointer so that the line views survive a move of the index.
  std::unique_ptr<const std::string> bytes_;
  std::vector<std::string_view> lines_;
  std::unique_ptr<char[]> flat_;  // the bytes of flat_lines_
  std::vector<std::string_view> flat_lines_;
  // The first value line of each number, keyed by the text after "value=":
  // as IsHyperState sees lines (tabs removed) and as StateTypeOf sees them
  // (a line with a tab is never a value line for it).
  std::unordered_map<std::string, size_t> first_value_line_;
  std::unordered_map<std::string, size_t> first_tabless_value_line_;
};

// A value line of state n is one that, with its blanks removed and
// lower-cased, is exactly "value=" + the decimal text of n; a remark on it
// spoils it. Only the first value line of n in the file counts, and its block
// ends at the next line starting with "[".
//
// True when that block asks for a power above 999: the first line from the
// value line on whose blank-free, lower-cased form holds "power>=" decides,
// by PowerRequirement. Tabs are removed from every line first. False when
// the file is absent, n has no value line, the block ends first, or the
// requirement is no number.
bool IsHyperState(const StateIndex& states, int32_t n);
// The state type asked by that block: the text after the last "=" of the
// first line from the value line on that, blank-free and lower-cased, starts
// with "trigger1=statetype=" ("s", "c", ...). Tabs stay, so a line with a
// tab is never the value line here. "x" when n has no value line or the
// block ends first; "" when the command file is absent.
std::string StateTypeOf(const StateIndex& states, int32_t n);
// The requirement behind the last "power>=" of the line (blanks removed,
// case ignored). What counts is the number that starts the text there, after
// any tabs: an optional sign, digits, an optional "." and fraction digits,
// rounded to a whole number with halves to the even neighbour; whatever
// follows is ignored ("power >= 1000 && var(20) <= 60" gives 1000). 0 when
// the line has no "power>="; nullopt when no number starts there
// ("power >= var(5)") or it lies outside the 32-bit range.
std::optional<int32_t> PowerRequirement(std::string_view line);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_
