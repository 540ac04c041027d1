#include "engine/lookup/state_lookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/lookup/byte_lines.h"
#include "foundation/simd.h"
#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kValuePrefix = "value=";
constexpr std::string_view kPowerAtLeast = "power>=";
constexpr std::string_view kStateTypeTrigger = "trigger1=statetype=";
// What the button search needs in a state-type line, blank and all.
constexpr std::string_view kStateTypeBlankEquals = "statetype =";
// A requirement of this much power or more makes a move a hyper.
constexpr int32_t kHyperPower = 1000;

// The line with its blanks removed and A-Z lower-cased (tabs stay).
std::string Flattened(std::string_view line) {
  return ToLowerAscii(RemoveBlanks(line));
}

// How long the number is that starts `text`: an optional sign, then digits
// with an optional "." and fraction digits (or "." and digits alone); 0 when
// no number starts there.
size_t LeadingNumberLength(std::string_view text) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    size_t dot = i++;
    size_t fraction = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++fraction;
    // A "." without digits after it is not part of the number.
    if (fraction == 0) i = dot;
    digits += fraction;
  }
  return digits == 0 ? 0 : i;
}

// PowerRequirement of a line already without blanks and lower-cased.
std::optional<int32_t> PowerRequirementOfFlat(std::string_view flat) {
  size_t at = flat.rfind(kPowerAtLeast);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = flat.substr(at + kPowerAtLeast.size());
  // Blanks are gone already; tabs before the number are allowed as the
  // number rules allow them.
  rest.remove_prefix(std::min(rest.find_first_not_of('\t'), rest.size()));
  // Real command files go on after the number ("power >= 1000 && var(20) <=
  // 60"), so only the number at the start counts.
  size_t length = LeadingNumberLength(rest);
  if (length == 0) return std::nullopt;
  return ParseWholeNumber(rest.substr(0, length));
}

// What a line holds that the rules look for, as bits. The words are those
// the rules find in a line's blank-free, lower-cased form, each followed by
// "="; the "tabless" ones are found with the line's tabs removed as well.
constexpr unsigned kBracketFirst = 1u << 0;      // "[" is the first byte
constexpr unsigned kBracketAfterTabs = 1u << 1;  // the first but for tabs
constexpr unsigned kValue = 1u << 2;             // "value="
constexpr unsigned kTablessValue = 1u << 3;      // "value=", tabs removed
constexpr unsigned kStateType = 1u << 4;         // "statetype="
constexpr unsigned kCommand = 1u << 5;           // "command="
constexpr unsigned kTablessPower = 1u << 6;      // "power>=", tabs removed

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Whether the bytes of the line before `at` (the line starts at `start`),
// read backwards with blanks and tabs passed over and A-Z read as a-z, end
// with `word`. `tabbed` tells whether a tab stood between the word's bytes
// or after it.
bool WordBefore(std::string_view text, size_t start, size_t at,
                std::string_view word, bool& tabbed) {
  size_t i = at;
  tabbed = false;
  for (size_t w = word.size(); w-- > 0;) {
    while (i > start && IsBlankOrTab(text[i - 1])) {
      tabbed |= text[i - 1] == '\t';
      --i;
    }
    if (i == start || ToLowerAscii(text[i - 1]) != word[w]) {
      return false;
    }
    --i;
  }
  return true;
}

// What the "=" at `at` ends (its line starts at `start`), as the bits
// above; 0 for the many "=" that end none of the words.
inline unsigned WordsBeforeEquals(std::string_view text, size_t start,
                                  size_t at) {
  size_t i = at;
  while (i > start && IsBlankOrTab(text[i - 1])) --i;
  if (i == start) return 0;
  bool tabbed = false;
  unsigned holds = 0;
  switch (text[i - 1]) {
    case 'e':
    case 'E':
      if (WordBefore(text, start, at, "value", tabbed)) {
        holds |= kTablessValue | (tabbed ? 0 : kValue);
      }
      if (WordBefore(text, start, at, "statetype", tabbed) && !tabbed) {
        holds |= kStateType;
      }
      break;
    case 'd':
    case 'D':
      if (WordBefore(text, start, at, "command", tabbed) && !tabbed) {
        holds |= kCommand;
      }
      break;
    case '>':
      if (WordBefore(text, start, at, "power>", tabbed)) holds |= kTablessPower;
      break;
    default:
      break;
  }
  return holds;
}

