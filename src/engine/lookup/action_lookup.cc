#include "engine/lookup/action_lookup.h"

#include <algorithm>
#include <utility>

#include "engine/lookup/byte_lines.h"
#include "engine/lookup/state_lookup.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {
namespace {

constexpr std::string_view kHeaderStart = "[Begin Action";
// What ParseActionNumber removes, and what ActionExists's keys start with.
constexpr std::string_view kHeaderPrefix = "[begin action ";
constexpr std::string_view kCommentedHeaderPrefix = ";[begin action ";

// For a line that starts with `prefix` (any case), the lower-cased text
// between the prefix and the first "]"; nullopt when the line does not start
// so or has no "]" after it.
std::optional<std::string> KeyAfter(std::string_view line,
                                    std::string_view prefix) {
  if (!StartsWithIgnoreCase(line, prefix)) return std::nullopt;
  std::string_view rest = line.substr(prefix.size());
  size_t close = rest.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return ToLowerAscii(rest.substr(0, close));
}

// Whether a line of the file holds the active header of the number whose
// decimal text is `digits`, and no line the commented-out copy of it.
bool KeyIsActive(const std::unordered_set<std::string>& active,
                 const std::unordered_set<std::string>& commented,
                 const std::string& digits) {
  return active.count(digits) != 0 && commented.count(digits) == 0;
}

}  // namespace

ActionIndex::ActionIndex(std::string bytes)
    : present_(!bytes.empty()),
      bytes_(std::make_unique<const std::string>(std::move(bytes))) {
  std::string_view text = SkipBom(*bytes_);
  lines_ = lookup_internal::SplitByteLines(text);
  lower_ = lookup_internal::LowerBytes(text);
  line_starts_.reserve(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view line = lines_[i];
    line_starts_.push_back(static_cast<size_t>(line.data() - text.data()));
    // Most lines are frames and boxes; only "[" and ";" lines can matter.
    if (line.empty() || (line[0] != '[' && line[0] != ';')) continue;
    if (IsActionHeader(line)) header_lines_.push_back(i);
    if (std::optional<std::string> key = KeyAfter(line, kHeaderPrefix)) {
      active_keys_.insert(*std::move(key));
    } else if (std::optional<std::string> commented =
                   KeyAfter(line, kCommentedHeaderPrefix)) {
      commented_keys_.insert(*std::move(commented));
    }
  }
}

ActionIndex ActionIndex::Load(FileSystem& fs, const std::string& path) {
  if (!FileExists(fs, path)) return ActionIndex();
  Result<std::string> bytes = fs.ReadFile(path);
  // A file that cannot be read answers as a missing one: no action found.
  if (!bytes.ok()) return ActionIndex();
  return ActionIndex(std::move(bytes).value());
}

bool IsActionHeader(std::string_view line) {
  return StartsWithIgnoreCase(line, kHeaderStart);
}

std::optional<int32_t> ParseActionNumber(std::string_view line) {
  // The steps run in this order on purpose: the remark cut comes first, so
  // a second ";" in a remark leaves text behind and the number fails.
  std::string text = CutAtLastSemicolon(line);
  text = RemoveAll(text, '\t');
  text = TrimTrailingSpaces(text);
  text = ToLowerAscii(text);
  text = ReplaceAll(text, kHeaderPrefix, "");
  text = RemoveAll(text, ']');
  text = RemoveBlanks(text);
  return ParseWholeNumber(text);
}

namespace {

// The line that holds byte `pos` of the lower-cased text.
size_t LineAt(const std::vector<size_t>& line_starts, size_t pos) {
  auto it = std::upper_bound(line_starts.begin(), line_starts.end(), pos);
  return static_cast<size_t>(it - line_starts.begin()) - 1;
}

}  // namespace

int32_t FindActionByName(const ActionIndex& actions, std::string_view token) {
  if (!actions.present_ || actions.lines_.empty()) return 0;
  // A line never holds a line end, so such a token is in no line.
  if (token.find_first_of("\r\n") != std::string_view::npos) return 0;
  // The first line holding the token decides: the answer is the first header
  // at or after it. Searching the whole lower-cased text finds that line at
  // once, since a match cannot run across a line end.
  std::string lower_token = ToLowerAscii(token);
  size_t pos = actions.lower_.find(lower_token);
  if (pos == std::string::npos) return 0;
  size_t line = LineAt(actions.line_starts_, pos);
  auto header = std::lower_bound(actions.header_lines_.begin(),
                                 actions.header_lines_.end(), line);
  if (header == actions.header_lines_.end()) return 0;
  return ParseActionNumber(actions.lines_[*header]).value_or(0);
}

int32_t FindLastActionByName(const ActionIndex& actions,
                             const StateIndex& states, std::string_view token,
                             bool hypers_allowed) {
  if (!actions.present_ || actions.lines_.empty()) return 0;
  if (token.find_first_of("\r\n") != std::string_view::npos) return 0;
  std::string lower_token = ToLowerAscii(token);
  int32_t result = 0;
  size_t next_line = 0;
  // Each round: the next line holding the token, then the first header at or
  // after it is a candidate; the search for the token resumes after that
  // header, so every candidate needs a new line with the token.
  while (next_line < actions.lines_.size()) {
    size_t pos =
        actions.lower_.find(lower_token, actions.line_starts_[next_line]);
    if (pos == std::string::npos) break;
    size_t line = LineAt(actions.line_starts_, pos);
    auto header = std::lower_bound(actions.header_lines_.begin(),
                                   actions.header_lines_.end(), line);
    if (header == actions.header_lines_.end()) break;
    std::optional<int32_t> n = ParseActionNumber(actions.lines_[*header]);
    // An unreadable candidate spoils the whole search, even after others
    // were accepted.
    if (!n) return 0;
    if (hypers_allowed || !IsHyperState(states, *n)) result = *n;
    next_line = *header + 1;
  }
  return result;
}

bool ActionExists(const ActionIndex& actions, int32_t n) {
  std::string digits = std::to_string(n);
  if (KeyIsActive(actions.active_keys_, actions.commented_keys_, digits)) {
    return true;
  }
  // Authors often write two-digit actions with a leading zero (020).
  if (digits.size() == 2) {
    return KeyIsActive(actions.active_keys_, actions.commented_keys_,
                       "0" + digits);
  }
  return false;
}

bool HasLineStarting(const ActionIndex& actions, std::string_view text) {
  if (!actions.present()) return false;
  for (std::string_view line : actions.lines()) {
    if (StartsWithIgnoreCase(line, text)) return true;
  }
  return false;
}

}  // namespace zendri
