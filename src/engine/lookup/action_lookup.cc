#include "engine/lookup/action_lookup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "engine/lookup/byte_lines.h"
#include "engine/lookup/state_lookup.h"
#include "foundation/simd.h"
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
using lookup_internal::IsLineEnd;
using lookup_internal::LineStartOf;

// Where the line starting at `start` ends (its CR or LF, or the text's end).
size_t LineEndOf(std::string_view text, size_t start) {
  return FindLineEnd(text, start);
}

std::string_view LineAt(std::string_view text, size_t start) {
  return text.substr(start, LineEndOf(text, start) - start);
}

// Files a header key under the number it stands for, if it stands for one
// that ActionExists can ask about.
void AddKey(std::string_view key, std::vector<int32_t>& plain,
            std::vector<int32_t>& padded) {
  if (std::optional<int32_t> n = lookup_internal::DecimalTextOf(key)) {
    plain.push_back(*n);
  }
  if (key.size() == 3 && key[0] == '0') {
    if (std::optional<int32_t> n =
            lookup_internal::DecimalTextOf(key.substr(1))) {
      padded.push_back(*n);
    }
  }
}

// Whether `text` holds `lower_prefix` (small letters) at `at`, ignoring case.
bool HasFoldedAt(std::string_view text, size_t at,
                 std::string_view lower_prefix) {
  if (text.size() - at < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    if (ToLowerAscii(text[at + i]) != lower_prefix[i]) {
      return false;
    }
  }
  return true;
}

// The text from `begin` to the first "]" of its line. Keys longer than any
// number's text are of no use and are not looked for to their end.
std::optional<std::string_view> KeyFrom(std::string_view text, size_t begin) {
  constexpr size_t kLongestKey = 11;  // "-2147483648"
  const size_t stop = std::min(text.size(), begin + kLongestKey + 1);
  for (size_t i = begin; i < stop && !IsLineEnd(text[i]); ++i) {
    if (text[i] == ']') return text.substr(begin, i - begin);
  }
  return std::nullopt;
}

// Whether the "[" at `at` (at >= 1) follows a line end or a ";".
bool IsBracketAtLineStart(const char* data, size_t at) {
  return data[at] == '[' && (IsLineEnd(data[at - 1]) || data[at - 1] == ';');
}

#if defined(ZENDRI_AVX2)
// Marks in `bits` the "[" that follow a line end or a ";", 32 bytes at a
// time from `at` (at >= 1, a multiple of 32) while 32 bytes are left; moves
// `at` on past them.
__attribute__((target("avx2"))) void MarkBracketsAvx2(const char* data,
                                                      size_t& at, size_t size,
                                                      uint64_t* bits) {
  const __m256i bracket = _mm256_set1_epi8('[');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i semicolon = _mm256_set1_epi8(';');
  // A copy of `at`, so that it stays in a register while `bits` is written.
  size_t i = at;
  for (; i + 32 <= size; i += 32) {
    const __m256i x =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const uint32_t brackets = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, bracket)));
    if (brackets == 0) continue;
    const __m256i before =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i - 1));
    const __m256i after =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(before, lf),
                                        _mm256_cmpeq_epi8(before, cr)),
                        _mm256_cmpeq_epi8(before, semicolon));
    const uint32_t marked =
        brackets & static_cast<uint32_t>(_mm256_movemask_epi8(after));
    bits[i / 64] |= uint64_t{marked} << (i % 64);
  }
  at = i;
}
#endif

