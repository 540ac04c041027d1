#include "engine/var_numbers.h"

#include <algorithm>
#include <bit>

#include "foundation/simd.h"
#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kVarOpen = "var(";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Marks n when the "var(" that ends just before `digits` opens "var(" + n
// + ")": its whole run of digits is n written without leading zeros and is
// followed by ")".
void MarkUsedVar(std::string_view text, size_t digits,
                 std::array<bool, kVariableCount>& used) {
  size_t end = digits;
  while (end < text.size() && IsDigit(text[end]) && end - digits < 3) ++end;
  const size_t length = end - digits;
  if (length == 0 || length > 2 || end >= text.size() || text[end] != ')') {
    return;
  }
  if (length == 2 && text[digits] == '0') return;  // "var(05)"
  int n = text[digits] - '0';
  if (length == 2) n = n * 10 + (text[digits + 1] - '0');
  used[n] = true;
}

// Marks every n for which `text` holds "var(" + n + ")" ignoring case.
void CollectUsedVars(std::string_view text,
                     std::array<bool, kVariableCount>& used) {
  size_t pos = 0;
#if defined(ZENDRI_SSE2)
  // Code holds "var(" every few dozen bytes: sixteen starting places are
  // judged at once on all four bytes, rather than a search started anew
  // after each. Setting 0x20 folds exactly the capitals of v, a and r.
  const char* data = text.data();
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i want_v = _mm_set1_epi8('v');
  const __m128i want_a = _mm_set1_epi8('a');
  const __m128i want_r = _mm_set1_epi8('r');
  const __m128i want_open = _mm_set1_epi8('(');
  auto at = [data](size_t offset) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset));
  };
  for (; pos + 16 + kVarOpen.size() - 1 <= text.size(); pos += 16) {
    const __m128i v = _mm_cmpeq_epi8(_mm_or_si128(at(pos), fold), want_v);
    const __m128i a = _mm_cmpeq_epi8(_mm_or_si128(at(pos + 1), fold), want_a);
    const __m128i r = _mm_cmpeq_epi8(_mm_or_si128(at(pos + 2), fold), want_r);
    const __m128i open = _mm_cmpeq_epi8(at(pos + 3), want_open);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(v, a), _mm_and_si128(r, open))));
    while (mask != 0) {
      const size_t found = pos + static_cast<size_t>(std::countr_zero(mask));
      MarkUsedVar(text, found + kVarOpen.size(), used);
      mask &= mask - 1;
    }
  }
#endif
  while (pos < text.size()) {
    const size_t found = FindFolded(text, kVarOpen, pos);
    if (found == std::string_view::npos) return;
    pos = found + kVarOpen.size();
    MarkUsedVar(text, pos, used);
  }
}

}  // namespace

UsedVars::UsedVars(const std::vector<std::string_view>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    // A file named twice (cns and st often name one) adds nothing the
    // second time.
    if (std::find(texts.begin(), texts.begin() + i, texts[i]) !=
        texts.begin() + i) {
      continue;
    }
    CollectUsedVars(texts[i], used_);
  }
}

Result<std::vector<int32_t>> FindVarNumbers(const UsedVars& used, int32_t count,
                                            std::string_view def_path) {
  std::vector<int32_t> candidates;
  candidates.reserve(kVariableCount);
  for (int32_t n = 10; n < kVariableCount; ++n) candidates.push_back(n);
  for (int32_t n = 0; n < 10; ++n) candidates.push_back(n);

  std::vector<int32_t> numbers;
  size_t next = 0;
  for (int32_t i = 1; i <= count; ++i) {
    while (next < candidates.size() && used.Uses(candidates[next])) ++next;
    if (next == candidates.size()) {
      return Status::NotFound(
          def_path,
          "no free variable number is left for !var" + std::to_string(i) + "!");
    }
    numbers.push_back(candidates[next]);
    ++next;
  }
  return numbers;
}

void NumberVarPlaceholders(const std::vector<int32_t>& numbers,
                           std::initializer_list<std::string*> texts) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string placeholder = "!var" + std::to_string(i + 1) + "!";
    std::string number = std::to_string(numbers[i]);
    for (std::string* text : texts) {
      ReplaceAllInPlace(*text, placeholder, number);
    }
  }
}

}  // namespace zendri