// The bytes the words end with ("value", "statetype", "command", "power>").
bool EndsAWord(char c) {
  const char folded = static_cast<char>(c | 0x20);
  return folded == 'e' || folded == 'd' || c == '>';
}

// Whether the byte at `at` may make its line worth reading: a "[" at the
// start of a line or after a tab, or a "=" with one of the words' last
// bytes before it, alone or behind one blank or tab (two blanks or tabs let
// anything through). A cheap sieve: the callers look closer.
bool IsCandidate(std::string_view text, size_t at) {
  const char c = text[at];
  if (c == '[') {
    return at == 0 || lookup_internal::IsLineEnd(text[at - 1]) ||
           text[at - 1] == '\t';
  }
  if (c != '=' || at == 0) return false;
  if (EndsAWord(text[at - 1])) return true;
  if (!IsBlankOrTab(text[at - 1]) || at == 1) return false;
  return EndsAWord(text[at - 2]) || IsBlankOrTab(text[at - 2]);
}

#if defined(ZENDRI_AVX2)
// The sieve on 32 bytes from `at` (at >= 2), as a 32-bit mask. Written out
// without helpers: a helper would need the AVX2 target too.
__attribute__((target("avx2"))) inline uint32_t CandidatesAvx2(const char* at) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i before =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
  const __m256i two_before =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 2));
  const __m256i blank = _mm256_set1_epi8(' ');
  const __m256i tab = _mm256_set1_epi8('\t');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i fold = _mm256_set1_epi8(0x20);
  const __m256i small_e = _mm256_set1_epi8('e');
  const __m256i small_d = _mm256_set1_epi8('d');
  const __m256i greater = _mm256_set1_epi8('>');
  const __m256i before_folded = _mm256_or_si256(before, fold);
  const __m256i two_before_folded = _mm256_or_si256(two_before, fold);
  const __m256i before_ends_a_word = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(before_folded, small_e),
                      _mm256_cmpeq_epi8(before_folded, small_d)),
      _mm256_cmpeq_epi8(before, greater));
  const __m256i two_before_ends_a_word = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpeq_epi8(two_before_folded, small_e),
                      _mm256_cmpeq_epi8(two_before_folded, small_d)),
      _mm256_cmpeq_epi8(two_before, greater));
  const __m256i before_blank = _mm256_or_si256(_mm256_cmpeq_epi8(before, blank),
                                               _mm256_cmpeq_epi8(before, tab));
  const __m256i two_before_blank = _mm256_or_si256(
      _mm256_cmpeq_epi8(two_before, blank), _mm256_cmpeq_epi8(two_before, tab));
  const __m256i opens = _mm256_and_si256(
      _mm256_cmpeq_epi8(x, _mm256_set1_epi8('[')),
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(before, lf),
                                      _mm256_cmpeq_epi8(before, cr)),
                      _mm256_cmpeq_epi8(before, tab)));
  const __m256i spaced = _mm256_and_si256(
      before_blank, _mm256_or_si256(two_before_ends_a_word, two_before_blank));
  const __m256i ends =
      _mm256_and_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('=')),
                       _mm256_or_si256(before_ends_a_word, spaced));
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(opens, ends)));
}

// Marks the sieve's positions in `bits`, 32 bytes at a time from `at` (at
// >= 2, a multiple of 32) while 32 bytes are left; moves `at` on past them.
__attribute__((target("avx2"))) void MarkCandidatesAvx2(const char* data,
                                                        size_t& at, size_t size,
                                                        uint64_t* bits) {
  // A copy of `at`, so that it stays in a register while `bits` is written.
  size_t i = at;
  for (; i + 32 <= size; i += 32) {
    bits[i / 64] |= uint64_t{CandidatesAvx2(data + i)} << (i % 64);
  }
  at = i;
}
#endif

#if defined(ZENDRI_SSE2)
// The same on 16 bytes, where AVX2 is not at hand.
uint32_t CandidatesSse2(const char* at) {
  auto load = [](const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  auto equal = [](__m128i x, char c) {
    return _mm_cmpeq_epi8(x, _mm_set1_epi8(c));
  };
  auto ends_a_word = [&](__m128i x) {
    const __m128i folded = _mm_or_si128(x, _mm_set1_epi8(0x20));
    return _mm_or_si128(_mm_or_si128(equal(folded, 'e'), equal(folded, 'd')),
                        equal(x, '>'));
  };
  auto blank_or_tab = [&](__m128i x) {
    return _mm_or_si128(equal(x, ' '), equal(x, '\t'));
  };
  const __m128i x = load(at);
  const __m128i before = load(at - 1);
  const __m128i two_before = load(at - 2);
  const __m128i opens = _mm_and_si128(
      equal(x, '['),
      _mm_or_si128(_mm_or_si128(equal(before, '\n'), equal(before, '\r')),
                   equal(before, '\t')));
  const __m128i spaced = _mm_and_si128(
      blank_or_tab(before),
      _mm_or_si128(ends_a_word(two_before), blank_or_tab(two_before)));
  const __m128i ends =
      _mm_and_si128(equal(x, '='), _mm_or_si128(ends_a_word(before), spaced));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(opens, ends)));
}
#endif

