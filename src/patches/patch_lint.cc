#include "patches/patch_lint.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "foundation/ini.h"
#include "foundation/status.h"
#include "foundation/text.h"
#include "patches/code_blocks.h"
#include "patches/patch_definition.h"
#include "patches/patch_format.h"

namespace zendri {
namespace {

// Sections with more entries than this are only checked this far; real
// patches have a few dozen.
constexpr int32_t kMaxCheckedEntries = 10000;

// Stands in for the number a transform puts in place of a placeholder: it
// holds neither a digit nor `!`, so it neither forms a placeholder nor
// passes for a number the patch wrote itself.
constexpr std::string_view kFilledIn = "\x01";

enum class NumberKind { kWhole, kWhole16, kDecimal };

bool IsNumber(std::string_view value, NumberKind kind) {
  switch (kind) {
    case NumberKind::kWhole:
      return ParseWholeNumber(value).has_value();
    case NumberKind::kWhole16: {
      std::optional<int32_t> number = ParseWholeNumber(value);
      return number && *number >= std::numeric_limits<int16_t>::min() &&
             *number <= std::numeric_limits<int16_t>::max();
    }
    case NumberKind::kDecimal:
      return ParseDecimal(value).has_value();
  }
  return false;
}

// The names of the sections a lookup can reach that may belong to a
// character: every character section name holds a `:`, which none of the
// patch's own sections does. Headers the INI reader sees inside the code
// blocks are among them only if they hold a `:` too.
std::vector<std::string> CharacterSectionNames(std::string_view bytes) {
  std::vector<std::string> names;
  ForEachLine(SkipBom(bytes), [&](std::string_view line) {
    line = TrimIniBlanks(line);
    const size_t close = line.rfind(']');
    if (line.empty() || line.front() != '[' || close == std::string::npos) {
      return true;
    }
    std::string name(TrimIniBlanks(line.substr(1, close - 1)));
    if (name.find(':') == std::string::npos) return true;
    for (const std::string& known : names) {
      // A later section of the same name is never read.
      if (EqualsIgnoreCase(known, name)) return true;
    }
    names.push_back(std::move(name));
    return true;
  });
  return names;
}

class Linter {
 public:
  Linter(const IniFile& patch, const std::string& path, LintReport& report)
      : patch_(patch), path_(path), report_(report) {}

  void Problem(std::string_view text) { Add(report_.problems, text); }
  void Warning(std::string_view text) { Add(report_.warnings, text); }

  // Checks entry `n` of `section` for a value `n` + `word` of `kind`. When
  // `every_character` is true, every character needs the value, so a bad
  // one is a problem; otherwise only some characters need it.
  void Need(std::string_view section, int32_t n, std::string_view word,
            NumberKind kind, bool every_character) {
    const std::string key = std::to_string(n) + std::string(word);
    const std::string value = patch_.Value(section, key);
    if (IsNumber(value, kind)) return;
    std::string text = EntryName(section, n) + key;
    if (value.empty()) {
      text += " is missing";
    } else {
      text += kind == NumberKind::kWhole16
                  ? " is not a whole number from -32768 to 32767: '"
                  : " is not a number: '";
      text += value;
      text += "'";
    }
    if (every_character) {
      Problem(text + " (every character needs it)");
    } else {
      Warning(text + " (a character that needs it is not patched)");
    }
  }

  // The number of entries a run goes through in `section`.
  int32_t EntryCount(std::string_view section) {
    const std::string value = patch_.Value(section, kCountKey);
    if (!value.empty() && !ParseWholeNumber(value)) {
      std::string text = SectionTag(section);
      text += " t is not a number: '";
      text += value;
      text += "'; the section is not used";
      Warning(text);
    }
    const int32_t count = patch_.Number(section, kCountKey);
    if (count > kMaxCheckedEntries) {
      std::string text = SectionTag(section);
      text += " t is ";
      text += std::to_string(count);
      text += "; only its first ";
      text += std::to_string(kMaxCheckedEntries);
      text += " entries were checked";
      Warning(text);
      return kMaxCheckedEntries;
    }
    return count;
  }

  std::string Token(std::string_view section, int32_t n) {
    std::string token = "!";
    token += patch_.Value(section, std::to_string(n));
    token += "!";
    return token;
  }

  std::string Value(std::string_view section, int32_t n,
                    std::string_view word) {
    return patch_.Value(section, std::to_string(n) + std::string(word));
  }

  static std::string EntryName(std::string_view section, int32_t n) {
    std::string name = SectionTag(section);
    name += " entry ";
    name += std::to_string(n);
    name += ": ";
    return name;
  }

 private:
  void Add(std::vector<std::string>& lines, std::string_view text) {
    lines.push_back(path_ + ": " + std::string(text));
  }

