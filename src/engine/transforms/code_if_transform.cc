// The section `code if`: code that depends on the character. Each entry's
// state number stands in the code between the markers n + "slart" and
// "slend" + n; once checked against the character's files it decides which of
// two prepared variants of some lines stays active. Last, one delete block is
// cut out of the tag system code.
#include <optional>
#include <string>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/section_entry.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "patches/patch_format.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = kCodeIfSection;

std::string EntryProblem(const std::string& entry, std::string_view problem) {
  return "[code if] entry " + entry + ": " + std::string(problem);
}

// Removes the piece from the last start of a delete block to the last end,
// and every other copy of exactly that piece. A start marker without an end
// after it would leave the code cut at an unknown place, so it is refused.
Result<std::string> CutDeleteBlock(std::string work,
                                   const std::string& patch_path) {
  size_t start = RFindText(work, kDeleteStart);
  if (start == std::string::npos) return work;
  size_t end = RFindText(work, kDeleteEnd);
  if (end == std::string::npos || end < start) {
    return Status::Malformed(patch_path,
                             "the code's last \"" + std::string(kDeleteStart) +
                                 "\" has no \"" + std::string(kDeleteEnd) +
                                 "\" after it");
  }
  std::string piece = work.substr(start, end + kDeleteEnd.size() - start);
  ReplaceAllInPlace(work, piece, "");
  return work;
}

}  // namespace

Result<std::string> ApplyCodeIfSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  const ActionIndex& actions = *ctx.actions;
  const StateIndex& states = *ctx.states;
  WorkingTexts texts(ctx);
  std::string& work = texts.system;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string start_marker = entry + kCodeIfStartWord;
    const std::string end_marker = kCodeIfEndWord + entry;

    // The last occurrences count, also one inside a longer marker (1slart
    // inside 11slart), as patches have always relied on.
    size_t start = RFindText(work, start_marker);
    size_t end = RFindText(work, end_marker);
    // An entry the code does not mark is not used, like an entry whose
    // placeholder is missing in the other sections. One marker alone is no
    // mark either: "slend1" stands inside "slend12" and "2slart" inside
    // "12slart", so the markers of entry 12 must not make entries 1 and 2
    // fail.
    if (start == std::string::npos || end == std::string::npos) continue;
    size_t text_start = start + start_marker.size();
    if (end < text_start) {
      return Status::Malformed(
          ctx.patch_path,
          EntryProblem(entry, "the code's last " + end_marker +
                                  " comes before its last " + start_marker));
    }
    std::optional<int32_t> marked = ParseWholeNumber(
        std::string_view(work).substr(text_start, end - text_start));
    if (!marked) {
      return Status::Malformed(
          ctx.patch_path,
          EntryProblem(entry, "the text between " + start_marker + " and " +
                                  end_marker + " is empty or not a number"));
    }
    int32_t number = *marked;

    auto default_number = [&] {
      return EntryNumber(ctx, kSection, entry, entry + kDefaultWord);
    };

    if (number == 0) {
      Result<int32_t> fallback = default_number();
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
    }
    if (patch.Number(kSection, entry + "hyper") > 0 &&
        IsHyperState(states, number)) {
      Result<int32_t> fallback = default_number();
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
    }
    if (!patch.Value(kSection, entry + kTypeWord).empty() &&
        StateTypeOf(states, number) == "x") {
      Result<int32_t> fallback = default_number();
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
      if (!ActionExists(actions, number)) {
        number = patch.Number(kSection, entry + "abort");
      }
    }
    if (patch.Number(kSection, entry + "revert") > 0 &&
        !ActionExists(actions, number)) {
      number = 0;
    }
    if (number == patch.Number(kSection, entry + "no")) number = 0;

    // A usable number switches on the lines marked with rep and puts the
    // number in place of key; otherwise the lines marked ";rep" + rep come
    // alive instead and key becomes 0.
    const std::string rep = patch.Value(kSection, entry + "rep");
    const std::string key = patch.Value(kSection, entry + "key");
    const bool usable = number != 0 && ActionExists(actions, number);
    const std::string remove = usable ? rep : ";rep" + rep;
    const std::string put = usable ? std::to_string(number) : "0";
    texts.ReplaceAll(remove, "");
    texts.ReplaceAll(key, put);
  }

  Result<std::string> result = CutDeleteBlock(std::move(work), ctx.patch_path);
  if (!result.ok()) return result.status();
  texts.StoreBlocks(ctx);
  return result;
}

}  // namespace zendri
