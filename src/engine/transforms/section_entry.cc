/*
 * Text replacement and number reading for the section transforms. Entry numbers come through
 * EntryNumber and go into all three texts by ReplaceAll. StoreBlocks comes after the last
 * replacement, since it moves the two block copies out.
 */
#include "engine/transforms/section_entry.h"

#include <optional>
#include <utility>

#include "foundation/ini.h"
#include "foundation/text.h"

namespace zendri {

bool WorkingTexts::Uses(std::string_view placeholder) const {
  // Only the system text decides: a placeholder that stands in a statedef block alone does not
  // count as used.
  return Contains(system, placeholder);
}

void WorkingTexts::ReplaceAll(std::string_view from, std::string_view to) {
  ReplaceAllInPlace(system, from, to);
  ReplaceAllInPlace(statedef2, from, to);
  ReplaceAllInPlace(statedef3, from, to);
}

void WorkingTexts::StoreBlocks(PatchContext& ctx) {
  ctx.statedef2_block = std::move(statedef2);
  ctx.statedef3_block = std::move(statedef3);
}

Status MissingNumber(const PatchContext& ctx, std::string_view section,
                     const std::string& entry, const std::string& key) {
  std::string problem = "[";
  problem += section;
  problem += "] entry ";
  problem += entry;
  problem += ": ";
  problem += key;
  problem += " is missing or not a number";
  return Status::Malformed(ctx.patch_path, problem);
}

Result<int32_t> EntryNumber(const PatchContext& ctx, std::string_view section,
                            const std::string& entry, const std::string& key) {
  std::optional<int32_t> value =
      ParseWholeNumber(ctx.patch->Value(section, key));
  // The test is on the optional, not its value, so a parsed 0 is returned.
  if (!value) return MissingNumber(ctx, section, entry, key);
  return *value;
}

}  // namespace zendri