// The "[" that start a line or follow a ";" there, as bits: bit (at % 64)
// of word (at / 64). Every header, active or commented out, has one; the
// "[" of the many collision boxes are passed over many bytes at a time.
std::vector<uint64_t> BracketsAtLineStarts(std::string_view text) {
  const char* data = text.data();
  const size_t size = text.size();
  std::vector<uint64_t> bits((size + 63) / 64, 0);
  auto set = [&](size_t at) { bits[at / 64] |= uint64_t{1} << (at % 64); };
  if (size == 0) return bits;
  if (data[0] == '[') set(0);
  // The rest of the first word byte by byte, then steps that each fill a
  // part of one word.
  size_t at = 1;
  for (; at < size && at < 64; ++at) {
    if (IsBracketAtLineStart(data, at)) set(at);
  }
#if defined(ZENDRI_AVX2)
  if (CpuHasAvx2()) {
    MarkBracketsAvx2(data, at, size, bits.data());
  }
#endif
#if defined(ZENDRI_SSE2)
  const __m128i bracket = _mm_set1_epi8('[');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i semicolon = _mm_set1_epi8(';');
  for (; at + 16 <= size; at += 16) {
    const __m128i x =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const uint32_t brackets =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, bracket)));
    if (brackets == 0) continue;
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
    const __m128i after = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(before, lf), _mm_cmpeq_epi8(before, cr)),
        _mm_cmpeq_epi8(before, semicolon));
    const uint32_t marked =
        brackets & static_cast<uint32_t>(_mm_movemask_epi8(after));
    bits[at / 64] |= uint64_t{marked} << (at % 64);
  }
#endif
  for (; at < size; ++at) {
    if (IsBracketAtLineStart(data, at)) set(at);
  }
  return bits;
}

void SortNumbers(std::vector<int32_t>& numbers) {
  // Files mostly list their actions in order already.
  if (!std::is_sorted(numbers.begin(), numbers.end())) {
    std::sort(numbers.begin(), numbers.end());
  }
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

bool HasNumber(const std::vector<int32_t>& numbers, int32_t n) {
  return std::binary_search(numbers.begin(), numbers.end(), n);
}

// Whether the token holds no line end, so that it can be looked for in the
// whole text at once: a match of such a token never runs across lines, and
// a token with a line end is in no line.
bool FitsOnALine(std::string_view token) {
  return token.find('\r') == std::string_view::npos &&
         token.find('\n') == std::string_view::npos;
}

}  // namespace

ActionIndex::ActionIndex(std::string bytes)
    : present_(!bytes.empty()),
      bytes_(std::make_unique<const std::string>(std::move(bytes))) {}

const ActionIndex::Tables& ActionIndex::tables() const {
  if (tables_) return *tables_;
  auto tables = std::make_unique<Tables>();
  const std::string_view text = this->text();
  const char* data = text.data();
  // Every header, active or commented out, has a "[" at the start of its
  // line or right after a ";" there; the "[" of the many collision boxes
  // are passed over.
  const std::vector<uint64_t> brackets = BracketsAtLineStarts(text);
  for (size_t word = 0; word < brackets.size(); ++word) {
    for (uint64_t bits = brackets[word]; bits != 0; bits &= bits - 1) {
      const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (at == 0 || IsLineEnd(data[at - 1])) {
        if (!HasFoldedAt(text, at, kLowerHeaderStart)) continue;
        tables->header_starts.push_back(at);
        // "[begin action" and a blank begin an active key.
        const size_t blank = at + kLowerHeaderStart.size();
        if (blank < text.size() && text[blank] == ' ') {
          if (std::optional<std::string_view> key = KeyFrom(text, blank + 1)) {
            AddKey(*key, tables->active, tables->active_padded);
          }
        }
      } else if ((at == 1 || IsLineEnd(data[at - 2])) &&
                 HasFoldedAt(text, at - 1, kCommentedHeaderPrefix)) {
        if (std::optional<std::string_view> key =
                KeyFrom(text, at - 1 + kCommentedHeaderPrefix.size())) {
          AddKey(*key, tables->commented, tables->commented_padded);
        }
      }
    }
  }
  SortNumbers(tables->active);
  SortNumbers(tables->active_padded);
  SortNumbers(tables->commented);
  SortNumbers(tables->commented_padded);
  tables_ = std::move(tables);
  return *tables_;
}

ActionIndex ActionIndex::Load(FileSystem& fs, const std::string& path) {
  if (!FileExists(fs, path)) return ActionIndex();
  Result<std::string> bytes = fs.ReadFile(path);
  // A file that cannot be read answers as a missing one: no action found.
  if (!bytes.ok()) return ActionIndex();
  return ActionIndex(std::move(bytes).value());
}

ActionIndex ActionIndex::OfBorrowed(std::string_view bytes) {
  ActionIndex index;
  index.present_ = !bytes.empty();
  index.borrowed_ = bytes;
  return index;
}

