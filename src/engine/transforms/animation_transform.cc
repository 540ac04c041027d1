// The sections `animation` and `lastanimation`: each entry names a move by a
// word of the animation file's remarks; the action found (or the entry's
// default, after the hyper, type, under and revert checks) replaces the
// entry's placeholder.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"

namespace zendri {
namespace {

// The two sections share one algorithm; these are the points where they
// differ.
enum class Search {
  kFirst,  // `animation`: the first header at or after the name
  kLast,   // `lastanimation`: the last accepted header in the file
};

Result<std::string> ApplyAnimationEntries(PatchContext& ctx, int32_t count,
                                          Search search) {
  const std::string section =
      search == Search::kFirst ? "animation" : "lastanimation";
  const IniFile& patch = *ctx.patch;
  const ActionIndex& actions = *ctx.actions;
  const StateIndex& states = *ctx.states;

  // Work on copies: a failing entry must leave every text as it was.
  std::string work = ctx.system_text;
  std::string statedef2 = ctx.statedef2_block;
  std::string statedef3 = ctx.statedef3_block;
  const bool hypers_allowed =
      search == Search::kLast && patch.Number(section, "0hyper") > 0;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string token = patch.Value(section, entry);
    const std::string placeholder = Placeholder(token);
    // An entry the code does not use costs no lookups.
    if (!Contains(work, placeholder)) continue;

    // The default has no fallback of its own, so it is read only when a
    // step needs it; a patch that leaves it out is fine as long as no step
    // does.
    const std::string default_key = entry + "default";
    auto missing_default = [&] {
      return Status::Malformed(ctx.patch_path,
                               "[" + section + "] entry " + entry + ": " +
                                   default_key + " is missing or not a number");
    };
    auto entry_default = [&]() -> std::optional<int32_t> {
      return ParseWholeNumber(patch.Value(section, default_key));
    };

    int32_t action =
        search == Search::kFirst
            ? FindActionByName(actions, token)
            : FindLastActionByName(actions, states, token, hypers_allowed);
    if (action == 0) {
      std::optional<int32_t> fallback = entry_default();
      if (!fallback) return missing_default();
      action = *fallback;
    }
    if (patch.Number(section, entry + "hyper") > 0 &&
        IsHyperState(states, action)) {
      std::optional<int32_t> fallback = entry_default();
      if (!fallback) return missing_default();
      // A default that is this very hyper gives the first-match section
      // nothing usable; the last-match section keeps it.
      if (search == Search::kFirst && *fallback == action) {
        action = 0;
      } else {
        action = *fallback;
      }
    }
    if (!patch.Value(section, entry + "type").empty() &&
        StateTypeOf(states, action) == "x") {
      std::optional<int32_t> fallback = entry_default();
      if (!fallback) return missing_default();
      action = *fallback;
      if (!ActionExists(actions, action)) {
        action = patch.Number(section, entry + "abort");
      }
    }
    const int32_t under = patch.Number(section, entry + "under");
    if (under != 0 && under < action) {
      std::optional<int32_t> fallback = entry_default();
      if (!fallback) return missing_default();
      action = *fallback;
    }
    if (patch.Number(section, entry + "revert") > 0 &&
        !ActionExists(actions, action)) {
      action = 0;
    }

    const std::string number = std::to_string(action);
    ReplaceAllInPlace(work, placeholder, number);
    ReplaceAllInPlace(statedef2, placeholder, number);
    ReplaceAllInPlace(statedef3, placeholder, number);
  }

  ctx.statedef2_block = std::move(statedef2);
  ctx.statedef3_block = std::move(statedef3);
  return work;
}

}  // namespace

Result<std::string> ApplyAnimationSection(PatchContext& ctx, int32_t count) {
  return ApplyAnimationEntries(ctx, count, Search::kFirst);
}

Result<std::string> ApplyLastAnimationSection(PatchContext& ctx,
                                              int32_t count) {
  return ApplyAnimationEntries(ctx, count, Search::kLast);
}

}  // namespace zendri
