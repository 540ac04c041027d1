#include "characters/character_definition.h"

#include <string>

#include "foundation/values.h"

namespace zendri {

namespace {

constexpr std::string_view kInfo = "info";
constexpr std::string_view kName = "name";
constexpr std::string_view kDisplayName = "displayname";
constexpr std::string_view kFiles = "files";

}  // namespace

bool IsCharacterDefinition(const IniFile& definition) {
  return !definition.Value(kInfo, kName).empty();
}

std::string ReadDisplayName(const IniFile& definition) {
  // The choice between the two keys is made on the raw values, so a
  // displayname that holds only a remark still wins over the name.
  std::string display_name = definition.Value(kInfo, kDisplayName);
  if (!display_name.empty()) return display_name;
  return definition.Value(kInfo, kName);
}

std::string CleanDisplayName(const IniFile& definition) {
  return CleanDefValue(ReadDisplayName(definition));
}

int HighestStateFileNumber(const IniFile& definition) {
  for (int n = kHighestCountedStateFile; n >= 1; --n) {
    if (!definition.Value(kFiles, "st" + std::to_string(n)).empty()) return n;
  }
  return 0;
}

bool IsCharacterDefinition(FileSystem& fs, const std::string& def_path) {
  return IsCharacterDefinition(IniFile::Load(fs, def_path));
}

std::string ReadDisplayName(FileSystem& fs, const std::string& def_path) {
  return ReadDisplayName(IniFile::Load(fs, def_path));
}

int HighestStateFileNumber(FileSystem& fs, const std::string& def_path) {
  return HighestStateFileNumber(IniFile::Load(fs, def_path));
}

std::string FileExtension(std::string_view path) {
  // Windows of 2 to 5 characters at the end of the path; the first window
  // whose first character is a dot gives the rest of it. A path shorter than
  // a window is looked at whole.
  for (size_t window = 2; window <= 5; ++window) {
    std::string_view tail =
        path.size() > window ? path.substr(path.size() - window) : path;
    if (!tail.empty() && tail.front() == '.') {
      return std::string(path.substr(path.size() - (window - 1)));
    }
  }
  return "Unknown";
}

}  // namespace zendri
