#include "foundation/text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "foundation/simd.h"

namespace zendri {

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding never changes a length, so unequal sizes cannot match, and the loop may index both
  // texts.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

bool NameLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 128 up sort after ASCII even where char is signed.
    auto ca = static_cast<unsigned char>(ToLowerAscii(a[i]));
    auto cb = static_cast<unsigned char>(ToLowerAscii(b[i]));
    if (ca != cb) return ca < cb;
  }
  // One folded name is the start of the other here, so the shorter goes first: "ab" before "ABC".
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

namespace {

// Requires pos + needle.size() <= haystack.size(); the callers ensure it by starting no later than
// the difference of the sizes.
bool MatchesAt(std::string_view haystack, size_t pos, std::string_view needle) {
  for (size_t i = 0; i < needle.size(); ++i) {
    if (ToLowerAscii(haystack[pos + i]) != ToLowerAscii(needle[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

size_t FindIgnoreCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  if (needle.empty()) return 0;
  // Both cases of the first byte are worked out once, so most places are dismissed without folding
  // the haystack's byte.
  const char first_lower = ToLowerAscii(needle[0]);
  const char first_upper = (first_lower >= 'a' && first_lower <= 'z')
                               ? static_cast<char>(first_lower - 'a' + 'A')
                               : first_lower;
  const size_t last_start = haystack.size() - needle.size();
  for (size_t pos = 0; pos <= last_start; ++pos) {
    const char c = haystack[pos];
    if (c != first_lower && c != first_upper) continue;
    if (MatchesAt(haystack, pos, needle)) return pos;
  }
  return std::string_view::npos;
}

size_t RFindIgnoreCase(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::string_view::npos;
  // Starts at the last place where the needle fits and walks back. An empty needle matches there
  // at once, giving haystack.size().
  size_t pos = haystack.size() - needle.size();
  while (true) {
    if (MatchesAt(haystack, pos, needle)) return pos;
    // Tested before the decrement, because `pos` is unsigned and would wrap past zero.
    if (pos == 0) return std::string_view::npos;
    --pos;
  }
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
  return FindIgnoreCase(haystack, needle) != std::string_view::npos;
}

namespace {

bool IsSmallLetter(char c) { return c >= 'a' && c <= 'z'; }

// Whether the text at `at` matches the needle between its first and last
// byte: exactly, or reading A-Z of the text as a-z when `kFolded`.
template <bool kFolded>
inline bool MiddleMatches(const char* data, size_t at, const char* needle,
                          size_t length) {
  if constexpr (!kFolded) {
    return length <= 2 ||
           std::memcmp(data + at + 1, needle + 1, length - 2) == 0;
  } else {
    for (size_t i = 1; i + 1 < length; ++i) {
      if (ToLowerAscii(data[at + i]) != needle[i]) return false;
    }
    return true;
  }
}

// The bytes to set in the text's bytes before they are compared with the
// needle's byte `c`: 0x20 when folding a small letter, which then matches
// itself and its capital alone; nothing otherwise.
template <bool kFolded>
char FoldBits(char c) {
  return kFolded && IsSmallLetter(c) ? 0x20 : 0;
}

#if defined(ZENDRI_AVX2)
// The search below, thirty-two starting places at a time, on the
// processors that can. Moves `at` on past the places it has looked at.
template <bool kFolded>
__attribute__((target("avx2"))) size_t FindAvx2(const char* data, size_t& at,
                                                size_t last_start,
                                                const char* needle,
                                                size_t length) {
  const char first = needle[0];
  const char last = needle[length - 1];
  const __m256i want_first = _mm256_set1_epi8(first);
  const __m256i want_last = _mm256_set1_epi8(last);
  const __m256i fold_first = _mm256_set1_epi8(FoldBits<kFolded>(first));
  const __m256i fold_last = _mm256_set1_epi8(FoldBits<kFolded>(last));
  for (; at + 32 <= last_start + 1; at += 32) {
    const __m256i heads = _mm256_or_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at)),
        fold_first);
    const __m256i tails = _mm256_or_si256(
        _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(data + at + length - 1)),
        fold_last);
    uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(heads, want_first),
                         _mm256_cmpeq_epi8(tails, want_last))));
    while (mask != 0) {
      const size_t candidate = at + static_cast<size_t>(std::countr_zero(mask));
      if (MiddleMatches<kFolded>(data, candidate, needle, length)) {
        return candidate;
      }
      mask &= mask - 1;
    }
  }
  return std::string_view::npos;
}
#endif

