#include "characters/compatibility.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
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

// The position of the first comma, CR or LF at or after `pos`; text.size()
// when there is none. Splitting the fields is most of the count's work, so
// the bytes are looked at eight at a time.
size_t FindDelimiter(std::string_view text, size_t pos) {
  const char* data = text.data();
  const size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    constexpr uint64_t kLowBits = ~kHighBits;
    // The high bit of each byte of `word` equal to `byte`, and no other bit:
    // adding 0x7f to a byte's low seven bits never carries into the next.
    auto bytes_equal = [](uint64_t word, unsigned char byte) {
      const uint64_t x = word ^ (kOnes * byte);
      return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
    };
    for (; pos + 8 <= size; pos += 8) {
      uint64_t word;
      std::memcpy(&word, data + pos, sizeof word);
      const uint64_t hits = bytes_equal(word, ',') | bytes_equal(word, '\r') |
                            bytes_equal(word, '\n');
      if (hits != 0) return pos + (std::countr_zero(hits) >> 3);
    }
  }
  while (pos < size && !IsDelimiter(data[pos])) ++pos;
  return pos;
}

std::string_view TrimFieldEnd(std::string_view field) {
  while (!field.empty() && IsFieldBlank(field.back())) field.remove_suffix(1);
  return field;
}

// Whether `field` holds `lower_key` + " =" ignoring case. Each `=` is looked
// at, not each byte: fields hold few of them.
bool HoldsKeyAndEquals(std::string_view field, std::string_view lower_key) {
  const size_t key_end = lower_key.size() + 1;  // the blank's position
  for (size_t eq = field.find('=', key_end); eq != std::string_view::npos;
       eq = field.find('=', eq + 1)) {
    if (field[eq - 1] != ' ') continue;
    const size_t start = eq - key_end;
    bool same = true;
    for (size_t i = 0; i < lower_key.size() && same; ++i) {
      same = ToLowerAscii(field[start + i]) == lower_key[i];
    }
    if (same) return true;
  }
  return false;
}

// The remark lines, the pieces of the `command =` lines (which the comma
// split cuts into short button and direction pieces) and the `time =` lines
// go, so that in a well-formed file the field after each [Command] is that
// block's name line.
bool KeepField(std::string_view field) {
  if (field.size() <= 5) return false;
  if (field.front() == ';') return false;
  if (HoldsKeyAndEquals(field, "command")) return false;
  if (HoldsKeyAndEquals(field, "time")) return false;
  return true;
}

// The kept fields of a command file, one at a time, so that the count can
// stop at [Statedef -1] without splitting the rest of the file (the states
// after it are most of a command file).
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : text_(SkipBom(bytes)) {}

  // The next kept field; false at the end of the text.
  bool Next(std::string_view& kept) {
    while (pos_ < text_.size()) {
      std::string_view field = ReadField();
      if (KeepField(field)) {
        kept = field;
        return true;
      }
    }
    return false;
  }

 private:
  // Reads one field and the delimiter after it.
  std::string_view ReadField() {
    const std::string_view text = text_;
    const size_t size = text.size();
    size_t pos = pos_;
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
        pos = FindDelimiter(text, pos);
      }
    } else {
      const size_t end = FindDelimiter(text, pos);
      field = TrimFieldEnd(text.substr(pos, end - pos));
      pos = end;
    }
    pos = NextLineStart(text, pos);
    pos_ = pos;
    return field;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// CleanDefValue's result with one copy of the bytes: quotes and tabs go,
// the text is cut before its last `;` and trailing blanks are dropped.
// Removing quotes and tabs first or cutting first gives the same text, as
// neither is a `;`.
std::string CleanName(std::string_view field) {
  const size_t semicolon = field.rfind(';');
  if (semicolon != std::string_view::npos) field = field.substr(0, semicolon);
  std::string name(field.size(), '\0');
  size_t size = 0;
  for (char c : field) {
    if (c != '"' && c != '\t') name[size++] = c;
  }
  while (size > 0 && name[size - 1] == ' ') --size;
  name.resize(size);
  return name;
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
  std::vector<std::string_view> fields;
  FieldReader reader(bytes);
  std::string_view field;
  while (reader.Next(field)) fields.push_back(field);
  return fields;
}

std::vector<std::string> DistinctCommandNames(std::string_view bytes) {
  constexpr std::string_view kEnd = "[Statedef -1]";
  constexpr std::string_view kBlock = "[Command]";
  constexpr size_t kLimit = static_cast<size_t>(kCommandNameLimit);
  FieldReader reader(bytes);
  std::vector<std::string> names;
  // The room for every name up front keeps the strings where they are, so
  // the set can point into them.
  names.reserve(kLimit);
  std::unordered_set<std::string_view> seen;
  std::string_view field;
  bool have = reader.Next(field);
  while (have) {
    // The lengths first: most fields have neither.
    if (field.size() == kEnd.size() && EqualsIgnoreCase(field, kEnd)) break;
    if (field.size() != kBlock.size() || !EqualsIgnoreCase(field, kBlock)) {
      have = reader.Next(field);
      continue;
    }
    // The name field is visited in its turn like any other field.
    std::string_view name_field;
    have = reader.Next(name_field);
    std::string name = CleanName(have ? name_field : std::string_view());
    if (!seen.contains(name)) {
      names.push_back(std::move(name));
      seen.insert(names.back());
      if (names.size() >= kLimit) break;
    }
    field = name_field;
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

std::string StatesFileOf(FileSystem& fs, const std::string& def_path,
                         const IniFile& definition) {
  std::string value = CleanStateFileValue(definition.Value("files", "st"));
  if (value.empty()) return "";
  return ResolveCaseInsensitive(fs, DefinitionFolder(def_path), value);
}

std::string ScriptStatesProblem(std::string_view states_path) {
  constexpr std::string_view kScriptExtension = ".zss";
  // Windows opens kfm.zss for "kfm.zss. ", so its text is the script still.
  const std::string name = StripTrailingBlanksAndDots(states_path);
  if (name.size() < kScriptExtension.size() ||
      !EqualsIgnoreCase(name.substr(name.size() - kScriptExtension.size()),
                        kScriptExtension)) {
    return "";
  }
  return std::string(states_path) +
         ": the states file is written in ZSS, an engine's script language; "
         "the tag code is CNS and cannot go into it";
}

Result<CharacterCompatibility> CheckCharacterCompatibility(
    FileSystem& fs, const std::string& def_path, const IniFile& definition) {
  std::string reason =
      ScriptStatesProblem(StatesFileOf(fs, def_path, definition));
  if (!reason.empty()) return CharacterCompatibility{false, std::move(reason)};
  Result<bool> supported =
      CheckCompatibility(fs, CommandFileOf(fs, def_path, definition));
  if (!supported.ok()) return supported.status();
  return CharacterCompatibility{*supported, ""};
}

}  // namespace zendri
