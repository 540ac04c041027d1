#include "engine/lookup/state_lookup.h"

#include <algorithm>
#include <utility>

#include "engine/lookup/byte_lines.h"
#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kValuePrefix = "value=";
constexpr std::string_view kPowerAtLeast = "power>=";
constexpr std::string_view kStateTypeTrigger = "trigger1=statetype=";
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

}  // namespace

StateIndex::StateIndex(std::string bytes)
    : present_(!bytes.empty()),
      bytes_(std::make_unique<const std::string>(std::move(bytes))) {
  lines_ = lookup_internal::SplitByteLines(SkipBom(*bytes_));

  // All flat lines in one buffer, sized for the whole text up front so that
  // it never moves while the views into it are cut.
  std::string_view text = SkipBom(*bytes_);
  // Left uninitialised: every byte a view shows is written first.
  flat_.reset(new char[text.size()]);
  char* out = flat_.get();
  size_t written = 0;
  flat_lines_.reserve(lines_.size());
  for (std::string_view line : lines_) {
    size_t length = lookup_internal::WriteFlat(line, out + written);
    flat_lines_.emplace_back(out + written, length);
    written += length;
  }

  for (size_t i = 0; i < flat_lines_.size(); ++i) {
    std::string_view line = flat_lines_[i];
    // Cheap test first: only a line whose first byte other than a tab is a
    // "v" can be a value line.
    size_t first = line.find_first_not_of('\t');
    if (first == std::string_view::npos || line[first] != 'v') continue;
    bool has_tab = line.find('\t') != std::string_view::npos;
    std::string tabless = has_tab ? RemoveAll(line, '\t') : std::string(line);
    if (tabless.compare(0, kValuePrefix.size(), kValuePrefix) != 0) continue;
    std::string number = tabless.substr(kValuePrefix.size());
    // emplace keeps an existing entry: only the first value line counts.
    if (!has_tab) first_tabless_value_line_.emplace(number, i);
    first_value_line_.emplace(std::move(number), i);
  }
}

StateIndex StateIndex::Load(FileSystem& fs, const std::string& path) {
  if (!FileExists(fs, path)) return StateIndex();
  Result<std::string> bytes = fs.ReadFile(path);
  // A file that cannot be read answers as a missing one.
  if (!bytes.ok()) return StateIndex();
  return StateIndex(std::move(bytes).value());
}

bool IsHyperState(const StateIndex& states, int32_t n) {
  auto found = states.first_value_line_.find(std::to_string(n));
  if (found == states.first_value_line_.end()) return false;
  for (size_t i = found->second; i < states.lines_.size(); ++i) {
    // Tabs are removed from each line before it is looked at, so tabs
    // inside "power >= 1000" and before "[" do not count.
    std::string_view flat = states.flat_lines_[i];
    std::string tabless_flat;
    if (flat.find('\t') != std::string_view::npos) {
      tabless_flat = RemoveAll(flat, '\t');
      flat = tabless_flat;
    }
    // The value line itself is looked at too, so a requirement written on
    // it counts; one above it in the block is never seen.
    if (flat.find(kPowerAtLeast) != std::string_view::npos) {
      std::optional<int32_t> power = PowerRequirement(flat);
      return power.has_value() && *power >= kHyperPower;
    }
    std::string_view line = states.lines_[i];
    size_t first = line.find_first_not_of('\t');
    if (first != std::string_view::npos && line[first] == '[') return false;
  }
  return false;
}

std::string StateTypeOf(const StateIndex& states, int32_t n) {
  if (!states.present_) return "";
  auto found = states.first_tabless_value_line_.find(std::to_string(n));
  if (found == states.first_tabless_value_line_.end()) return "x";
  for (size_t i = found->second; i < states.lines_.size(); ++i) {
    std::string_view line = states.lines_[i];
    if (!line.empty() && line[0] == '[') return "x";
    std::string_view flat = states.flat_lines_[i];
    if (flat.substr(0, kStateTypeTrigger.size()) == kStateTypeTrigger) {
      return std::string(flat.substr(flat.rfind('=') + 1));
    }
  }
  return "x";
}

std::optional<int32_t> PowerRequirement(std::string_view line) {
  std::string flat = Flattened(line);
  size_t at = flat.rfind(kPowerAtLeast);
  if (at == std::string::npos) return 0;
  std::string_view rest =
      std::string_view(flat).substr(at + kPowerAtLeast.size());
  // Blanks are gone already; tabs before the number are allowed as the
  // number rules allow them.
  rest.remove_prefix(std::min(rest.find_first_not_of('\t'), rest.size()));
  // Real command files go on after the number ("power >= 1000 && var(20) <=
  // 60"), so only the number at the start counts.
  size_t length = LeadingNumberLength(rest);
  if (length == 0) return std::nullopt;
  return ParseWholeNumber(rest.substr(0, length));
}

}  // namespace zendri
