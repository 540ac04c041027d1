// The section `cmd`: moves found by the button and state type their command
// block tests. The search reads the command file with the same odd length
// limits and positions that patches were tuned against; "fixing" them would
// make existing patches pick different moves.
#include "engine/transforms/cmd_transform.h"

#include <optional>
#include <string>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "foundation/text.h"

namespace zendri {
namespace {

constexpr std::string_view kSection = "cmd";

// The first `width` bytes of `text`, padded with blanks to `width`.
std::string FixedWidth(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The bytes after the last '=' of `text` ("" when there is none).
std::string_view AfterLastEquals(std::string_view text) {
  size_t eq = text.rfind('=');
  return eq == std::string_view::npos ? std::string_view()
                                      : text.substr(eq + 1);
}

// What the search has learnt about the block it is in. Before the first
// block header the type and button are unset and match nothing, not even an
// empty type or button.
struct BlockState {
  int32_t value = 0;
  std::optional<std::string> type;    // one byte once set
  std::optional<std::string> button;  // two bytes once set
};

}  // namespace

int32_t FindCommandState(const StateIndex& states, std::string_view type,
                         std::string_view button) {
  if (!states.present()) return 0;
  const std::string wanted_type = FixedWidth(type, 1);
  const std::string wanted_button = RemoveBlanks(FixedWidth(button, 2));

  BlockState block;
  for (std::string_view as_read : states.lines()) {
    std::string line(as_read);
    std::string flat = ToLowerAscii(RemoveBlanks(line));

    if (!line.empty() && line[0] == '[') {
      block.value = 0;
      block.type = " ";
      block.button = "  ";
    }

    // The value is taken from the blank-free line at the position where the
    // last '=' stands in the line as read. With the usual single blank
    // before '=' that is the number behind it; other layouts read other
    // bytes, and a text that is no number ends the search.
    if (Contains(flat, "value=") && line.size() <= 12) {
      size_t eq = line.rfind('=');
      size_t length = line.size() - eq - 1;
      std::string bare = RemoveBlanks(line);
      std::string_view digits = eq < bare.size()
                                    ? std::string_view(bare).substr(eq, length)
                                    : std::string_view();
      std::optional<int32_t> value = ParseWholeNumber(digits);
      if (!value) return 0;
      block.value = *value;
    }

    if (Contains(flat, "statetype=")) {
      std::string lower = ToLowerAscii(line);
      size_t at = lower.rfind("statetype =");
      if (at == std::string::npos) return 0;
      if (line.size() - at <= 30) {
        block.type = FixedWidth(AfterLastEquals(flat), 1);
      }
    }

    if (Contains(flat, "command=") && line.size() <= 27) {
      line = RemoveAll(line, '"');
      block.button = FixedWidth(AfterLastEquals(RemoveBlanks(line)), 2);
      flat = ToLowerAscii(RemoveBlanks(line));
    }

    if (Contains(flat, "triggerall=command=") && line.size() <= 30) {
      line = RemoveAll(line, '"');
      block.button = FixedWidth(AfterLastEquals(RemoveBlanks(line)), 2);
    }

    if (block.type && block.button &&
        EqualsIgnoreCase(*block.type, wanted_type) &&
        EqualsIgnoreCase(RemoveBlanks(*block.button), wanted_button)) {
      return block.value;
    }
  }
  return 0;
}

Result<std::string> ApplyCmdSection(PatchContext& ctx, int32_t count) {
  const IniFile& patch = *ctx.patch;
  std::string work = ctx.system_text;
  std::string statedef2 = ctx.statedef2_block;
  std::string statedef3 = ctx.statedef3_block;

  for (int32_t n = 1; n <= count; ++n) {
    const std::string entry = std::to_string(n);
    const std::string placeholder = "!" + patch.Value(kSection, entry) + "!";
    if (!Contains(work, placeholder)) continue;

    // The default is needed only when the search comes back empty-handed or
    // finds a forbidden hyper; an entry that never needs it may omit it.
    auto default_number = [&]() -> Result<int32_t> {
      std::optional<int32_t> value =
          ParseWholeNumber(patch.Value(kSection, entry + "default"));
      if (!value) {
        return Status::Malformed(ctx.patch_path,
                                 "[cmd] entry " + entry + ": " + entry +
                                     "default is missing or not a number");
      }
      return *value;
    };

    int32_t number =
        FindCommandState(*ctx.states, patch.Value(kSection, entry + "type"),
                         patch.Value(kSection, entry + "button"));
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

    const std::string text = std::to_string(number);
    ReplaceAllInPlace(work, placeholder, text);
    ReplaceAllInPlace(statedef2, placeholder, text);
    ReplaceAllInPlace(statedef3, placeholder, text);
  }

  ctx.statedef2_block = std::move(statedef2);
  ctx.statedef3_block = std::move(statedef3);
  return work;
}

}  // namespace zendri
