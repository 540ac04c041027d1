// The character definition reader on any bytes, and the tag definition made
// from it. Input: the definition, then the file name it goes by, cut at
// kPartSeparator.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/character_definition.h"
#include "characters/tag_names.h"
#include "engine/tag_definition.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "fuzz_support.h"
#include "patches/patch_definition.h"

namespace {

using zendri::IniFile;

// Checks the definition readers against the raw INI values, then builds a tag definition and
// parses it again to compare it with the source key by key. The steps feed each other: cleaned
// file values give the copy names, and these, with the system key, go into the tag text. A step
// that refuses ends the run quietly, so the later checks see only definitions that could be
// converted. The folder here serves as a path prefix.
constexpr std::string_view kFolder = "/chars/someone";

// A copy name must stay directly inside the tag folder.
void CheckCopyName(const std::string& name) {
  // The empty test has to come first, since back() on an empty string is undefined.
  ZENDRI_FUZZ_CHECK(!name.empty(), "empty copy name");
  ZENDRI_FUZZ_CHECK(name != "." && name != "..", name);
  // Both slashes count as separators, so `a\b` is refused as well as `a/b`.
  ZENDRI_FUZZ_CHECK(name.find_first_of("/\\") == std::string::npos, name);
  // Windows drops trailing dots and blanks from file names, so `x.cns.` could land on `x.cns`
  // there.
  ZENDRI_FUZZ_CHECK(name.back() != ' ' && name.back() != '.', name);
}

// The names between `[` and the last `]` of each line, a few of them,
// and "files".
std::vector<std::string> SectionsOf(std::string_view text) {
  // The two seeds are tried even when the text has no header. They count towards the limit of ten,
  // which leaves room for eight names from the text.
  std::vector<std::string> sections = {"files", ""};
  zendri::ForEachLine(text, [&](std::string_view line) {
    const size_t open = line.find('[');
    const size_t close = line.rfind(']');
    if (open != std::string_view::npos && close != std::string_view::npos &&
        open < close) {
      sections.emplace_back(line.substr(open + 1, close - open - 1));
    }
    return sections.size() < 10;
  });
  return sections;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both parts are indexed below without a size test, so the split has to yield two parts for any
  // input, even an empty one.
  const std::vector<std::string_view> parts =
      zendri::fuzz::SplitInput(data, size, 2);
  const std::string def_text(parts[0]);
  const IniFile def(def_text);

  ZENDRI_FUZZ_CHECK(
      zendri::IsCharacterDefinition(def) == !def.Value("info", "name").empty(),
      "definition test");
  const std::string display_name = zendri::ReadDisplayName(def);
  // Read as an implication: a display name that is not empty must come from a non-empty `name` or
  // `displayname` in the info section.
  ZENDRI_FUZZ_CHECK(zendri::IsCharacterDefinition(def) ||
                        display_name.empty() ||
                        !def.Value("info", "displayname").empty(),
                    display_name);
  const std::string shown = zendri::CleanDisplayName(def);
  // Cleaning may drop characters but never lengthen the name.
  ZENDRI_FUZZ_CHECK(shown.size() <= display_name.size(), shown);
  ZENDRI_FUZZ_CHECK(shown.empty() || shown.back() != ' ', shown);
  const int highest = zendri::HighestStateFileNumber(def);
  ZENDRI_FUZZ_CHECK(highest >= 0 && highest <= 13, std::to_string(highest));
  // A result of 7 needs a non-empty st7 in the files section. A result of 0 claims no such key, so
  // nothing is looked up.
  if (highest > 0) {
    ZENDRI_FUZZ_CHECK(
        !def.Value("files", "st" + std::to_string(highest)).empty(),
        std::to_string(highest));
  }
  (void)zendri::CharacterSectionName(def);

  const std::string def_name =
      parts[1].empty() ? std::string("someone.def") : std::string(parts[1]);
  const std::string extension = zendri::FileExtension(def_name);
  // `Unknown` has seven characters, so it needs its own exemption from the limit of four.
  ZENDRI_FUZZ_CHECK(extension == "Unknown" || extension.size() <= 4, extension);

  // The tag definition of this definition: the copies' names must stay in
  // the tag folder, and the definition must read the tag folder's files
  // and every other value as before.
  if (def_name.find('/') != std::string::npos) return 0;
  const std::string def_path = std::string(kFolder) + "/" + def_name;
  const zendri::TagFiles names = zendri::TagFileNames(kFolder, def_path);
  // The values are cleaned before copy names are made from them, and the cleaned states value is
  // used again below to compare with `cns`.
  const std::string command_value =
      zendri::CleanCommandFileValue(def.Value("files", "cmd"));
  const std::string states_value =
      zendri::CleanStateFileValue(def.Value("files", "st"));
  (void)zendri::CleanFileNameValue(def.Value("files", "st"));
  const zendri::Result<std::string> command_name =
      zendri::TagCopyName(def_path, "cmd", command_value);
  const zendri::Result<std::string> states_name =
      zendri::TagCopyName(def_path, "st", states_value);
  if (!command_name.ok() || !states_name.ok()) return 0;
  CheckCopyName(*command_name);
  CheckCopyName(*states_name);
  // True when both keys name one file, letter case aside, as with `Kfm.cns` and `kfm.CNS`. The
  // tag's `cns` must then follow `st` to the states copy; otherwise it keeps its old value.
  const bool cns_is_states = zendri::EqualsIgnoreCase(
      zendri::CleanStateFileValue(def.Value("files", "cns")), states_value);
  const std::optional<std::string> system_key = zendri::TagSystemKey(def);
  if (!system_key) return 0;
  const zendri::Result<std::string> tag_text = zendri::MakeTagDefinition(
      def_path, def_text, names.tag_folder_name, *command_name, *states_name,
      cns_is_states, *system_key);
  if (!tag_text.ok()) return 0;
  const IniFile tag(*tag_text);
  // The expected values are relative, the tag folder's name and then the file, not full paths
  // under kFolder.
  const std::string folder = names.tag_folder_name + "/";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"cmd", folder + *command_name},
      {"st", folder + *states_name},
      {*system_key, folder + "tag_system.cns"},
      {"cns",
       cns_is_states ? folder + *states_name : def.Value("files", "cns")}};
  for (const auto& [key, value] : expected) {
    ZENDRI_FUZZ_CHECK(
        tag.Value("files", key) == value,
        key + " reads '" + tag.Value("files", key) + "', not '" + value + "'");
  }
  // Every other value reads as before.
  for (const std::string& section : SectionsOf(def_text)) {
    // Words from anywhere in the text are tried as keys in each section, whether or not they
    // belong there. A key missing from both definitions reads alike in both, so a setting wrongly
    // added is caught as well as one lost.
    for (const std::string& word : zendri::fuzz::SomeWordsOf(def_text, 40)) {
      const std::string_view key = zendri::fuzz::TrimIniBlanks(word);
      // The keys rewritten on purpose are left out, but in the files section alone: a `cmd` under
      // another section must not change. Blanks and letter case are ignored here so that ` CMD` is
      // recognised as the same key.
      if (zendri::EqualsIgnoreCase(zendri::fuzz::TrimIniBlanks(section),
                                   "files") &&
          (zendri::EqualsIgnoreCase(key, "cmd") ||
           zendri::EqualsIgnoreCase(key, "st") ||
           zendri::EqualsIgnoreCase(key, *system_key) ||
           zendri::EqualsIgnoreCase(key, "cns"))) {
        continue;
      }
      // The lookups take the section and word untrimmed, so the reader's own handling of blanks is
      // exercised too.
      ZENDRI_FUZZ_CHECK(tag.Value(section, word) == def.Value(section, word),
                        "[" + section + "] " + word + " changed");
    }
  }
  return 0;
}