// The positions IsCandidate accepts, as bits: bit (at % 64) of word
// (at / 64). Real command files have a "=" on nearly every line, and most of
// them follow a number or a name that ends none of the words, so the sieve
// runs on many bytes at a time and the lines are looked at only where it
// lets something through.
std::vector<uint64_t> CandidateBits(std::string_view text) {
  const char* data = text.data();
  const size_t size = text.size();
  std::vector<uint64_t> bits((size + 63) / 64, 0);
  auto set = [&](size_t at) { bits[at / 64] |= uint64_t{1} << (at % 64); };
  // The sieve looks two bytes back, so the first word is done byte by byte
  // and the rest in steps that each fill a part of one word.
  size_t at = 0;
  for (; at < size && at < 64; ++at) {
    if (IsCandidate(text, at)) set(at);
  }
#if defined(ZENDRI_AVX2)
  if (CpuHasAvx2()) {
    MarkCandidatesAvx2(data, at, size, bits.data());
  }
#endif
#if defined(ZENDRI_SSE2)
  for (; at + 16 <= size; at += 16) {
    bits[at / 64] |= uint64_t{CandidatesSse2(data + at)} << (at % 64);
  }
#endif
  for (; at < size; ++at) {
    if (IsCandidate(text, at)) set(at);
  }
  return bits;
}

// A short line's bytes held on the stack: the button search reads only
// lines of at most 30 bytes.
struct ShortText {
  std::array<char, 32> bytes;
  size_t size = 0;
  std::string_view view() const { return {bytes.data(), size}; }
};

// `text` (at most 32 bytes) without the bytes `c` and `d`.
ShortText Without(std::string_view text, char c, char d) {
  ShortText out;
  for (char x : text) {
    out.bytes[out.size] = x;
    out.size += x != c && x != d;
  }
  return out;
}

// The first two bytes after the last "=" of `text`, padded with blanks.
std::array<char, 2> TwoAfterLastEquals(std::string_view text) {
  std::array<char, 2> out = {' ', ' '};
  size_t eq = text.rfind('=');
  if (eq == std::string_view::npos) return out;
  std::string_view rest = text.substr(eq + 1, 2);
  for (size_t i = 0; i < rest.size(); ++i) out[i] = rest[i];
  return out;
}

// Whether the line's blank-free, lower-cased form starts with `prefix`.
bool FlatStartsWith(std::string_view line, std::string_view prefix) {
  size_t p = 0;
  for (char c : line) {
    if (p == prefix.size()) return true;
    if (c == ' ') continue;
    if (ToLowerAscii(c) != prefix[p++]) return false;
  }
  return p == prefix.size();
}

// The text after the last "=" of the line's blank-free, lower-cased form.
std::string FlatAfterLastEquals(std::string_view line) {
  std::string out;
  for (char c : line.substr(line.rfind('=') + 1)) {
    if (c != ' ') out.push_back(ToLowerAscii(c));
  }
  return out;
}

