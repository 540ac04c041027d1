// The section `hyper`: each entry proposes a fixed state number for a hyper
// move or the assist. The number survives only when the animation file holds
// it as an action and its hyper status is the one the entry asks for;
// otherwise the entry's default stands in.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = "hyper";
// The entry whose token is this (any case) feeds the missing-move report.
constexpr std::string_view kAssistToken = "assist";

Status MissingNumber(const PatchContext& ctx, const std::string& entry,
                     const std::string& key) {
  std::string problem = "[hyper] entry ";
  problem += entry;
  problem += ": ";
  problem += key;
  problem += " is missing or not a number";
  return Status::Malformed(ctx.patch_path, problem);
}

}  // namespace

Result<std::string> ApplyHyperSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  const ActionIndex& actions = *ctx.actions;
  const StateIndex& states = *ctx.states;

  // Work on copies: a failing entry must leave the context as it was.
  std::string work = ctx.system_text;
  std::string statedef2 = ctx.statedef2_block;
  std::string statedef3 = ctx.statedef3_block;
  std::vector<std::string> missing;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string token = patch.Value(kSection, entry);
    const std::string placeholder = Placeholder(token);
    if (!Contains(work, placeholder)) continue;

    const std::string num_key = entry + "num";
    std::optional<int32_t> proposed =
        ParseWholeNumber(patch.Value(kSection, num_key));
    if (!proposed) return MissingNumber(ctx, entry, num_key);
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
      const std::string default_key = entry + "default";
      std::optional<int32_t> fallback =
          ParseWholeNumber(patch.Value(kSection, default_key));
      if (!fallback) return MissingNumber(ctx, entry, default_key);
      number = *fallback;
    }
    if (patch.Number(kSection, entry + "revert") > 0 &&
        !ActionExists(actions, number)) {
      number = 0;
    }

    const std::string text = std::to_string(number);
    ReplaceAllInPlace(work, placeholder, text);
    ReplaceAllInPlace(statedef2, placeholder, text);
    ReplaceAllInPlace(statedef3, placeholder, text);
    if (number == 0 && EqualsIgnoreCase(token, kAssistToken)) {
      missing.push_back("Assist");
    }
  }

  ctx.statedef2_block = std::move(statedef2);
  ctx.statedef3_block = std::move(statedef3);
  ctx.missing_moves.insert(ctx.missing_moves.end(),
                           std::make_move_iterator(missing.begin()),
                           std::make_move_iterator(missing.end()));
  return work;
}

}  // namespace zendri