std::string_view ActionIndex::text() const { return SkipBom(whole()); }

std::vector<std::string_view> ActionIndex::lines() const {
  return lookup_internal::SplitByteLines(text());
}

bool IsActionHeader(std::string_view line) {
  return StartsWithIgnoreCase(line, kHeaderStart);
}

std::optional<int32_t> ParseActionNumber(std::string_view line) {
  // The steps run in this order on purpose: the remark cut comes first, so
  // a second ";" in a remark leaves text behind and the number fails.
  constexpr size_t kShortLine = 256;
  if (line.size() > kShortLine) {
    std::string text = CutAtLastSemicolon(line);
    text = RemoveAll(text, '\t');
    text = TrimTrailingSpaces(text);
    text = ToLowerAscii(text);
    text = ReplaceAll(text, kHeaderPrefix, "");
    text = RemoveAll(text, ']');
    text = RemoveBlanks(text);
    return ParseWholeNumber(text);
  }
  // The same steps on a header line of usual length, in a buffer on the
  // stack: every name lookup reads a header this way.
  char buffer[kShortLine];
  const size_t cut = std::min(line.rfind(';'), line.size());
  size_t size = 0;
  for (size_t i = 0; i < cut; ++i) {
    buffer[size] = ToLowerAscii(line[i]);
    size += line[i] != '\t';
  }
  while (size > 0 && buffer[size - 1] == ' ') --size;
  // Each "[begin action " is removed where it stands in the text after the
  // steps above; the bytes kept are written over the ones already read.
  size_t kept = 0;
  for (size_t i = 0; i < size;) {
    if (size - i >= kHeaderPrefix.size() &&
        std::string_view(buffer + i, kHeaderPrefix.size()) == kHeaderPrefix) {
      i += kHeaderPrefix.size();
      continue;
    }
    const char c = buffer[i++];
    if (c != ']' && c != ' ') buffer[kept++] = c;
  }
  return ParseWholeNumber(std::string_view(buffer, kept));
}

int32_t FindActionByName(const ActionIndex& actions, std::string_view token) {
  std::string_view text = actions.text();
  if (!actions.present_ || text.empty() || !FitsOnALine(token)) return 0;
  // The first line holding the token decides: the answer is the first header
  // at or after it. Searching the whole text finds that line at once.
  size_t pos = FindFolded(text, ToLowerAscii(token), 0);
  if (pos == std::string_view::npos) return 0;
  const std::vector<size_t>& headers = actions.tables().header_starts;
  auto header =
      std::lower_bound(headers.begin(), headers.end(), LineStartOf(text, pos));
  if (header == headers.end()) return 0;
  return ParseActionNumber(LineAt(text, *header)).value_or(0);
}

int32_t FindLastActionByName(const ActionIndex& actions,
                             const StateIndex& states, std::string_view token,
                             bool hypers_allowed) {
  std::string_view text = actions.text();
  if (!actions.present_ || text.empty() || !FitsOnALine(token)) return 0;
  const std::string lower_token = ToLowerAscii(token);
  const std::vector<size_t>& headers = actions.tables().header_starts;
  int32_t result = 0;
  size_t from = 0;
  // Each round: the next line holding the token, then the first header at or
  // after it is a candidate; the search for the token resumes on the line
  // after that header, so every candidate needs a new line with the token.
  while (from < text.size()) {
    size_t pos = FindFolded(text, lower_token, from);
    if (pos == std::string_view::npos) break;
    auto header = std::lower_bound(headers.begin(), headers.end(),
                                   LineStartOf(text, pos));
    if (header == headers.end()) break;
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
  if (!actions.present_) return false;
  const ActionIndex::Tables& tables = actions.tables();
  if (HasNumber(tables.active, n) && !HasNumber(tables.commented, n)) {
    return true;
  }
  // Authors often write two-digit actions with a leading zero (020).
  const bool two_characters = (n >= 10 && n <= 99) || (n >= -9 && n <= -1);
  return two_characters && HasNumber(tables.active_padded, n) &&
         !HasNumber(tables.commented_padded, n);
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
