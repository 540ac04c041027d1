// Checks a patch definition file the way a run checks it before touching
// any character, and goes further: it also finds entries that would keep
// every character from being patched, so a patch maker learns of them
// before a run does.
#ifndef ZENDRI_PATCHES_PATCH_LINT_H_
#define ZENDRI_PATCHES_PATCH_LINT_H_

#include <string>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

struct LintReport {
  // Each a line "<path>: <problem>". A run refuses the patch, or no
  // character without edits of its own can be patched with it.
  std::vector<std::string> problems;
  // Each a line "<path>: <text>": something that fails only for some
  // characters, or that a run does not use.
  std::vector<std::string> warnings;

  bool ok() const { return problems.empty(); }
};

// Lints the patch file at `path`. Problems: the file cannot be read; it has
// no title; `type` is not a number; for type 4, every code block marker
// that is missing or out of order, `var` or `aicheck` not a number,
// `statescan` not a number while `replace` is above 0, more placeholders
// than numbers can be handed out, an entry of a numbered section whose
// value is needed for every character and is missing or not a number, and
// a character section whose `t` is not a number or which has an edit
// without `|`. Warnings: a type other than 4, and values that only some
// characters need. Reads only this file.
LintReport LintPatch(FileSystem& fs, const std::string& path);

}  // namespace zendri

#endif  // ZENDRI_PATCHES_PATCH_LINT_H_