  const IniFile& patch_;
  const std::string& path_;
  LintReport& report_;
};

// A rounded number as the patch author would write it; one too large for a
// 64-bit integer (a patch may say 1e107) in the short scientific form.
std::string WholeNumberText(double rounded) {
  if (std::fabs(rounded) < 1e15) {
    return std::to_string(static_cast<int64_t>(rounded));
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%.15g", rounded);
  return text;
}

void CheckPlaceholderCapacity(Linter& lint, const PatchSettings& settings) {
  if (settings.var_count > kVariableCount) {
    lint.Problem("var is " + std::to_string(settings.var_count) +
                 ", but a character has only " +
                 std::to_string(kVariableCount) + " variable numbers");
  }
  if (settings.replace > 0) {
    const double start = settings.statescan > 0
                             ? RoundHalfEven(settings.statescan)
                             : kDefaultStateScanStart;
    // Even a character that defines no state above `start` gives the last
    // placeholder start + replace.
    const double highest = start + settings.replace;
    if (highest > kHighestStateNumber) {
      lint.Problem(
          "replace " + std::to_string(settings.replace) + " from statescan " +
          WholeNumberText(start) + " needs state numbers above " +
          std::to_string(kHighestStateNumber) + ", which are never handed out");
    }
  }
}

// Hyper: the proposed number is read for every entry in use; the default
// only when the number does not fit the character.
void CheckHyperSection(Linter& lint, std::string& code) {
  for (int32_t n = 1, count = lint.EntryCount(kHyperSection); n <= count; ++n) {
    const std::string token = lint.Token(kHyperSection, n);
    if (!Contains(code, token)) continue;
    lint.Need(kHyperSection, n, kNumWord, NumberKind::kWhole, true);
    lint.Need(kHyperSection, n, kDefaultWord, NumberKind::kWhole, false);
    ReplaceAllInPlace(code, token, kFilledIn);
  }
}

// Animations: the default serves only when the search or a check fails,
// which depends on the character's files.
void CheckAnimationSection(Linter& lint, std::string_view section,
                           std::string& code) {
  for (int32_t n = 1, count = lint.EntryCount(section); n <= count; ++n) {
    const std::string token = lint.Token(section, n);
    if (!Contains(code, token)) continue;
    lint.Need(section, n, kDefaultWord, NumberKind::kWhole, false);
    ReplaceAllInPlace(code, token, kFilledIn);
  }
}

// Commands: an entry with neither button nor type matches the first block
// header with the value 0 (or finds nothing), so it always falls back to
// its default.
void CheckCmdSection(Linter& lint, std::string& code) {
  for (int32_t n = 1, count = lint.EntryCount(kCmdSection); n <= count; ++n) {
    const std::string token = lint.Token(kCmdSection, n);
    if (!Contains(code, token)) continue;
    std::string button = lint.Value(kCmdSection, n, kButtonWord);
    button.resize(2, ' ');
    std::string type = lint.Value(kCmdSection, n, kTypeWord);
    type.resize(1, ' ');
    const bool always_default = RemoveBlanks(button).empty() && type == " ";
    lint.Need(kCmdSection, n, kDefaultWord, NumberKind::kWhole, always_default);
    ReplaceAllInPlace(code, token, kFilledIn);
  }
}

// Code if: each entry's number stands between its markers in the code. The
// edits of one entry depend on whether the character can use its number,
// so only the first entry sees the code as every character has it; what
// later entries find is reported as a warning. Returns the section's entry
// count.
int32_t CheckCodeIfSection(Linter& lint, const std::string& code) {
  const int32_t code_if_count = lint.EntryCount(kCodeIfSection);
  for (int32_t n = 1; n <= code_if_count; ++n) {
    const bool certain = n == 1;
    const std::string name = Linter::EntryName(kCodeIfSection, n);
    const std::string start_marker = std::to_string(n) + kCodeIfStartWord;
    const std::string end_marker = kCodeIfEndWord + std::to_string(n);
    const size_t start = code.rfind(start_marker);
    const size_t end = code.rfind(end_marker);
    if (start == std::string::npos || end == std::string::npos) {
      // A run leaves an entry without both markers alone (one marker alone
      // may be part of another entry's: slend1 inside slend12).
      lint.Warning(name + "marker " +
                   (start == std::string::npos ? start_marker : end_marker) +
                   " is not in the tag system code, so the entry is not used");
      continue;
    }
    const size_t begin = start + start_marker.size();
    if (end < begin) {
      const std::string text = name + "the last " + end_marker +
                               " stands before the last " + start_marker;
      certain ? lint.Problem(text +
                             " (every character needs the number "
                             "between them)")
              : lint.Warning(text);
      continue;
    }
    const std::string marked = code.substr(begin, end - begin);
    if (Contains(marked, kFilledIn)) {
      // A placeholder's number: only the character decides it.
      lint.Need(kCodeIfSection, n, kDefaultWord, NumberKind::kWhole, false);
      continue;
    }
    const std::optional<int32_t> number = ParseWholeNumber(marked);
    if (!number) {
      const std::string text = name + "the text between " + start_marker +
                               " and " + end_marker + " is not a number: '" +
                               marked + "'";
      certain ? lint.Problem(text + " (every character needs it)")
              : lint.Warning(text);
      continue;
    }
    // A marked 0 always falls back to the default.
    lint.Need(kCodeIfSection, n, kDefaultWord, NumberKind::kWhole,
              certain && *number == 0);
  }
  if (code_if_count > 0) {
    const size_t start = code.rfind(kDeleteStart);
    if (start != std::string::npos) {
      const size_t end = code.rfind(kDeleteEnd);
      if (end == std::string::npos || end < start) {
        lint.Warning("[code if]: the tag system code has " +
                     std::string(kDeleteStart) + " without a later " +
                     std::string(kDeleteEnd));
      }
    }
  }
  return code_if_count;
}

// Add-hyper: the range, the wanted hyper and any fallback flag are read for
// every entry in use; the default of hype1 only when no hyper is found. The
// code-if edits (which run before) may remove a placeholder for some
// characters, so after them (`after_edits`) nothing is certain.
void CheckAddHyperSection(Linter& lint, bool after_edits, std::string& code) {
  for (int32_t n = 1, count = lint.EntryCount(kAddHyperSection); n <= count;
       ++n) {
    const std::string token = lint.Token(kAddHyperSection, n);
    if (!Contains(code, token)) continue;
    const bool certain = !after_edits;
    lint.Need(kAddHyperSection, n, kNumWord, NumberKind::kWhole, certain);
    lint.Need(kAddHyperSection, n, kNumEndWord, NumberKind::kWhole, certain);
    lint.Need(kAddHyperSection, n, kMoveWord, NumberKind::kWhole16, certain);
    // Leaving the fallback out means not wanting it.
    if (!lint.Value(kAddHyperSection, n, kFallbackWord).empty()) {
      lint.Need(kAddHyperSection, n, kFallbackWord, NumberKind::kDecimal,
                certain);
    }
    if (EqualsIgnoreCase(token, "!hype1!")) {
      lint.Need(kAddHyperSection, n, kDefaultWord, NumberKind::kWhole, false);
    }
    ReplaceAllInPlace(code, token, kFilledIn);
  }
}

// Walks the transform sections in the order a run applies them, on the
// tag system code as every character without edits of its own starts it.
// An entry whose placeholder is not in the code at its turn is skipped by
// the run, so it needs nothing. What an earlier entry fills in is marked
// with kFilledIn, since its number depends on the character.
void CheckTransformSections(Linter& lint, const PatchSettings& settings,
                            std::string code) {
  for (int32_t i = 1; i <= std::min(settings.var_count, kVariableCount); ++i) {
    ReplaceAllInPlace(code, "!var" + std::to_string(i) + "!", kFilledIn);
  }
  CheckHyperSection(lint, code);
  for (std::string_view section : {kAnimationSection, kLastAnimationSection}) {
    CheckAnimationSection(lint, section, code);
  }
  CheckCmdSection(lint, code);
  const int32_t code_if_count = CheckCodeIfSection(lint, code);
  CheckAddHyperSection(lint, /*after_edits=*/code_if_count > 0, code);
}

std::string WithoutPathPrefix(const std::string& message,
                              const std::string& path) {
  const std::string prefix = path + ": ";
  if (message.compare(0, prefix.size(), prefix) == 0) {
    return message.substr(prefix.size());
  }
  return message;
}

void CheckCharacterSections(Linter& lint, const IniFile& patch,
                            std::string_view bytes, const std::string& path) {
  for (const std::string& name : CharacterSectionNames(bytes)) {
    Result<std::vector<CharacterEdit>> edits =
        ReadCharacterEdits(patch, name, path);
    if (!edits.ok()) {
      lint.Problem(WithoutPathPrefix(edits.status().message(), path) +
                   " (that character is not patched)");
    }
  }
}

}  // namespace

LintReport LintPatch(FileSystem& fs, const std::string& path) {
  LintReport report;
  Result<std::string> bytes = fs.ReadFile(path);
  if (!bytes.ok()) {
    report.problems.push_back(
        path + ": cannot be read: " +
        WithoutPathPrefix(bytes.status().message(), path));
    return report;
  }
  const IniFile patch(*bytes);
  Linter lint(patch, path, report);

  if (patch.Value(kPatchInfoSection, kTitleKey).empty()) {
    lint.Problem("[patch info] has no title, so the patch is never offered");
  }
  PatchSettings settings;
  const std::vector<Status> setting_problems =
      PatchSettingsProblems(patch, path, &settings);
  for (const Status& problem : setting_problems) {
    lint.Problem(WithoutPathPrefix(problem.message(), path));
  }
  // Without a type there is no telling what else a run would use.
  if (!IsNumber(patch.Value(kPatchInfoSection, kTypeKey),
                NumberKind::kWhole16)) {
    return report;
  }
  if (settings.type != kPatchableType) {
    lint.Warning("type is " + std::to_string(settings.type) +
                 ": a run with this patch changes no character");
    return report;
  }

  const std::vector<std::string> block_problems = CodeBlockProblems(*bytes);
  for (const std::string& problem : block_problems) lint.Problem(problem);
  CheckPlaceholderCapacity(lint, settings);
  if (block_problems.empty()) {
    Result<PatchCodeBlocks> blocks = CutCodeBlocks(*bytes, path);
    if (blocks.ok()) CheckTransformSections(lint, settings, blocks->cns);
  }
  CheckCharacterSections(lint, patch, *bytes, path);
  return report;
}

}  // namespace zendri
