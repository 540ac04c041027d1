// What a character's command file says about its states: whether the first
// block that enters a state asks for a hyper's power, which state type it
// needs, the move on a button, and the states the file enters. The file is
// read once per character into a StateIndex and answered from memory.
#ifndef ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_
#define ZENDRI_ENGINE_LOOKUP_STATE_LOOKUP_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

// What the command transform's button search makes of one line of the
// command file: whether the line ends the search, opens a block, or sets the
// block's value, state type or button. Only lines that do one of these are
// kept (see StateIndex::command_steps()).
struct CommandStep {
  // The line cannot be read the way the search needs (a value that is no
  // number, a state type without "statetype =" with one blank): the search
  // ends there with 0.
  bool ends_search = false;
  // The line starts with "[": value 0, type one blank, button two blanks.
  bool opens_block = false;
  std::optional<int32_t> value;
  // The state type as the line gives it: one byte, lower-cased, a blank when
  // the line gives none.
  std::optional<char> type;
  // The button as the line gives it: two bytes, letter case as written,
  // padded with blanks.
  std::optional<std::array<char, 2>> button;
};

// The command file held in memory (a leading byte order mark skipped). A
// missing or empty file gives an absent index. Lines end at CR LF, a lone CR
// or a lone LF and are kept exactly as written.
//
// The queries are answered from tables made in one pass over the file on
// the first query: only the lines the rules below can act on (those opened
// by a "[", or with a "=" right after "value", "statetype", "command" or
// "power>" once blanks and tabs are dropped) are looked at closely, the
// rest are passed over. The line tables lines() and flat_lines() are made
// only when asked for. The tables are made inside const calls, so an index
// is used by one thread at a time.
class StateIndex {
 public:
  StateIndex();
  // `bytes` is the whole file; "" stands for a missing or empty file.
  explicit StateIndex(std::string bytes);
  // The index of bytes held elsewhere, which must outlive it (and stay
  // where they are): for a file too large to copy.
  static StateIndex OfBorrowed(std::string_view bytes);
  // True when the index was made of exactly `bytes`.
  bool Holds(std::string_view bytes) const { return whole() == bytes; }
  // Reads the file once; a file FileExists calls absent gives an absent
  // index, and so does a file that cannot be read. Never writes.
  static StateIndex Load(FileSystem& fs, const std::string& path);
  StateIndex(const StateIndex&) = delete;
  StateIndex& operator=(const StateIndex&) = delete;
  StateIndex(StateIndex&&) noexcept;
  StateIndex& operator=(StateIndex&&) noexcept;
  ~StateIndex();

  bool present() const { return present_; }
  // Views into the index's own bytes; valid as long as the index (moves
  // included) lives. Made on the first call.
  const std::vector<std::string_view>& lines() const;
  // The same lines with every blank (byte 32) removed and A-Z lower-cased;
  // tabs stay. flat_lines()[i] belongs to lines()[i]. Made on the first call.
  const std::vector<std::string_view>& flat_lines() const;
  // The lines that change what the command transform's button search knows
  // about the block it is in, in file order, each reduced to what it does.
  // A line takes part when it starts with "[" or when, with its blanks
  // removed and lower-cased, it holds "value=", "statetype=" or "command=";
  // then, in this order (each test sees the line as the tests before it
  // left it; lengths count the line as read, tabs and blanks included):
  //  1. a line starting with "[" opens a block;
  //  2. one holding "value=" and at most 12 bytes long sets the value: the
  //     bytes of the blank-free line from the position of the line's last
  //     "=" on, as many as follow that "=" in the line, read as a whole
  //     number; no number ends the search;
  //  3. one holding "statetype=": without "statetype =" (one blank, any
  //     case) the search ends; when at most 30 bytes run from the last such
  //     place to the line's end, the type becomes the first byte after the
  //     last "=" of the blank-free, lower-cased line;
  //  4. one holding "command=" and at most 27 bytes long loses its double
  //     quotes, and the button becomes the first two bytes after the last
  //     "=" of the line without blanks;
  //  5. one then holding "triggerall=command=" and at most 30 bytes long
  //     loses its double quotes and sets the button the same way.
  const std::vector<CommandStep>& command_steps() const;
  // The numbers of the short value lines, in file order, one item per line,
  // up to the first whose number is no number (left out, with all lines
  // after it). A short value line is one that, with its tabs and blanks
  // removed, is at most 10 bytes long and, lower-cased, holds "value=" (so
  // value = 3000 is one, a value line with an expression or a five-digit
  // number is not); its number is the text after its last "=".
  const std::vector<int32_t>& short_value_numbers() const;

  // What the queries are answered from; made in state_lookup.cc.
  struct Tables;
  struct LineTables;

 private:
  friend bool IsHyperState(const StateIndex&, int32_t);
  friend std::string StateTypeOf(const StateIndex&, int32_t);

  std::string_view text() const;
  std::string_view whole() const { return bytes_ ? *bytes_ : borrowed_; }
  const Tables& tables() const;

  bool present_ = false;
  // Behind a pointer so that the line views survive a move of the index.
  std::unique_ptr<const std::string> bytes_;
  // The bytes when borrowed (bytes_ is then null).
  std::string_view borrowed_;
  mutable std::unique_ptr<const Tables> tables_;
  mutable std::unique_ptr<const LineTables> line_tables_;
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
