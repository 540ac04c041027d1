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
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

class StateIndex;

// The animation file held in memory (a leading byte order mark skipped).
// The few tables the lookups need (where the action headers stand, which
// headers are active or commented out) are made on the first lookup that
// needs them, so an index is cheap to make and a patch that never asks
// costs nothing; an index is used by one thread at a time. Names are
// searched in the bytes themselves, case folded on the way. A missing or
// empty file gives an absent index, for which every lookup answers "nothing
// there". Lines end at CR LF, a lone CR or a lone LF and are taken exactly
// as written (no trimming).
class ActionIndex {
 public:
  ActionIndex() = default;
  // `bytes` is the whole file; "" stands for a missing or empty file.
  explicit ActionIndex(std::string bytes);
  // The index of bytes held elsewhere, which must outlive it (and stay
  // where they are): for a file too large to copy.
  static ActionIndex OfBorrowed(std::string_view bytes);
  // True when the index was made of exactly `bytes`.
  bool Holds(std::string_view bytes) const { return whole() == bytes; }
  // Reads the file once; a file FileExists calls absent gives an absent
  // index, and so does a file that cannot be read. Never writes.
  static ActionIndex Load(FileSystem& fs, const std::string& path);
  ActionIndex(const ActionIndex&) = delete;
  ActionIndex& operator=(const ActionIndex&) = delete;
  ActionIndex(ActionIndex&&) = default;
  ActionIndex& operator=(ActionIndex&&) = default;

  bool present() const { return present_; }
  // The file's lines, split afresh on every call (the lookups never need
  // them as a table). The views point into the index's own bytes and stay
  // valid as long as the index (moves included) lives.
  std::vector<std::string_view> lines() const;

 private:
  friend int32_t FindActionByName(const ActionIndex&, std::string_view);
  friend int32_t FindLastActionByName(const ActionIndex&, const StateIndex&,
                                      std::string_view, bool);
  friend bool ActionExists(const ActionIndex&, int32_t);
  friend bool HasLineStarting(const ActionIndex&, std::string_view);

  struct Tables {
    // Where each action header line starts in text(), in file order.
    std::vector<size_t> header_starts;
    // What ActionExists asks of the lines. For every line starting
    // "[begin action " (any case), the text between that and the line's
    // first "]" is its key; keys that are the decimal text of a number are
    // kept here as that number, and keys that are "0" + a two-character
    // decimal text in the padded lists. Lines starting ";[begin action "
    // give the commented lists. Sorted; no other key can ever be asked for.
    std::vector<int32_t> active;
    std::vector<int32_t> active_padded;
    std::vector<int32_t> commented;
    std::vector<int32_t> commented_padded;
  };

  // The file after its byte order mark.
  std::string_view text() const;
  std::string_view whole() const { return bytes_ ? *bytes_ : borrowed_; }
  // The tables, made on the first call.
  const Tables& tables() const;

  bool present_ = false;
  // Behind a pointer so that views into the bytes survive a move of the
  // index (a short string moved would take its bytes to a new place).
  std::unique_ptr<const std::string> bytes_;
  // The bytes when borrowed (bytes_ is then null).
  std::string_view borrowed_;
  mutable std::unique_ptr<const Tables> tables_;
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
