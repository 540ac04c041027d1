// The section `addhyper`: the character's n-th hyper move in a range of
// state numbers, or the entry's default text when it has none. An entry with
// the token hype1 that ends with 0 marks the character as missing its hyper.
#include "engine/transforms/addhyper_transform.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/lookup/state_lookup.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "patches/patch_format.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = kAddHyperSection;

}  // namespace

std::vector<int32_t> CollectStateNumbers(const StateIndex& states,
                                         int32_t lowest) {
  std::vector<int32_t> list;
  for (int32_t number : states.short_value_numbers()) {
    if (number >= lowest) list.push_back(number);
  }
  return list;
}

std::string FindNthHyperState(const StateIndex& states, int32_t lowest,
                              int32_t highest, int16_t wanted, bool fallback) {
  std::vector<int32_t> list = CollectStateNumbers(states, lowest);
  int32_t found = 0;
  int32_t last = 0;

  // The search counts s upwards from lowest to highest and, for each s,
  // walks the list: an item below s is dropped and the walk starts over from
  // the first item, so an s listed before a dropped item is met again; an
  // item equal to s is counted. Numbers of the range that no item holds
  // change nothing, so the loop jumps over them (a range may span millions).
  int64_t s = lowest;
  while (s <= highest) {
    int64_t next = std::numeric_limits<int64_t>::max();
    for (int32_t item : list) {
      if (item >= s && item < next) next = item;
    }
    if (next > highest) break;
    s = next;
    // Items two or more below s would have been dropped, with no effect, at
    // the numbers jumped over.
    std::erase_if(list, [s](int32_t item) { return item < s - 1; });

    const bool hyper = IsHyperState(states, static_cast<int32_t>(s));
    size_t i = 0;
    while (i < list.size()) {
      if (list[i] < s) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
        continue;
      }
      if (list[i] == s) {
        if (hyper) ++found;
        if (found == wanted) return std::to_string(s);
        last = static_cast<int32_t>(s);
      }
      ++i;
    }
    ++s;
  }
  if (fallback && last > 0) return std::to_string(last);
  return "0";
}

Result<std::string> ApplyAddHyperSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  const StateIndex& states = *ctx.states;
  std::string work = ctx.system_text;
  std::string statedef2 = ctx.statedef2_block;
  std::string statedef3 = ctx.statedef3_block;
  std::vector<std::string> missing = ctx.missing_moves;
  // Once an entry switches the fallback on, it stays on for every later
  // entry of this character.
  bool fallback = false;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string token = patch.Value(kSection, entry);
    const std::string placeholder = Placeholder(token);
    if (!Contains(work, placeholder)) continue;

    auto malformed = [&](std::string_view key, std::string_view problem) {
      return Status::Malformed(
          ctx.patch_path, "[addhyper] entry " + entry + ": " + entry +
                              std::string(key) + " " + std::string(problem));
    };
    std::optional<int32_t> lowest =
        ParseWholeNumber(patch.Value(kSection, entry + kNumWord));
    if (!lowest) return malformed(kNumWord, "is missing or not a number");
    std::optional<int32_t> highest =
        ParseWholeNumber(patch.Value(kSection, entry + kNumEndWord));
    if (!highest) return malformed(kNumEndWord, "is missing or not a number");
    // An entry that leaves the fallback out does not want it; only a value
    // that is there but is no number is a fault in the patch.
    std::string fallback_text = patch.Value(kSection, entry + kFallbackWord);
    if (!fallback_text.empty()) {
      std::optional<double> switch_on = ParseDecimal(fallback_text);
      if (!switch_on) return malformed(kFallbackWord, "is not a number");
      if (*switch_on > 0) fallback = true;
    }
    std::optional<int32_t> wanted =
        ParseWholeNumber(patch.Value(kSection, entry + kMoveWord));
    if (!wanted || *wanted < std::numeric_limits<int16_t>::min() ||
        *wanted > std::numeric_limits<int16_t>::max()) {
      return malformed(kMoveWord,
                       "is missing or not a whole number from -32768 to "
                       "32767");
    }

    const std::string found = FindNthHyperState(
        states, *lowest, *highest, static_cast<int16_t>(*wanted), fallback);
    const int32_t number = ParseWholeNumber(found).value_or(0);
    const bool reports = EqualsIgnoreCase(token, "hype1");

    std::string put;
    bool missing_hyper = false;
    if (IsHyperState(states, number)) {
      put = std::to_string(number);
      missing_hyper = reports && number == 0;
    } else {
      // The default goes in as the patch wrote it: it may be a number, an
      // expression or a remark.
      put = patch.Value(kSection, entry + kDefaultWord);
      if (reports) {
        std::optional<int32_t> as_number = ParseWholeNumber(put);
        if (!as_number)
          return malformed(kDefaultWord, "is missing or not a number");
        missing_hyper = *as_number == 0;
      }
    }
    ReplaceAllInPlace(work, placeholder, put);
    ReplaceAllInPlace(statedef2, placeholder, put);
    ReplaceAllInPlace(statedef3, placeholder, put);
    if (missing_hyper) missing.push_back("Hyper");
  }

  ctx.statedef2_block = std::move(statedef2);
  ctx.statedef3_block = std::move(statedef3);
  ctx.missing_moves = std::move(missing);
  return work;
}

}  // namespace zendri
