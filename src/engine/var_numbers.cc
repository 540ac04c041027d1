#include "engine/var_numbers.h"

#include <algorithm>

#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kVarOpen = "var(";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Marks every n for which `text` holds "var(" + n + ")" ignoring case. Such a
// match is an occurrence of "var(" whose whole run of digits is n written
// without leading zeros and is followed by ")".
void CollectUsedVars(std::string_view text,
                     std::array<bool, kVariableCount>& used) {
  size_t pos = 0;
  while (pos < text.size()) {
    // The wide search passes over the many other parentheses of the code.
    const size_t found = FindFolded(text, kVarOpen, pos);
    if (found == std::string_view::npos) return;
    pos = found + kVarOpen.size();
    size_t digits = pos;
    size_t end = digits;
    while (end < text.size() && IsDigit(text[end]) && end - digits < 3) ++end;
    size_t length = end - digits;
    if (length == 0 || length > 2 || end >= text.size() || text[end] != ')') {
      continue;
    }
    if (length == 2 && text[digits] == '0') continue;  // "var(05)"
    int n = text[digits] - '0';
    if (length == 2) n = n * 10 + (text[digits + 1] - '0');
    used[n] = true;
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
    // Stepping past the number just given keeps two placeholders from sharing it: with 10 and 12
    // used, the first two get 11 and 13.
    ++next;
  }
  return numbers;
}

void NumberVarPlaceholders(const std::vector<int32_t>& numbers,
                           std::initializer_list<std::string*> texts) {
  for (std::string* text : texts) {
    ReplaceNumberedPlaceholders(*text, "!var", numbers);
  }
}

}  // namespace zendri
