// The sections `animation` and `lastanimation`: each entry names a move by a
// word of the animation file's remarks; the action found (or the entry's
// default, after the hyper, type, under and revert checks) replaces the
// entry's placeholder.
#include <string>
#include <string_view>
#include <utility>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/section_entry.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "patches/patch_format.h"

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
  const std::string section(search == Search::kFirst ? kAnimationSection
                                                     : kLastAnimationSection);
  const IniFile& patch = *ctx.patch;
  const ActionIndex& actions = *ctx.actions;
  const StateIndex& states = *ctx.states;

  // Work on copies: a failing entry must leave every text as it was.
  WorkingTexts texts(ctx);
  const bool hypers_allowed =
      search == Search::kLast && patch.Number(section, "0hyper") > 0;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string token = patch.Value(section, entry);
    const std::string placeholder = Placeholder(token);
    // An entry the code does not use costs no lookups.
    if (!texts.Uses(placeholder)) continue;

    // The default has no fallback of its own, so it is read only when a
    // step needs it; a patch that leaves it out is fine as long as no step
    // does.
    const std::string default_key = entry + kDefaultWord;
    auto entry_default = [&] {
      return EntryNumber(ctx, section, entry, default_key);
    };

    int32_t action =
        search == Search::kFirst
            ? FindActionByName(actions, token)
            : FindLastActionByName(actions, states, token, hypers_allowed);
    if (action == 0) {
      Result<int32_t> fallback = entry_default();
      if (!fallback.ok()) return fallback.status();
      action = *fallback;
    }
    if (patch.Number(section, entry + "hyper") > 0 &&
        IsHyperState(states, action)) {
      Result<int32_t> fallback = entry_default();
      if (!fallback.ok()) return fallback.status();
      // A default that is this very hyper gives the first-match section
      // nothing usable; the last-match section keeps it.
      if (search == Search::kFirst && *fallback == action) {
        action = 0;
      } else {
        action = *fallback;
      }
    }
    if (!patch.Value(section, entry + kTypeWord).empty() &&
        StateTypeOf(states, action) == "x") {
      Result<int32_t> fallback = entry_default();
      if (!fallback.ok()) return fallback.status();
      action = *fallback;
      if (!ActionExists(actions, action)) {
        action = patch.Number(section, entry + "abort");
      }
    }
    const int32_t under = patch.Number(section, entry + "under");
    if (under != 0 && under < action) {
      Result<int32_t> fallback = entry_default();
      if (!fallback.ok()) return fallback.status();
      action = *fallback;
    }
    if (patch.Number(section, entry + "revert") > 0 &&
        !ActionExists(actions, action)) {
      action = 0;
    }

    texts.ReplaceAll(placeholder, std::to_string(action));
  }

  texts.StoreBlocks(ctx);
  return std::move(texts.system);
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
