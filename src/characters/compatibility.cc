#include "characters/compatibility.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {

namespace {

// Tabs count as blanks at the ends of a field: command files written with
// tabs for indentation would otherwise keep a tab in front of `[Command]`
// and lose the block, which no author would expect.
bool IsFieldBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

std::string_view TrimFieldEnd(std::string_view field) {
  while (!field.empty() && IsFieldBlank(field.back())) field.remove_suffix(1);
  return field;
}

// The remark lines, the pieces of the `command =` lines (which the comma
// split cuts into short button and direction pieces) and the `time =` lines
// go, so that in a well-formed file the field after each [Command] is that
// block's name line.
bool KeepField(std::string_view field) {
  if (field.size() <= 5) return false;
  if (field.front() == ';') return false;
  if (ContainsIgnoreCase(field, "command =")) return false;
  if (ContainsIgnoreCase(field, "time =")) return false;
  return true;
}

// The folder a definition's relative file names start from. A definition
// given without any folder lies in the current one.
std::string DefinitionFolder(std::string_view def_path) {
  size_t last = std::string_view::npos;
  for (size_t i = def_path.size(); i > 0; --i) {
    if (IsPathSeparator(def_path[i - 1])) {
      last = i - 1;
      break;
    }
  }
  if (last == std::string_view::npos) return ".";
  if (last == 0) return std::string(def_path.substr(0, 1));
  return std::string(def_path.substr(0, last));
}

}  // namespace

std::vector<std::string_view> CommandFileFields(std::string_view bytes) {
  const std::string_view text = SkipBom(bytes);
  std::vector<std::string_view> fields;
  size_t pos = 0;
  const size_t size = text.size();
  while (pos < size) {
    while (pos < size && IsFieldBlank(text[pos])) ++pos;
    std::string_view field;
    if (pos < size && text[pos] == '"') {
      size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos) {
        field = text.substr(pos + 1);
        pos = size;
      } else {
        field = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        // Whatever stands between the closing quote and the next comma or
        // line end belongs to no field.
        while (pos < size && !IsDelimiter(text[pos])) ++pos;
      }
    } else {
      size_t end = pos;
      while (end < size && !IsDelimiter(text[end])) ++end;
      field = TrimFieldEnd(text.substr(pos, end - pos));
      pos = end;
    }
    if (KeepField(field)) fields.push_back(field);
    if (pos < size) {
      if (text[pos] == '\r' && pos + 1 < size && text[pos + 1] == '\n') {
        pos += 2;
      } else {
        ++pos;
      }
    }
  }
  return fields;
}

std::vector<std::string> DistinctCommandNames(std::string_view bytes) {
  const std::vector<std::string_view> fields = CommandFileFields(bytes);
  std::vector<std::string> names;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (EqualsIgnoreCase(fields[i], "[Statedef -1]")) break;
    if (!EqualsIgnoreCase(fields[i], "[Command]")) continue;
    std::string name =
        CleanDefValue(i + 1 < fields.size() ? fields[i + 1] : "");
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(std::move(name));
    if (names.size() >= static_cast<size_t>(kCommandNameLimit)) break;
  }
  return names;
}

bool SupportsPatching(std::string_view command_file_bytes) {
  return DistinctCommandNames(command_file_bytes).size() <
         static_cast<size_t>(kCommandNameLimit);
}

Result<bool> CheckCompatibility(FileSystem& fs,
                                const std::string& command_file_path) {
  // A character whose command file is missing, empty or not named at all
  // defines no commands of its own, so a patch has all the room it needs.
  if (command_file_path.empty() || !FileExists(fs, command_file_path)) {
    return true;
  }
  Result<std::string> bytes = fs.ReadFile(command_file_path);
  if (!bytes.ok()) {
    if (bytes.status().IsNotFound()) return true;  // removed meanwhile
    // Answering "supported" for a file that could not be read would be a
    // guess presented as a result.
    return bytes.status();
  }
  return SupportsPatching(*bytes);
}

std::string CommandFileOf(FileSystem& fs, const std::string& def_path,
                          const IniFile& definition) {
  std::string value = CleanDefValue(definition.Value("files", "cmd"));
  if (value.empty()) return "";
  // Characters are made on Windows, where KFM.CMD and kfm.cmd are one file
  // and trailing blanks and dots of a name do not count.
  return ResolveCaseInsensitive(fs, DefinitionFolder(def_path), value);
}

std::string CommandFileOf(FileSystem& fs, const std::string& def_path) {
  return CommandFileOf(fs, def_path, IniFile::Load(fs, def_path));
}

}  // namespace zendri