// FindText, and FindFolded when `kFolded`.
template <bool kFolded>
size_t Find(std::string_view haystack, std::string_view needle_text,
            size_t from) {
  const size_t size = haystack.size();
  const size_t length = needle_text.size();
  if (from > size) return std::string_view::npos;
  if (length == 0) return from;
  if (length > size - from) return std::string_view::npos;
  const char* data = haystack.data();
  const char* needle = needle_text.data();
  const size_t last_start = size - length;
  const char first = needle[0];
  const char last = needle[length - 1];
  size_t at = from;
#if defined(ZENDRI_AVX2)
  if (last_start - at >= 64 && CpuHasAvx2()) {
    const size_t found =
        FindAvx2<kFolded>(data, at, last_start, needle, length);
    if (found != std::string_view::npos) return found;
  }
#endif
#if defined(ZENDRI_SSE2)
  // Sixteen starting places at a time: only those whose first and last
  // bytes match are compared in full. Texts such as a tag system's code hold
  // the needle's first byte ("!") every few bytes, which a byte search
  // stops at every time.
  const __m128i want_first = _mm_set1_epi8(first);
  const __m128i want_last = _mm_set1_epi8(last);
  const __m128i fold_first = _mm_set1_epi8(FoldBits<kFolded>(first));
  const __m128i fold_last = _mm_set1_epi8(FoldBits<kFolded>(last));
  for (; at + 16 <= last_start + 1; at += 16) {
    const __m128i heads = _mm_or_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)),
        fold_first);
    const __m128i tails = _mm_or_si128(
        _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(data + at + length - 1)),
        fold_last);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(heads, want_first), _mm_cmpeq_epi8(tails, want_last))));
    while (mask != 0) {
      const size_t candidate = at + static_cast<size_t>(std::countr_zero(mask));
      if (MiddleMatches<kFolded>(data, candidate, needle, length)) {
        return candidate;
      }
      mask &= mask - 1;
    }
  }
