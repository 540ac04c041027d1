// The section `cmd`: moves found by the button and state type their command
// block tests. The search reads the command file with the same odd length
// limits and positions that patches were tuned against; "fixing" them would
// make existing patches pick different moves.
#include "engine/transforms/cmd_transform.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/section_entry.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "patches/patch_format.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = kCmdSection;

// What the search has learnt about the block it is in. Before the first
// block header the type and button are unset and match nothing, not even an
// empty type or button.
struct BlockState {
  int32_t value = 0;
  std::optional<char> type;  // lower-cased
  std::optional<std::array<char, 2>> button;
};

// The button with its blanks removed and lower-cased, as the search
// compares buttons.
std::string ButtonKey(std::string_view button) {
  return ToLowerAscii(RemoveBlanks(button));
}

}  // namespace

int32_t FindCommandState(const StateIndex& states, std::string_view type,
                         std::string_view button) {
  if (!states.present()) return 0;
  // The patch's values cut or padded with blanks to the widths the command
  // file's are read in.
  const char wanted_type = ToLowerAscii(type.empty() ? ' ' : type[0]);
  std::string wanted_button(button.substr(0, 2));
  wanted_button.resize(2, ' ');
  const std::string wanted_key = ButtonKey(wanted_button);

  // The index keeps only the lines that change the block's state, each
  // reduced to its effect; a line that changes nothing cannot complete a
  // match the line before it did not, so the match is tested after each
  // step alone.
  BlockState block;
  for (const CommandStep& step : states.command_steps()) {
    if (step.ends_search) return 0;
    if (step.opens_block) {
      block.value = 0;
      block.type = ' ';
      block.button = std::array<char, 2>{' ', ' '};
    }
    if (step.value) block.value = *step.value;
    if (step.type) block.type = *step.type;
    if (step.button) block.button = *step.button;

    if (block.type && block.button && *block.type == wanted_type &&
        ButtonKey(std::string_view(block.button->data(), 2)) == wanted_key) {
      return block.value;
    }
  }
  return 0;
}

Result<std::string> ApplyCmdSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  WorkingTexts texts(ctx);

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string placeholder = Placeholder(patch.Value(kSection, entry));
    if (!texts.Uses(placeholder)) continue;

    // The default is needed only when the search comes back empty-handed or
    // finds a forbidden hyper; an entry that never needs it may omit it.
    auto default_number = [&] {
      return EntryNumber(ctx, kSection, entry, entry + kDefaultWord);
    };

    int32_t number =
        FindCommandState(*ctx.states, patch.Value(kSection, entry + kTypeWord),
                         patch.Value(kSection, entry + kButtonWord));
    if (number == 0) {
      Result<int32_t> fallback = default_number();
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
    }
    // The number found is a state number; the animation file is asked about
    // it as an action number, as the patch format has always done.
    if (patch.Number(kSection, entry + "hyper") > 0 &&
        ActionExists(*ctx.actions, number) &&
        IsHyperState(*ctx.states, number)) {
      Result<int32_t> fallback = default_number();
      if (!fallback.ok()) return fallback.status();
      number = *fallback;
    }
    if (patch.Number(kSection, entry + "revert") > 0 &&
        !ActionExists(*ctx.actions, number)) {
      number = 0;
    }

    texts.ReplaceAll(placeholder, std::to_string(number));
  }

  texts.StoreBlocks(ctx);
  return std::move(texts.system);
}

}  // namespace zendri
