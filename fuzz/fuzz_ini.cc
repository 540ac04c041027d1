// The INI reader and writer on any bytes: every lookup of a section or key
// named in the input, then one setting written and read back. Input: the
// file, then the section, key and value to write, cut at kPartSeparator.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ini.h"
#include "foundation/text.h"
#include "fuzz_support.h"

namespace {

using zendri::IniFile;

using zendri::fuzz::TrimIniBlanks;

// What a lookup must give back for a value written as `value`: blanks
// trimmed, one enclosing pair of quotes gone, at most 749 bytes.
std::string ExpectedValue(std::string_view value) {
  value = TrimIniBlanks(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, zendri::kMaxIniValueLength));
}

bool SameName(std::string_view a, std::string_view b) {
  return zendri::EqualsIgnoreCase(TrimIniBlanks(a), TrimIniBlanks(b));
}

// The section names and key names that stand in `text`, a few of each.
void NamesIn(std::string_view text, std::vector<std::string>& sections,
             std::vector<std::string>& keys) {
  sections.emplace_back();
  zendri::ForEachLine(text, [&](std::string_view line) {
    line = TrimIniBlanks(line);
    const size_t close = line.rfind(']');
    if (!line.empty() && line.front() == '[' && close != std::string::npos) {
      if (sections.size() < 12) {
        sections.emplace_back(line.substr(1, close - 1));
      }
    } else if (keys.size() < 24) {
      keys.emplace_back(line.substr(0, line.find('=')));
    }
    return sections.size() < 12 || keys.size() < 24;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      zendri::fuzz::SplitInput(data, size, 4);
  const IniFile ini{std::string(parts[0])};

  std::vector<std::string> sections;
  std::vector<std::string> keys;
  NamesIn(parts[0], sections, keys);
  for (const std::string& section : sections) {
    (void)ini.HasSection(section);
    for (const std::string& key : keys) {
      const std::string value = ini.Value(section, key);
      ZENDRI_FUZZ_CHECK(value.size() <= zendri::kMaxIniValueLength, value);
      ZENDRI_FUZZ_CHECK(value.find('\0') == std::string::npos, value);
      ZENDRI_FUZZ_CHECK(ini.Number(section, key) ==
                            zendri::ParseWholeNumber(value).value_or(0),
                        value);
    }
  }

  // The setting to write: the given parts, or else names from the file, so
  // that changing an existing line is tried as often as adding one.
  const std::string section(parts[1].empty() && sections.size() > 1
                                ? std::string_view(sections[1])
                                : parts[1]);
  const std::string key(
      parts[2].empty() && !keys.empty() ? std::string_view(keys[0]) : parts[2]);
  const std::string value(parts[3]);
  const bool storable = zendri::IsStorableIniSetting(section, key, value);
  const std::optional<std::string> written = ini.WithValue(section, key, value);
  if (!storable) {
    ZENDRI_FUZZ_CHECK(!written.has_value(), "an unstorable setting changed");
    return 0;
  }
  if (!written.has_value()) {
    // Nothing to write: the key must already read as the value.
    ZENDRI_FUZZ_CHECK(ini.Value(section, key) == ExpectedValue(value),
                      "unchanged file reads " + ini.Value(section, key));
    return 0;
  }

  const IniFile again{*written};
  ZENDRI_FUZZ_CHECK(again.Value(section, key) == ExpectedValue(value),
                    "written '" + ExpectedValue(value) + "', read back '" +
                        again.Value(section, key) + "'");
  ZENDRI_FUZZ_CHECK(again.HasSection(section), section);
  ZENDRI_FUZZ_CHECK(!again.WithValue(section, key, value).has_value(),
                    "writing the same setting twice changes the file twice");
  // Every other setting reads as before.
  for (const std::string& other_section : sections) {
    for (const std::string& other_key : keys) {
      if (SameName(other_section, section) && SameName(other_key, key)) {
        continue;
      }
      ZENDRI_FUZZ_CHECK(again.Value(other_section, other_key) ==
                            ini.Value(other_section, other_key),
                        "[" + other_section + "] " + other_key +
                            " changed from '" +
                            ini.Value(other_section, other_key) + "' to '" +
                            again.Value(other_section, other_key) + "'");
    }
  }
  return 0;
}
