// Cleaning the values read from a character's definition file. The INI
// reader hands values back with inline remarks and inner quotes intact; each
// caller cleans them the way the game engine and the patch format expect.
#ifndef ZENDRI_FOUNDATION_VALUES_H_
#define ZENDRI_FOUNDATION_VALUES_H_

#include <string>
#include <string_view>

namespace zendri {

// Removes trailing blanks (byte 32 only; tabs stay).
std::string TrimTrailingSpaces(std::string_view text);
// The part before the last `;`, or the whole text when it has none.
std::string CutAtLastSemicolon(std::string_view text);

// Display names and other definition values: quotes and tabs removed, cut
// before the last `;`, trailing blanks trimmed. `"kfm.cmd"\t ;x` gives
// kfm.cmd.
std::string CleanDefValue(std::string_view value);
// The variable keeps everything but its quotes and tabs (the remark stays),
// as callers that clean in place expect; returns the cleaned value.
std::string CleanDefValueInPlace(std::string& value);

// File names for the number scans: cut before the last `;`, then cut to end
// three characters after the last `.` (a shorter tail stays whole).
// `common1.cns ;x` gives common1.cns, kfm.cnsx gives kfm.cns.
std::string CleanFileNameValue(std::string_view value);

// The `st`, `cns` and `anim` values of the patcher and un-patcher: cut before
// the last `;`, quotes removed, tabs removed, trailing blanks trimmed.
std::string CleanStateFileValue(std::string_view value);
// The `cmd` value of the patcher: cut before the last `;`, tabs removed,
// trailing blanks trimmed, and only then quotes removed.
std::string CleanCommandFileValue(std::string_view value);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_VALUES_H_
