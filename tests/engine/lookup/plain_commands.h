// A command file read the plain way, one line at a time, as the rules of the
// state lookups are written: the reference the lookup tests hold the
// indexed answers to.
#ifndef ZENDRI_TESTS_ENGINE_LOOKUP_PLAIN_COMMANDS_H_
#define ZENDRI_TESTS_ENGINE_LOOKUP_PLAIN_COMMANDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lookup/state_lookup.h"
#include "foundation/text.h"

namespace zendri::testing {

// The lines in the forms the rules speak of, each made once so that the
// real characters can be asked thousands of questions.
struct PlainCommandFile {
  // The file's bytes, which must outlive this ("" for a missing file).
  explicit PlainCommandFile(const std::string& bytes)
      : PlainCommandFile(!bytes.empty(), SplitLines(SkipBom(bytes))) {}
  // The lines of a file that is there.
  explicit PlainCommandFile(std::vector<std::string_view> file_lines)
      : PlainCommandFile(true, std::move(file_lines)) {}

  bool present;
  std::vector<std::string_view> lines;
  // Without blanks, lower-cased; without tabs; both.
  std::vector<std::string> flat, tabless, tabless_flat;

 private:
  PlainCommandFile(bool is_present, std::vector<std::string_view> file_lines)
      : present(is_present), lines(std::move(file_lines)) {
    for (std::string_view line : lines) {
      flat.push_back(ToLowerAscii(RemoveBlanks(line)));
      tabless.push_back(RemoveAll(line, '\t'));
      tabless_flat.push_back(ToLowerAscii(RemoveBlanks(tabless.back())));
    }
  }
};

// IsHyperState read plainly: from the line `value = n` on, the first
// `power >=` decides (above 999), unless a section begins first.
inline bool PlainIsHyperState(const PlainCommandFile& file, int32_t n) {
  const std::string value_line = "value=" + std::to_string(n);
  bool found = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const std::string& line = file.tabless[i];
    const std::string& flat = file.tabless_flat[i];
    if (flat == value_line) found = true;
    if (!found) continue;
    if (Contains(flat, "power>=")) {
      std::optional<int32_t> power = PowerRequirement(line);
      return power && *power > 999;
    }
    if (!line.empty() && line[0] == '[') return false;
  }
  return false;
}

// StateTypeOf read plainly: from the line `value = n` on, the first
// `trigger1 = statetype = ` line gives it, unless a section begins first
// ("x"); "" for a missing file.
inline std::string PlainStateTypeOf(const PlainCommandFile& file, int32_t n) {
  if (!file.present) return "";
  const std::string value_line = "value=" + std::to_string(n);
  bool found = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    std::string_view line = file.lines[i];
    const std::string& flat = file.flat[i];
    if (flat == value_line) found = true;
    if (!found) continue;
    if (!line.empty() && line[0] == '[') return "x";
    if (flat.rfind("trigger1=statetype=", 0) == 0) {
      return flat.substr(flat.rfind('=') + 1);
    }
  }
  return "x";
}

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_ENGINE_LOOKUP_PLAIN_COMMANDS_H_