#endif
  for (; at <= last_start; ++at) {
    const char head = kFolded ? ToLowerAscii(data[at]) : data[at];
    const char tail =
        kFolded ? ToLowerAscii(data[at + length - 1]) : data[at + length - 1];
    if (head == first && tail == last &&
        MiddleMatches<kFolded>(data, at, needle, length)) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

size_t FindText(std::string_view haystack, std::string_view needle,
                size_t from) {
  return Find<false>(haystack, needle, from);
}

size_t FindFolded(std::string_view text, std::string_view lower_needle,
                  size_t from) {
  return Find<true>(text, lower_needle, from);
}

size_t RFindText(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return haystack.size();
  size_t last = std::string_view::npos;
  for (size_t at = FindText(haystack, needle); at != std::string_view::npos;
       at = FindText(haystack, needle, at + 1)) {
    last = at;
  }
  return last;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return FindText(haystack, needle) != std::string_view::npos;
}

namespace {

// ReplaceAll with the first occurrence, at `hit`, already found.
std::string ReplaceAllFrom(std::string_view text, size_t hit,
                           std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  // `from` must not be empty, or `pos` would never advance; both callers return early for that.
  // Searching goes on behind the match, so matches do not overlap: "aa" to "b" turns "aaa" into
  // "ba".
  while (hit != std::string_view::npos) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
    hit = FindText(text, from, pos);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from,
                       std::string_view to) {
  if (from.empty()) return std::string(text);
  return ReplaceAllFrom(text, FindText(text, from), from, to);
}

void ReplaceAllInPlace(std::string& text, std::string_view from,
                       std::string_view to) {
  if (from.empty()) return;
  const size_t hit = FindText(text, from);
  // Without a match the string is left alone and nothing is allocated.
  if (hit == std::string::npos) return;
  // The new string is complete before the assignment, so `from` and `to` may themselves be views
  // into `text`.
  text = ReplaceAllFrom(text, hit, from, to);
}

namespace {

// ReplaceNumberedPlaceholders in one pass, when that gives what replacing
// one placeholder after the other gives: every `prefix` followed by digits
// and "!" is a placeholder of a number given, and no two share a "!". Then
// no replacement changes another placeholder or makes a new one, since a
// number's text holds no "!" and no letter. False, touching nothing, when
// the text is not so.
bool ReplaceNumberedInOnePass(std::string& text, std::string_view prefix,
                              const std::vector<int32_t>& numbers) {
  struct Hit {
    size_t begin = 0;
    size_t end = 0;
    size_t index = 0;
  };
  std::vector<Hit> hits;
  size_t last_end = 0;
  for (size_t at = FindText(text, prefix); at != std::string::npos;
       at = FindText(text, prefix, at + 1)) {
    const size_t digits = at + prefix.size();
    size_t end = digits;
    uint64_t value = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
      if (end - digits < 12) value = value * 10 + (text[end] - '0');
      ++end;
    }
    // Without a "!" right after its digits it never becomes a placeholder.
    if (end == text.size() || text[end] != '!') continue;
    const size_t length = end - digits;
    if (length == 0 || length > 10 || text[digits] == '0' || value == 0 ||
        value > numbers.size() || at < last_end) {
      return false;
    }
    hits.push_back({at, end + 1, static_cast<size_t>(value - 1)});
    last_end = end + 1;
  }
  if (hits.empty()) return true;
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (const Hit& hit : hits) {
    out.append(text, copied, hit.begin - copied);
    out += std::to_string(numbers[hit.index]);
    copied = hit.end;
  }
  out.append(text, copied);
  text = std::move(out);
  return true;
}

}  // namespace

void ReplaceNumberedPlaceholders(std::string& text, std::string_view prefix,
                                 const std::vector<int32_t>& numbers) {
  if (numbers.empty() || ReplaceNumberedInOnePass(text, prefix, numbers)) {
    return;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string placeholder(prefix);
    placeholder += std::to_string(i + 1);
    placeholder += '!';
    ReplaceAllInPlace(text, placeholder, std::to_string(numbers[i]));
  }
}

std::string RemoveAll(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text) {
    if (x != c) out.push_back(x);
  }
  return out;
}

std::string RemoveBlanks(std::string_view text) { return RemoveAll(text, ' '); }

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // Nothing but blanks, or an empty text. Past this point some byte is kept, so find_last_not_of
  // must succeed.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string_view SkipBom(std::string_view text) {
  // substr clamps to the text's length, so a text shorter than the mark simply compares unequal.
  // Only one mark is removed.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    text.remove_prefix(kUtf8Bom.size());
  }
  return text;
}

size_t FindLineEnd(std::string_view text, size_t pos) {
  const char* data = text.data();
  const size_t size = text.size();
  if (pos >= size) return size;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: a byte loop, or find_first_of with its search
    // of the set for every byte, costs more than the rest of a line scan.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr uint64_t kLowBits = ~kHighBits;
    // The high bit of each byte of `word` equal to `byte`, and no other bit:
    // adding 0x7f to a byte's low seven bits never carries into the next.
    auto bytes_equal = [](uint64_t word, unsigned char byte) {
      // Equal bytes become zero. For a zero byte the sum is 0x7f, so its high bit is clear and the
      // inversion sets it; for any other byte the sum or x itself has the high bit set, and the
      // result is zero.
      uint64_t x = word ^ (kOnes * byte);
      return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
    };
    for (; pos + 8 <= size; pos += 8) {
      uint64_t word;
      std::memcpy(&word, data + pos, sizeof word);
      uint64_t ends = bytes_equal(word, '\n') | bytes_equal(word, '\r');
      // On a little-endian machine the lowest byte of the word is the first in the text. A hit in
      // its third byte sets bit 23, and 23 >> 3 = 2 is the offset to add.
      if (ends != 0) return pos + (std::countr_zero(ends) >> 3);
    }
  }
  // Takes the last bytes, fewer than eight, or the whole text on a machine that is not
  // little-endian.
  for (; pos < size; ++pos) {
    if (data[pos] == '\n' || data[pos] == '\r') return pos;
  }
  return size;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The callback returns true so that the scan goes on to the end. "a\r\n\nb" gives "a", "" and
  // "b".
  ForEachLine(text, [&lines](std::string_view line) {
    lines.push_back(line);
    return true;
  });
  return lines;
}

