// What every transform of a patch section shares. A transform goes through
// the entries 1..count of its section in the patch file, looks things up in
// the character's files, and puts numbers in place of the entries'
// placeholders.
//
// Each transform has the form
//   Result<std::string> ApplyXSection(PatchContext& ctx, int32_t count);
// On success it returns the new system text and may have rewritten
// ctx.statedef2_block and ctx.statedef3_block (and appended to
// ctx.missing_moves). On failure (an entry lacks a value it needs) it returns
// Malformed naming the section, the entry and the key, and leaves ctx
// exactly as it was: no text is half-replaced.
#ifndef ZENDRI_ENGINE_TRANSFORMS_TRANSFORM_H_
#define ZENDRI_ENGINE_TRANSFORMS_TRANSFORM_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/patch_context.h"
#include "foundation/status.h"

namespace zendri {

// The placeholder an entry's number or text replaces: "!" + token + "!".
// Built by appending: GCC 12 at -O3 misreads the chain "!" + token + "!" as
// an overlapping copy and warns.
inline std::string Placeholder(std::string_view token) {
  std::string placeholder = "!";
  placeholder += token;
  placeholder += "!";
  return placeholder;
}

// Requires: ctx.patch, ctx.actions and ctx.states are set.
Result<std::string> ApplyHyperSection(PatchContext& ctx, int32_t count);
Result<std::string> ApplyAnimationSection(PatchContext& ctx, int32_t count);
Result<std::string> ApplyLastAnimationSection(PatchContext& ctx, int32_t count);
Result<std::string> ApplyCmdSection(PatchContext& ctx, int32_t count);
Result<std::string> ApplyCodeIfSection(PatchContext& ctx, int32_t count);
Result<std::string> ApplyAddHyperSection(PatchContext& ctx, int32_t count);

}  // namespace zendri

#endif  // ZENDRI_ENGINE_TRANSFORMS_TRANSFORM_H_
