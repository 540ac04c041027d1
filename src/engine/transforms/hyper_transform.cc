// The section `hyper`: each entry proposes a fixed state number for a hyper
// move or the assist. The number survives only when the animation file holds
// it as an action and its hyper status is the one the entry asks for;
// otherwise the entry's default stands in.
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/section_entry.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "patches/patch_format.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = kHyperSection;
// The entry whose token is this (any case) feeds the missing-move report.
constexpr std::string_view kAssistToken = "assist";

}  // namespace

Result<std::string> ApplyHyperSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  const ActionIndex& actions = *ctx.actions;
  const StateIndex& states = *ctx.states;

  // Work on copies: a failing entry must leave the context as it was.
  WorkingTexts texts(ctx);
  std::vector<std::string> missing;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string token = patch.Value(kSection, entry);
    const std::string placeholder = Placeholder(token);
    if (!texts.Uses(placeholder)) continue;

    Result<int32_t> proposed =
        EntryNumber(ctx, kSection, entry, entry + kNumWord);
    if (!proposed.ok()) return proposed.status();
    int32_t number = *proposed;

    const bool must_be_hyper = patch.Number(kSection, entry + "true") > 0;
    bool take_default;
    if (!ActionExists(actions, number)) {
      take_default = true;
    } else if (IsHyperState(states, number)) {
      take_default = !must_be_hyper;
    } else {
      take_default = must_be_hyper;
    }
    if (take_default) {
      // Read only here: an entry whose number fits needs no default.
      Result<int32_t> fallback =
          EntryNumber(ctx, kSection, entry, entry + kDefaultWord);
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
    }
    if (patch.Number(kSection, entry + "revert") > 0 &&
        !ActionExists(actions, number)) {
      number = 0;
    }

    texts.ReplaceAll(placeholder, std::to_string(number));
    if (number == 0 && EqualsIgnoreCase(token, kAssistToken)) {
      missing.push_back("Assist");
    }
  }

  texts.StoreBlocks(ctx);
  ctx.missing_moves.insert(ctx.missing_moves.end(),
                           std::make_move_iterator(missing.begin()),
                           std::make_move_iterator(missing.end()));
  return std::move(texts.system);
}

}  // namespace zendri
