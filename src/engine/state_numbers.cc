#include "engine/state_numbers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kHeaderStart = "[statedef ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every n for which `text` holds "[statedef " + n + "]" ignoring case.
// A substring match for n is exactly an occurrence of "[statedef " followed
// by the digits of n and "]"; the digits that follow are then the whole run,
// so reading the run after each occurrence finds every such n and no other.
void CollectDefinedStates(std::string_view text, std::vector<int32_t>& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = FindFolded(text, kHeaderStart, pos);
    if (start == std::string_view::npos) return;
    pos = start + 1;
    size_t digits = start + kHeaderStart.size();
    size_t end = digits;
    while (end < text.size() && IsDigit(text[end])) ++end;
    size_t length = end - digits;
    if (length == 0 || end >= text.size() || text[end] != ']') continue;
    // "0450" is not how 450 is written, so it defines no number at all.
    if (length > 1 && text[digits] == '0') continue;
    if (length > 10) continue;  // beyond any 32-bit number
    int64_t value = 0;
    for (size_t i = digits; i < end; ++i) value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) continue;
    out.push_back(static_cast<int32_t>(value));
  }
}

}  // namespace

DefinedStates::DefinedStates(const std::vector<std::string_view>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    // A file named twice (cns and st often name one) adds nothing the
    // second time.
    if (std::find(texts.begin(), texts.begin() + i, texts[i]) !=
        texts.begin() + i) {
      continue;
    }
    CollectDefinedStates(texts[i], numbers_);
  }
  std::sort(numbers_.begin(), numbers_.end());
  numbers_.erase(std::unique(numbers_.begin(), numbers_.end()), numbers_.end());
}

bool DefinedStates::Defines(int32_t n) const {
  return std::binary_search(numbers_.begin(), numbers_.end(), n);
}

bool DefinedStates::DefinesAnyIn(int32_t first, int32_t last) const {
  auto found = std::lower_bound(numbers_.begin(), numbers_.end(), first);
  return found != numbers_.end() && *found <= last;
}

void DefinedStates::Add(const DefinedStates& other) {
  std::vector<int32_t> merged;
  merged.reserve(numbers_.size() + other.numbers_.size());
  std::set_union(numbers_.begin(), numbers_.end(), other.numbers_.begin(),
                 other.numbers_.end(), std::back_inserter(merged));
  numbers_ = std::move(merged);
}

int32_t StateScanStart(double statescan) {
  if (!(statescan > 0)) return kDefaultStateScanStart;
  const double rounded = RoundHalfEven(statescan);
  return rounded >= kHighestStateNumber ? kHighestStateNumber
                                        : static_cast<int32_t>(rounded);
}

std::optional<int32_t> FindSharedStateBlock(const DefinedStates& defined,
                                            double statescan, int32_t replace) {
  for (int64_t first = int64_t{StateScanStart(statescan)} + 1;
       first + replace - 1 <= kHighestStateNumber; ++first) {
    const auto last = static_cast<int32_t>(first + replace - 1);
    if (!defined.DefinesAnyIn(static_cast<int32_t>(first), last)) {
      return static_cast<int32_t>(first);
    }
  }
  return std::nullopt;
}

Result<StateNumbering> FindStateNumbers(const DefinedStates& defined,
                                        double statescan, int32_t replace,
                                        std::string_view def_path) {
  StateNumbering numbering;
  if (replace <= 0) return numbering;

  int32_t r = StateScanStart(statescan);
  numbering.numbers.reserve(std::min(replace, kHighestStateNumber));
  for (int32_t i = 1; i <= replace; ++i) {
    // Skipping every defined number keeps the tag states from replacing
    // one of the character's, wherever the character's own numbers lie.
    int32_t n = r + 1;
    while (n <= kHighestStateNumber && defined.Defines(n)) ++n;
    if (n > kHighestStateNumber) {
      return Status::NotFound(
          def_path, "no free state number is left above " + std::to_string(r) +
                        " up to " + std::to_string(kHighestStateNumber) +
                        " for !StateNum" + std::to_string(i) + "!");
    }
    numbering.numbers.push_back(n);
    r = n;
  }
  // Compared with the value as written, so a patch whose statescan has a
  // fraction is always listed.
  if (statescan + replace != static_cast<double>(r)) {
    // Appended piece by piece: GCC 12 at -O3 misreads the chain "(" +
    // std::string(...) + ... as an overlapping copy and warns.
    std::string line = "(";
    line += def_path;
    line += ") Highest State #(";
    line += std::to_string(r);
    line += ")";
    numbering.mismatch_line = std::move(line);
  }
  return numbering;
}

void NumberStatePlaceholders(const std::vector<int32_t>& numbers,
                             PatchContext& context) {
  for (std::string* text :
       {&context.system_text, &context.command_block, &context.statedef2_block,
        &context.statedef3_block}) {
    ReplaceNumberedPlaceholders(*text, "!StateNum", numbers);
  }
}

Result<StateNumbering> AssignStateNumbers(const DefinedStates& defined,
                                          double statescan, int32_t replace,
                                          std::string_view def_path,
                                          PatchContext& context) {
  Result<StateNumbering> numbering =
      FindStateNumbers(defined, statescan, replace, def_path);
  if (numbering.ok()) NumberStatePlaceholders(numbering->numbers, context);
  return numbering;
}

}  // namespace zendri
