// The words of the patch format and the limits its numbers must fit: the
// sections and settings of a patch definition file, the keys of the entries
// of its numbered sections, the markers its code carries, and the numbers a
// run hands out. The patch reader, the lint and the engine's transforms take
// them from here, so a change reaches all of them.
#ifndef ZENDRI_PATCHES_PATCH_FORMAT_H_
#define ZENDRI_PATCHES_PATCH_FORMAT_H_

#include <cstdint>
#include <string_view>

namespace zendri {

// Sections and keys of a patch definition file (matched without regard to
// case by the INI reader).
inline constexpr std::string_view kPatchInfoSection = "patch info";
inline constexpr std::string_view kTitleKey = "title";
inline constexpr std::string_view kTypeKey = "type";
inline constexpr std::string_view kReplaceKey = "replace";
inline constexpr std::string_view kStateScanKey = "statescan";
inline constexpr std::string_view kVarKey = "var";
inline constexpr std::string_view kAiCheckKey = "aicheck";
inline constexpr std::string_view kHyperSection = "hyper";
inline constexpr std::string_view kAnimationSection = "animation";
inline constexpr std::string_view kLastAnimationSection = "lastanimation";
inline constexpr std::string_view kCmdSection = "cmd";
inline constexpr std::string_view kCodeIfSection = "code if";
inline constexpr std::string_view kAddHyperSection = "addhyper";
// The entry count of a numbered section and of a character section.
inline constexpr std::string_view kCountKey = "t";

// The only patch type whose runs change characters.
inline constexpr int16_t kPatchableType = 4;

// The keys of entry n of a numbered section are n followed by one of these
// words ("3default"); the code-if markers stand in the code around the
// entry's number as n + kCodeIfStartWord and kCodeIfEndWord + n ("3slart",
// "slend3"). Arrays, so that `entry + kDefaultWord` forms a key.
inline constexpr char kNumWord[] = "num";
inline constexpr char kNumEndWord[] = "numend";
inline constexpr char kDefaultWord[] = "default";
inline constexpr char kMoveWord[] = "move";
inline constexpr char kFallbackWord[] = "fallback";
inline constexpr char kButtonWord[] = "button";
inline constexpr char kTypeWord[] = "type";
inline constexpr char kCodeIfStartWord[] = "slart";
inline constexpr char kCodeIfEndWord[] = "slend";

// The delete block of the tag system code: a run cuts the piece from the
// last start marker to the last end marker.
inline constexpr std::string_view kDeleteStart = "(/start delete)";
inline constexpr std::string_view kDeleteEnd = "(/end delete)";

// MUGEN has the integer variables 0 to 99.
inline constexpr int32_t kVariableCount = 100;
// The search for free state numbers never goes above this.
inline constexpr int32_t kHighestStateNumber = 4999;
// Where the search starts when the patch's `statescan` is 0 or less.
inline constexpr int32_t kDefaultStateScanStart = 4500;

}  // namespace zendri

#endif  // ZENDRI_PATCHES_PATCH_FORMAT_H_