// Whether the "=" at `at` ends "statetype =" (one blank, any case) within
// the line starting at `start`.
bool IsStateTypeBlankEquals(std::string_view text, size_t start, size_t at) {
  const size_t length = kStateTypeBlankEquals.size();
  if (at + 1 < start + length) return false;
  const size_t from = at + 1 - length;
  for (size_t i = 0; i < length; ++i) {
    if (ToLowerAscii(text[from + i]) != kStateTypeBlankEquals[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

struct StateIndex::Tables {
  // Each number with the offset of its first value line, sorted by number:
  // as IsHyperState sees lines (tabs removed) and as StateTypeOf sees them
  // (a line with a tab is never a value line for it).
  std::vector<std::pair<int32_t, size_t>> hyper_values;
  std::vector<std::pair<int32_t, size_t>> type_values;
  // The lines that end IsHyperState's walk through a block, in file order,
  // with its answer there.
  struct HyperStop {
    size_t at;
    bool hyper;
  };
  std::vector<HyperStop> hyper_stops;
  // The same for StateTypeOf: a block's first line gives "x", a state type
  // line the text after its last "=" (FlatAfterLastEquals), worked out
  // when asked from where the line is, so a large file's table stays
  // small.
  struct TypeStop {
    size_t at;
    uint32_t length;  // the line's
    bool opens_block;
  };
  std::vector<TypeStop> type_stops;
  std::vector<int32_t> short_values;
  std::vector<CommandStep> command_steps;
};

struct StateIndex::LineTables {
  std::vector<std::string_view> lines;
  std::unique_ptr<char[]> flat;  // the bytes of flat_lines
  std::vector<std::string_view> flat_lines;
};

namespace {

// Reads one pass of the command file into StateIndex::Tables. A line is
// read closely only when a "[" opens it (tabs aside) or one of its "=" ends
// one of the words; the many lines none of the rules can act on are passed
// over without being split or copied.
class TableMaker {
 public:
  using Tables = StateIndex::Tables;

  TableMaker(std::string_view text, Tables& tables)
      : text_(text), tables_(tables) {}

  void Run() {
    // The line being read, once a byte has shown it worth reading: where it
    // starts and ends, what its bytes seen so far show it holds, and where
    // its last "statetype =" (one blank) starts.
    bool open = false;
    size_t start = 0;
    size_t end = 0;
    unsigned holds = 0;
    size_t state_type_at = std::string_view::npos;
    auto read_open_line = [&] {
      if (!open) return;
      ReadLine(start, text_.substr(start, end - start), holds,
               state_type_at == std::string_view::npos ? state_type_at
                                                       : state_type_at - start);
      open = false;
    };
    // The "=" at `at` of the line starting at `line_start`. A line end
    // never matches a word's byte, so the walk back never leaves the line.
    auto add_equals = [&](size_t line_start, size_t at, unsigned words) {
      if ((words & kStateType) &&
          IsStateTypeBlankEquals(text_, line_start, at)) {
        state_type_at = at - kStateTypeBlankEquals.size() + 1;
      }
      holds |= words;
    };
    auto on_candidate = [&](size_t at) {
      const bool bracket = text_[at] == '[';
      if (open && at < end) {
        // Only a "[" that opens the line counts, and that came first.
        if (!bracket)
          add_equals(start, at, WordsBeforeEquals(text_, start, at));
        return;
      }
      unsigned words = 0;
      if (bracket) {
        size_t first = at;
        while (first > 0 && text_[first - 1] == '\t') --first;
        if (first > 0 && !lookup_internal::IsLineEnd(text_[first - 1])) return;
      } else {
        words = WordsBeforeEquals(text_, 0, at);
        if (words == 0) return;
      }
      read_open_line();
      open = true;
      start = lookup_internal::LineStartOf(text_, at);
      end = FindLineEnd(text_, at);
      holds = 0;
      state_type_at = std::string_view::npos;
      if (bracket) {
        holds = kBracketAfterTabs | (at == start ? kBracketFirst : 0);
      } else {
        add_equals(start, at, words);
      }
    };
    const std::vector<uint64_t> candidates = CandidateBits(text_);
    for (size_t word = 0; word < candidates.size(); ++word) {
      for (uint64_t bits = candidates[word]; bits != 0; bits &= bits - 1) {
        on_candidate(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
      }
    }
    read_open_line();
    Finish(tables_.hyper_values);
    Finish(tables_.type_values);
  }

 private:
  // `state_type_at`: where the line's last "statetype =" starts, npos when
  // it has none.
  void ReadLine(size_t at, std::string_view line, unsigned holds,
                size_t state_type_at) {
    std::string_view tabless_flat;
    if (holds & (kTablessValue | kTablessPower)) {
      // Blanks and tabs removed, lower-cased.
      if (flat_.size() < line.size()) flat_.resize(line.size());
      size_t length = 0;
      for (char c : line) {
        flat_[length] = ToLowerAscii(c);
        length += !IsBlankOrTab(c);
      }
      tabless_flat = std::string_view(flat_.data(), length);
    }

    if (holds & kTablessValue) ReadValueLine(at, line, tabless_flat);

    if (holds & kTablessPower) {
      std::optional<int32_t> power = PowerRequirementOfFlat(tabless_flat);
      tables_.hyper_stops.push_back(
          {at, power.has_value() && *power >= kHyperPower});
    } else if (holds & kBracketAfterTabs) {
      tables_.hyper_stops.push_back({at, false});
    }

    if (holds & kBracketFirst) {
      tables_.type_stops.push_back({at, 0, true});
    } else if ((holds & kStateType) &&
               FlatStartsWith(line, kStateTypeTrigger) &&
               line.size() <= UINT32_MAX) {
      tables_.type_stops.push_back(
          {at, static_cast<uint32_t>(line.size()), false});
    }

    if (holds & (kBracketFirst | kValue | kStateType | kCommand)) {
      ReadCommandStep(line, holds, state_type_at);
    }
  }

  void ReadValueLine(size_t at, std::string_view line,
                     std::string_view tabless_flat) {
    if (tabless_flat.substr(0, kValuePrefix.size()) == kValuePrefix) {
      if (std::optional<int32_t> n = lookup_internal::DecimalTextOf(
              tabless_flat.substr(kValuePrefix.size()))) {
        tables_.hyper_values.emplace_back(*n, at);
        // StateTypeOf keeps the tabs, so a line with one is no value line
        // for it.
        if (line.find('\t') == std::string_view::npos) {
          tables_.type_values.emplace_back(*n, at);
        }
      }
    }
    // Only short lines count, so value = 3000 is read and a value line with
    // an expression or a five-digit number is not. The text after the last
    // "=" has no letters in a number, so its case does not matter.
    if (short_values_open_ && tabless_flat.size() <= 10) {
      size_t eq = tabless_flat.rfind('=');
      std::optional<int32_t> number =
          ParseWholeNumber(tabless_flat.substr(eq + 1));
      if (number) {
        tables_.short_values.push_back(*number);
      } else {
        short_values_open_ = false;
      }
    }
  }

  // The button search's reading of one line, in the order of its tests;
  // `holds` tells what the line as read holds.
  void ReadCommandStep(std::string_view line, unsigned holds,
                       size_t state_type_at) {
    CommandStep step;
    step.opens_block = (holds & kBracketFirst) != 0;

    // The value is taken from the blank-free line at the position where the
    // last "=" stands in the line as read. With the usual single blank
    // before "=" that is the number behind it; other layouts read other
    // bytes, and a text that is no number ends the search.
    if ((holds & kValue) && line.size() <= 12) {
      size_t eq = line.rfind('=');
      size_t length = line.size() - eq - 1;
      ShortText bare = Without(line, ' ', ' ');
      std::string_view digits =
          eq < bare.size ? bare.view().substr(eq, length) : std::string_view();
      step.value = ParseWholeNumber(digits);
      if (!step.value) return EndSearch();
    }

    if (holds & kStateType) {
      if (state_type_at == std::string_view::npos) return EndSearch();
      if (line.size() - state_type_at <= 30) {
        // The first byte after the last "=" of the blank-free, lower-cased
        // line is the first byte other than a blank after the line's last
        // "=".
        std::string_view rest = line.substr(line.rfind('=') + 1);
        size_t first = rest.find_first_not_of(' ');
        step.type =
            first == std::string_view::npos ? ' ' : ToLowerAscii(rest[first]);
      }
    }

    // Both command tests need a line of at most 30 bytes, and quotes only
    // shorten it. A line short enough for the first loses its quotes there,
    // and the second, if it applies, then reads the same button again.
    if ((holds & kCommand) && line.size() <= 27) {
      step.button = TwoAfterLastEquals(Without(line, '"', ' ').view());
    } else if ((holds & kCommand) && line.size() <= 30) {
      const ShortText bare = Without(line, ' ', ' ');
      if (FindFolded(bare.view(), "triggerall=command=", 0) !=
          std::string_view::npos) {
        step.button = TwoAfterLastEquals(Without(bare.view(), '"', '"').view());
      }
    }

    if (step.opens_block || step.value || step.type || step.button) {
      tables_.command_steps.push_back(step);
    }
  }

  void EndSearch() {
    CommandStep step;
    step.ends_search = true;
    tables_.command_steps.push_back(step);
  }

  // Sorted by number with only the first line of each number kept; the
  // lines were added in file order and the sort keeps that order among
  // equals.
  static void Finish(std::vector<std::pair<int32_t, size_t>>& values) {
    std::stable_sort(
        values.begin(), values.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    values.erase(std::unique(values.begin(), values.end(),
                             [](const auto& a, const auto& b) {
                               return a.first == b.first;
                             }),
                 values.end());
  }

  std::string_view text_;
  Tables& tables_;
  bool short_values_open_ = true;
  // Reused for every line, so that reading a line allocates nothing once it
  // has grown.
  std::string flat_;
};

// The offset of the first value line of `n`; nullopt when there is none.
std::optional<size_t> FirstValueLine(
    const std::vector<std::pair<int32_t, size_t>>& values, int32_t n) {
  auto found = std::lower_bound(values.begin(), values.end(), n,
                                [](const std::pair<int32_t, size_t>& v,
                                   int32_t x) { return v.first < x; });
  if (found == values.end() || found->first != n) return std::nullopt;
  return found->second;
}

// The first stop at or after offset `at`.
template <typename Stop>
const Stop* FirstStopFrom(const std::vector<Stop>& stops, size_t at) {
  auto found =
      std::lower_bound(stops.begin(), stops.end(), at,
                       [](const Stop& stop, size_t x) { return stop.at < x; });
  return found == stops.end() ? nullptr : &*found;
}

}  // namespace

StateIndex::StateIndex() = default;
StateIndex::StateIndex(StateIndex&&) noexcept = default;
StateIndex& StateIndex::operator=(StateIndex&&) noexcept = default;
StateIndex::~StateIndex() = default;

StateIndex::StateIndex(std::string bytes)
    : present_(!bytes.empty()),
      bytes_(std::make_unique<const std::string>(std::move(bytes))) {}

StateIndex StateIndex::Load(FileSystem& fs, const std::string& path) {
  if (!FileExists(fs, path)) return StateIndex();
  Result<std::string> bytes = fs.ReadFile(path);
  // A file that cannot be read answers as a missing one.
  if (!bytes.ok()) return StateIndex();
  return StateIndex(std::move(bytes).value());
}

StateIndex StateIndex::OfBorrowed(std::string_view bytes) {
  StateIndex index;
  index.present_ = !bytes.empty();
  index.borrowed_ = bytes;
  return index;
}

std::string_view StateIndex::text() const { return SkipBom(whole()); }

const StateIndex::Tables& StateIndex::tables() const {
  if (!tables_) {
    auto tables = std::make_unique<Tables>();
    TableMaker(text(), *tables).Run();
    tables_ = std::move(tables);
  }
  return *tables_;
}

const std::vector<std::string_view>& StateIndex::lines() const {
  if (!line_tables_) {
    auto made = std::make_unique<LineTables>();
    const std::string_view text = this->text();
    made->lines = lookup_internal::SplitByteLines(text);
    // All flat lines in one buffer, sized for the whole text up front so
    // that it never moves while the views into it are cut. Left
    // uninitialised: every byte a view shows is written first.
    made->flat.reset(new char[text.size()]);
    char* out = made->flat.get();
    size_t written = 0;
    made->flat_lines.reserve(made->lines.size());
    for (std::string_view line : made->lines) {
      size_t length = lookup_internal::WriteFlat(line, out + written);
      made->flat_lines.emplace_back(out + written, length);
      written += length;
    }
    line_tables_ = std::move(made);
  }
  return line_tables_->lines;
}

const std::vector<std::string_view>& StateIndex::flat_lines() const {
  lines();
  return line_tables_->flat_lines;
}

const std::vector<CommandStep>& StateIndex::command_steps() const {
  return tables().command_steps;
}

const std::vector<int32_t>& StateIndex::short_value_numbers() const {
  return tables().short_values;
}

bool IsHyperState(const StateIndex& states, int32_t n) {
  const StateIndex::Tables& tables = states.tables();
  std::optional<size_t> at = FirstValueLine(tables.hyper_values, n);
  if (!at) return false;
  // The value line itself is looked at too, so a requirement written on it
  // counts; one above it in the block is never seen.
  const auto* stop = FirstStopFrom(tables.hyper_stops, *at);
  return stop != nullptr && stop->hyper;
}

std::string StateTypeOf(const StateIndex& states, int32_t n) {
  if (!states.present_) return "";
  const StateIndex::Tables& tables = states.tables();
  std::optional<size_t> at = FirstValueLine(tables.type_values, n);
  if (!at) return "x";
  const auto* stop = FirstStopFrom(tables.type_stops, *at);
  if (stop == nullptr || stop->opens_block) return "x";
  return FlatAfterLastEquals(states.text().substr(stop->at, stop->length));
}

std::optional<int32_t> PowerRequirement(std::string_view line) {
  return PowerRequirementOfFlat(Flattened(line));
}

}  // namespace zendri