namespace {

bool IsNumberBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal number: sign, whole digits, fraction digits.
struct DecimalParts {
  bool negative = false;
  std::string_view whole;     // may be empty when the fraction is not
  std::string_view fraction;  // the digits after the point
  std::string_view number;    // the number without blanks and sign
};

// Accepts [blanks][+|-]digits[.digits][blanks], where either side of the
// point may be empty but not both. No exponent, no inner blanks.
std::optional<DecimalParts> SplitDecimal(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsNumberBlank(text[begin])) ++begin;
  while (end > begin && IsNumberBlank(text[end - 1])) --end;
  text = text.substr(begin, end - begin);

  DecimalParts parts;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    parts.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Taken after the sign is removed, because std::from_chars accepts no leading plus; ParseDecimal
  // applies `negative` itself.
  parts.number = text;
  size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  parts.whole = text.substr(0, i);
  if (i < text.size()) {
    if (text[i] != '.') return std::nullopt;
    // Steps over the point. For "5." this equals the size, where substr still gives a valid empty
    // fraction.
    const size_t fraction_begin = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i != text.size()) return std::nullopt;
    parts.fraction = text.substr(fraction_begin);
  }
  if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  const std::optional<DecimalParts> parts = SplitDecimal(text);
  if (!parts) return std::nullopt;

  // The whole part, exactly; anything past 2^31 is out of range whatever the
  // fraction, so stop counting early instead of overflowing.
  constexpr uint64_t kLimit = uint64_t{1} << 32;
  uint64_t magnitude = 0;
  for (char c : parts->whole) {
    // Cannot overflow: the magnitude is at most 2^32 before each step, and ten times that plus
    // nine fits easily in 64 bits. Leading zeros add nothing, so their number does not matter.
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    if (magnitude > kLimit) return std::nullopt;
  }

  // Round on the decimal digits themselves, so 2.5 is a true half and not a
  // binary neighbour of it.
  if (!parts->fraction.empty()) {
    const char first = parts->fraction[0];
    bool round_up = false;
    if (first > '5') {
      round_up = true;
    } else if (first == '5') {
      const bool more = parts->fraction.substr(1).find_first_not_of('0') !=
                        std::string_view::npos;
      // An exact half goes up only from an odd number: 2.5 stays 2, 3.5 becomes 4, while 2.501 has
      // a further nonzero digit and becomes 3. The sign plays no part, so -2.5 gives -2.
      round_up = more || (magnitude % 2 == 1);
    }
    if (round_up) ++magnitude;
  }

  const uint64_t max_positive = std::numeric_limits<int32_t>::max();
  if (parts->negative) {
    // The negative side reaches one further. "-2147483648.5" rounds to the even 2147483648 and is
    // accepted, whereas "2147483647.5" rounds up to the same magnitude and is refused below.
    if (magnitude > max_positive + 1) return std::nullopt;
    // Negated in 64 bits, since 2147483648 does not fit an int32_t before the sign is applied.
    return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  if (magnitude > max_positive) return std::nullopt;
  return static_cast<int32_t>(magnitude);
}

std::optional<double> ParseDecimal(std::string_view text) {
  const std::optional<DecimalParts> parts = SplitDecimal(text);
  if (!parts) return std::nullopt;
  double value = 0;
  const char* first = parts->number.data();
  const char* last = first + parts->number.size();
  // from_chars ignores the locale, so the point is the decimal sign everywhere. A value beyond the
  // range of a double comes back as an error code.
  const std::from_chars_result result =
      std::from_chars(first, last, value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  return parts->negative ? -value : value;
}

double RoundHalfEven(double value) {
  // NaN and the infinities have no neighbours to choose between and come back unchanged.
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5) return below + 1;
  if (rest < 0.5) return below;
  // Exactly halfway, so the even neighbour wins. For -2.5, `below` is -3 and fmod gives -1, which
  // is not zero, so the result is -2.
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace zendri
