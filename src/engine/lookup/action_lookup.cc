#include "engine/lookup/action_lookup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "engine/lookup/byte_lines.h"
#include "engine/lookup/state_lookup.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {
namespace {

constexpr std::string_view kHeaderStart = "[Begin Action";
constexpr std::string_view kLowerHeaderStart = "[begin action";
// What ParseActionNumber removes, and what ActionExists's keys start with.
constexpr std::string_view kHeaderPrefix = "[begin action ";
constexpr std::string_view kCommentedHeaderPrefix = ";[begin action ";

// The lookups work on offsets into the whole text rather than on a table of
// lines: an animation file has thousands of frame lines that no lookup ever
// looks at, and a line is found from any offset in it in a few steps.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where the line holding byte `pos` starts.
size_t LineStartOf(std::string_view text, size_t pos) {
  while (pos > 0 && !IsLineEnd(text[pos - 1])) --pos;
  return pos;
}

// Where the line starting at `start` ends (its CR or LF, or the text's end).
size_t LineEndOf(std::string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  return end;
}

// Where the line after the one ending at `end` starts; text.size() when
// there is none.
size_t NextLineStart(std::string_view text, size_t end) {
  if (end >= text.size()) return text.size();
  bool crlf =
      text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  return end + (crlf ? 2 : 1);
}

std::string_view LineAt(std::string_view text, size_t start) {
  return text.substr(start, LineEndOf(text, start) - start);
}

// The number whose decimal text (as std::to_string writes it) is exactly
// `key`; nullopt for anything else, such as "0200", "+5" or "-0".
std::optional<int32_t> DecimalTextOf(std::string_view key) {
  int32_t value = 0;
  auto [end, error] =
      std::from_chars(key.data(), key.data() + key.size(), value);
  if (error != std::errc() || end != key.data() + key.size()) {
    return std::nullopt;
  }
  if (std::to_string(value) != key) return std::nullopt;
  return value;
}

// Files a header key under the number it stands for, if it stands for one
// that ActionExists can ask about.
void AddKey(std::string_view key, std::vector<int32_t>& plain,
            std::vector<int32_t>& padded) {
  if (std::optional<int32_t> n = DecimalTextOf(key)) plain.push_back(*n);
  if (key.size() == 3 && key[0] == '0') {
    if (std::optional<int32_t> n = DecimalTextOf(key.substr(1))) {
      padded.push_back(*n);
    }
  }
}

// For the line starting at `start`, when it begins with `prefix` (which is
// in small letters; `lower` is the text lower-cased): the text between the
// prefix and the line's first "]". Digits and "-" have no case, so the
// lower-cased text serves for the key.
std::optional<std::string_view> KeyAfter(std::string_view lower, size_t start,
                                         std::string_view prefix) {
  if (lower.substr(start, prefix.size()) != prefix) return std::nullopt;
  size_t begin = start + prefix.size();
  for (size_t i = begin; i < lower.size() && !IsLineEnd(lower[i]); ++i) {
    if (lower[i] == ']') return lower.substr(begin, i - begin);
  }
  return std::nullopt;
}

void SortNumbers(std::vector<int32_t>& numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

bool HasNumber(const std::vector<int32_t>& numbers, int32_t n) {
  return std::binary_search(numbers.begin(), numbers.end(), n);
}

}  // namespace

ActionIndex::ActionIndex(std::string bytes)
    : present_(!bytes.empty()),
      bytes_(std::make_unique<const std::string>(std::move(bytes))) {
  std::string_view text = this->text();
  lower_ = lookup_internal::LowerBytes(text);
  // Every header, active or commented out, has a "[" at or right after the
  // start of its line; the "[" of the many collision boxes are passed over.
  const char* data = text.data();
  size_t pos = 0;
  while (pos < text.size()) {
    const void* hit = std::memchr(data + pos, '[', text.size() - pos);
    if (hit == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - data);
    pos = at + 1;
    std::string_view lower = lower_;
    if (at == 0 || IsLineEnd(data[at - 1])) {
      if (lower.substr(at, kLowerHeaderStart.size()) == kLowerHeaderStart) {
        header_starts_.push_back(at);
      }
      if (std::optional<std::string_view> key =
              KeyAfter(lower, at, kHeaderPrefix)) {
        AddKey(*key, active_, active_padded_);
      }
    } else if (data[at - 1] == ';' && (at == 1 || IsLineEnd(data[at - 2]))) {
      if (std::optional<std::string_view> key =
              KeyAfter(lower, at - 1, kCommentedHeaderPrefix)) {
        AddKey(*key, commented_, commented_padded_);
      }
    }
  }
  SortNumbers(active_);
  SortNumbers(active_padded_);
  SortNumbers(commented_);
  SortNumbers(commented_padded_);
}

ActionIndex ActionIndex::Load(FileSystem& fs, const std::string& path) {
  if (!FileExists(fs, path)) return ActionIndex();
  Result<std::string> bytes = fs.ReadFile(path);
  // A file that cannot be read answers as a missing one: no action found.
  if (!bytes.ok()) return ActionIndex();
  return ActionIndex(std::move(bytes).value());
}

std::string_view ActionIndex::text() const {
  return bytes_ ? SkipBom(*bytes_) : std::string_view();
}

std::vector<std::string_view> ActionIndex::lines() const {
  return lookup_internal::SplitByteLines(text());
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

int32_t FindActionByName(const ActionIndex& actions, std::string_view token) {
  std::string_view text = actions.text();
  if (!actions.present_ || text.empty()) return 0;
  // A line never holds a line end, so such a token is in no line.
  if (token.find_first_of("\r\n") != std::string_view::npos) return 0;
  // The first line holding the token decides: the answer is the first header
  // at or after it. Searching the whole lower-cased text finds that line at
  // once, since a match cannot run across a line end.
  size_t pos = actions.lower_.find(ToLowerAscii(token));
  if (pos == std::string::npos) return 0;
  auto header =
      std::lower_bound(actions.header_starts_.begin(),
                       actions.header_starts_.end(), LineStartOf(text, pos));
  if (header == actions.header_starts_.end()) return 0;
  return ParseActionNumber(LineAt(text, *header)).value_or(0);
}

int32_t FindLastActionByName(const ActionIndex& actions,
                             const StateIndex& states, std::string_view token,
                             bool hypers_allowed) {
  std::string_view text = actions.text();
  if (!actions.present_ || text.empty()) return 0;
  if (token.find_first_of("\r\n") != std::string_view::npos) return 0;
  const std::string lower_token = ToLowerAscii(token);
  int32_t result = 0;
  size_t from = 0;
  // Each round: the next line holding the token, then the first header at or
  // after it is a candidate; the search for the token resumes on the line
  // after that header, so every candidate needs a new line with the token.
  while (from < text.size()) {
    size_t pos = actions.lower_.find(lower_token, from);
    if (pos == std::string::npos) break;
    auto header =
        std::lower_bound(actions.header_starts_.begin(),
                         actions.header_starts_.end(), LineStartOf(text, pos));
    if (header == actions.header_starts_.end()) break;
    size_t end = LineEndOf(text, *header);
    std::optional<int32_t> n =
        ParseActionNumber(text.substr(*header, end - *header));
    // An unreadable candidate spoils the whole search, even after others
    // were accepted.
    if (!n) return 0;
    if (hypers_allowed || !IsHyperState(states, *n)) result = *n;
    from = NextLineStart(text, end);
  }
  return result;
}

bool ActionExists(const ActionIndex& actions, int32_t n) {
  if (HasNumber(actions.active_, n) && !HasNumber(actions.commented_, n)) {
    return true;
  }
  // Authors often write two-digit actions with a leading zero (020).
  return std::to_string(n).size() == 2 &&
         HasNumber(actions.active_padded_, n) &&
         !HasNumber(actions.commented_padded_, n);
}

bool HasLineStarting(const ActionIndex& actions, std::string_view text) {
  std::string_view file = actions.text();
  if (!actions.present_) return false;
  for (size_t start = 0; start < file.size();) {
    size_t end = LineEndOf(file, start);
    if (end - start >= text.size() &&
        StartsWithIgnoreCase(file.substr(start, end - start), text)) {
      return true;
    }
    start = NextLineStart(file, end);
  }
  return false;
}

}  // namespace zendri
