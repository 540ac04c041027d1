#include "patches/patch_definition.h"

#include <cmath>
#include <limits>
#include <optional>

#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {
namespace {

Status NotANumber(std::string_view path, std::string_view key,
                  std::string_view value) {
  std::string problem(key);
  problem += " in [patch info] is not a number: '";
  problem += value;
  problem += "'";
  return Status::Malformed(path, problem);
}

// Counts beyond the 32-bit range mean "more than can ever be handed out",
// so holding them at the range's ends changes no result.
int32_t ClampToInt32(double value) {
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

// The `;` cut of a character's section name: the part before the last `;`
// of the text built so far.
std::string Cut(std::string_view text) { return CutAtLastSemicolon(text); }

}  // namespace

// Appended piece by piece: GCC 12 at -O3 misreads the chain
// "[" + std::string(name) + ... as an overlapping copy and warns.
std::string SectionTag(std::string_view name) {
  std::string tag = "[";
  tag += name;
  tag += "]";
  return tag;
}

void ReadPatchCounts(const IniFile& patch, PatchDefinition& definition) {
  definition.replace = patch.Number(kPatchInfoSection, kReplaceKey);
  definition.hyper_count = patch.Number(kHyperSection, kCountKey);
  definition.animation_count = patch.Number(kAnimationSection, kCountKey);
  definition.last_animation_count =
      patch.Number(kLastAnimationSection, kCountKey);
  definition.cmd_count = patch.Number(kCmdSection, kCountKey);
  definition.code_if_count = patch.Number(kCodeIfSection, kCountKey);
  definition.add_hyper_count = patch.Number(kAddHyperSection, kCountKey);
}

PatchDefinition ReadPatchDefinition(const IniFile& patch,
                                    std::string_view path) {
  PatchDefinition definition;
  definition.path = std::string(path);
  definition.title = patch.Value(kPatchInfoSection, kTitleKey);
  std::optional<int32_t> type =
      ParseWholeNumber(patch.Value(kPatchInfoSection, kTypeKey));
  if (type && *type >= std::numeric_limits<int16_t>::min() &&
      *type <= std::numeric_limits<int16_t>::max()) {
    definition.type = static_cast<int16_t>(*type);
  }
  ReadPatchCounts(patch, definition);
  return definition;
}

namespace {

// Reads the settings into `settings` and adds every reason to refuse them
// to `problems`, so the refusal and the lint report say the same.
void CheckPatchSettings(const IniFile& patch, std::string_view path,
                        PatchSettings& settings,
                        std::vector<Status>& problems) {
  const std::string type_text = patch.Value(kPatchInfoSection, kTypeKey);
  std::optional<int32_t> type = ParseWholeNumber(type_text);
  if (!type || *type < std::numeric_limits<int16_t>::min() ||
      *type > std::numeric_limits<int16_t>::max()) {
    problems.push_back(NotANumber(path, kTypeKey, type_text));
    return;
  }
  settings.type = static_cast<int16_t>(*type);
  settings.replace = patch.Number(kPatchInfoSection, kReplaceKey);
  // A patch of any other type changes no character, so the numbers below
  // are never used and a file of an older format need not carry them.
  if (settings.type != kPatchableType) return;

  const std::string var_text = patch.Value(kPatchInfoSection, kVarKey);
  std::optional<double> var = ParseDecimal(var_text);
  if (var) {
    settings.var_count = *var > 0 ? ClampToInt32(RoundHalfEven(*var)) : 0;
  } else {
    problems.push_back(NotANumber(path, kVarKey, var_text));
  }

  const std::string ai_text = patch.Value(kPatchInfoSection, kAiCheckKey);
  std::optional<double> ai = ParseDecimal(ai_text);
  if (ai) {
    settings.ai_check = *ai != 0;
  } else {
    problems.push_back(NotANumber(path, kAiCheckKey, ai_text));
  }

  const std::string scan_text = patch.Value(kPatchInfoSection, kStateScanKey);
  std::optional<double> scan = ParseDecimal(scan_text);
  if (scan) {
    settings.statescan = *scan;
  } else if (settings.replace > 0) {
    problems.push_back(NotANumber(path, kStateScanKey, scan_text));
  }
}

}  // namespace

Result<PatchSettings> ReadPatchSettings(const IniFile& patch,
                                        std::string_view path) {
  PatchSettings settings;
  std::vector<Status> problems;
  CheckPatchSettings(patch, path, settings, problems);
  if (!problems.empty()) return problems.front();
  return settings;
}

std::vector<Status> PatchSettingsProblems(const IniFile& patch,
                                          std::string_view path,
                                          PatchSettings* settings) {
  PatchSettings read;
  std::vector<Status> problems;
  CheckPatchSettings(patch, path, read, problems);
  if (settings != nullptr) *settings = read;
  return problems;
}

std::string CharacterSectionName(const IniFile& def) {
  // Patch files name their character sections by exactly these steps, odd
  // as the result looks (each cut works on everything built so far), so
  // they must not be tidied.
  const std::string display_name = def.Value("info", "displayname");
  const std::string author = def.Value("info", "author");
  const std::string palettes = def.Value("info", "pal.defaults");
  std::string name = Cut(display_name) + ":";
  const std::string with_author = Cut(name + author + ":");
  name += with_author + ":";
  const std::string with_palettes = Cut(name + palettes);
  return name + with_palettes;
}

Result<std::vector<CharacterEdit>> ReadCharacterEdits(
    const IniFile& patch, std::string_view section_name,
    std::string_view path) {
  std::vector<CharacterEdit> edits;
  const std::string count_text = patch.Value(section_name, kCountKey);
  if (count_text.empty()) return edits;
  std::optional<int32_t> count = ParseWholeNumber(count_text);
  if (!count) {
    std::string problem = SectionTag(section_name);
    problem += " t is not a number: '";
    problem += count_text;
    problem += "'";
    return Status::Malformed(path, problem);
  }
  for (int32_t i = 1; i <= *count; ++i) {
    const std::string key = std::to_string(i);
    const std::string value = patch.Value(section_name, key);
    const size_t bar = value.rfind('|');
    if (bar == std::string::npos) {
      std::string problem = SectionTag(section_name);
      problem += " entry ";
      problem += key;
      problem += ": ";
      problem += key;
      problem += " has no '|' between find and replacement text: '";
      problem += value;
      problem += "'";
      return Status::Malformed(path, problem);
    }
    edits.push_back({value.substr(0, bar), value.substr(bar + 1)});
  }
  return edits;
}

}  // namespace zendri
