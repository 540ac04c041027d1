// Pieces the section transforms share: the working copies of the three texts
// an entry's number goes into, and reading a number an entry must give.
// Internal to the transforms; nothing here touches the disk.
#ifndef ZENDRI_ENGINE_TRANSFORMS_SECTION_ENTRY_H_
#define ZENDRI_ENGINE_TRANSFORMS_SECTION_ENTRY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/patch_context.h"
#include "foundation/status.h"

namespace zendri {

// Copies of ctx's system text and statedef blocks. A transform works on
// these and hands them back only once every entry succeeded, so a failing
// entry leaves the context as it was.
struct WorkingTexts {
  explicit WorkingTexts(const PatchContext& ctx)
      : system(ctx.system_text),
        statedef2(ctx.statedef2_block),
        statedef3(ctx.statedef3_block) {}

  // Whether the system text holds `placeholder`: an entry the code does not
  // use is skipped and costs no lookups.
  bool Uses(std::string_view placeholder) const;

  // Replaces every `from` with `to` in the system text, then statedef2,
  // then statedef3.
  void ReplaceAll(std::string_view from, std::string_view to);

  // Moves the two statedef blocks into ctx; the system text stays here for
  // the transform to return.
  void StoreBlocks(PatchContext& ctx);

  std::string system;
  std::string statedef2;
  std::string statedef3;
};

// Malformed naming ctx's patch file with the problem
// "[<section>] entry <entry>: <key> is missing or not a number".
Status MissingNumber(const PatchContext& ctx, std::string_view section,
                     const std::string& entry, const std::string& key);

// The whole number `key` holds in `section` of ctx's patch, or the
// MissingNumber status when the key is absent or not a number.
// Requires: ctx.patch is set.
Result<int32_t> EntryNumber(const PatchContext& ctx, std::string_view section,
                            const std::string& entry, const std::string& key);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_TRANSFORMS_SECTION_ENTRY_H_
