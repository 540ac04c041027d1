#include "foundation/ini.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/folder_lock.h"
#include "foundation/text.h"
#include "foundation/user_files.h"

namespace zendri {

std::string_view TrimIniBlanks(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsIniBlank(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && IsIniBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

namespace {

std::string_view TrimLeadingIniBlanks(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsIniBlank(text[begin])) ++begin;
  return text.substr(begin);
}

unsigned char FoldedByte(char c) {
  return static_cast<unsigned char>(ToLowerAscii(c));
}

// Orders names as the lookup compares them: byte by byte with A-Z folded.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = FoldedByte(a[i]);
    const unsigned char y = FoldedByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// What a lookup hands back for a value as it stands in the file (already
// trimmed): one enclosing quote pair goes, a NUL ends it, and at most
// kMaxIniValueLength bytes remain.
std::string_view ReadableValue(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  const size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  if (value.size() > kMaxIniValueLength) {
    value = value.substr(0, kMaxIniValueLength);
  }
  return value;
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) !=
         std::string_view::npos;
}

// Why a setting cannot be stored so that a lookup finds it again; "" when
// it can.
std::string_view UnstorableReason(std::string_view section,
                                  std::string_view key,
                                  std::string_view value) {
  if (HasLineBreakOrNul(value)) return "the value holds a line break or NUL";
  if (HasLineBreakOrNul(section)) {
    return "the section name holds a line break or NUL";
  }
  if (HasLineBreakOrNul(key)) return "the key holds a line break or NUL";
  const std::string_view name = TrimIniBlanks(key);
  if (name.empty()) return "the key is empty";
  if (name.find('=') != std::string_view::npos) return "the key holds '='";
  if (name.front() == '[' || name.front() == ';') {
    return "the key would read as a header or a remark";
  }
  // At the very start of a file those bytes read as a byte order mark and
  // are passed over, so the key would no longer be found.
  if (name.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    return "the key starts with a byte order mark";
  }
  return {};
}

}  // namespace

bool IsStorableIniSetting(std::string_view section, std::string_view key,
                          std::string_view value) {
  return UnstorableReason(section, key, value).empty();
}

IniFile::IniFile() { Parse(std::nullopt); }

IniFile::IniFile(std::string bytes) : bytes_(std::move(bytes)) {
  Parse(std::nullopt);
}

IniFile::IniFile(std::string bytes,
                 std::optional<std::string_view> last_section)
    : bytes_(std::move(bytes)) {
  Parse(last_section);
}

IniFile IniFile::Load(FileSystem& fs, const std::string& path) {
  Result<std::string> bytes = fs.ReadFile(path);
  if (!bytes.ok()) return IniFile();
  return IniFile(std::move(bytes).value());
}

IniFile IniFile::LoadThroughSection(FileSystem& fs, const std::string& path,
                                    std::string_view section) {
  Result<std::string> bytes = fs.ReadFile(path);
  if (!bytes.ok()) return IniFile();
  return IniFile(std::move(bytes).value(), section);
}

IniFile IniFile::ThroughSection(std::string bytes, std::string_view section) {
  return IniFile(std::move(bytes), section);
}

namespace {

// Finds line ends with one memchr per line-end byte: each remembers where
// its byte next occurs, so no byte of the text is searched twice for it.
class LineEndFinder {
 public:
  LineEndFinder(std::string_view text, size_t from)
      : text_(text), cr_(Next('\r', from)), lf_(Next('\n', from)) {}

  // The position of the first CR or LF at or after `pos` (the text's size
  // when there is none). Requires: `pos` does not decrease between calls.
  size_t From(size_t pos) {
    if (cr_ < pos) cr_ = Next('\r', pos);
    if (lf_ < pos) lf_ = Next('\n', pos);
    return std::min(cr_, lf_);
  }

 private:
  size_t Next(char c, size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    const void* hit = std::memchr(text_.data() + pos, c, text_.size() - pos);
    return hit == nullptr ? text_.size()
                          : static_cast<size_t>(static_cast<const char*>(hit) -
                                                text_.data());
  }

  std::string_view text_;
  size_t cr_;
  size_t lf_;
};

}  // namespace

// One pass over the lines. Only the first section of each name is kept, and
// of it every entry line with where it lies, so that any lookup afterwards
// is a search in memory and a write knows the exact bytes to change.
void IniFile::Parse(std::optional<std::string_view> last_section) {
  sections_.clear();
  section_index_.clear();
  entries_.clear();
  by_name_.clear();
  complete_ = true;
  const std::string_view text = bytes_;
  size_t pos =
      text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  // Room for a character definition's usual sections and entries, so that
  // reading many of them costs few allocations each.
  sections_.reserve(8);
  entries_.reserve(32);

  sections_.emplace_back();
  sections_[0].body_begin = pos;  // a key new to "" goes to the very top
  section_index_.emplace(std::string(), 0);
  constexpr size_t kUnreachable = static_cast<size_t>(-1);
  constexpr size_t kNotYetMet = static_cast<size_t>(-2);
  size_t current = 0;
  // The section whose end ends the parse, once its header has been met.
  std::string last_name;
  size_t last_index = kNotYetMet;
  if (last_section.has_value()) {
    last_name = ToLowerAscii(TrimIniBlanks(*last_section));
    if (last_name.empty()) last_index = 0;
  }

  LineEndFinder line_ends(text, pos);
  while (pos < text.size()) {
    const size_t line_begin = pos;
    const size_t line_end = line_ends.From(pos);
    const size_t next_line = NextLineStart(text, line_end);
    pos = next_line;

    const std::string_view line =
        TrimIniBlanks(text.substr(line_begin, line_end - line_begin));
    size_t close = std::string_view::npos;
    if (!line.empty() && line.front() == '[') close = line.rfind(']');
    const bool is_header = close != std::string_view::npos;
    if (current == 0 && !is_header) sections_[0].has_lines = true;
    if (line.empty() || line.front() == ';') continue;

    if (is_header) {
      if (current == last_index) {
        // The section asked for ends here; nothing further can change a
        // lookup in it, nor in any section before it.
        complete_ = false;
        break;
      }
      const std::string_view name = TrimIniBlanks(line.substr(1, close - 1));
      std::string lowered = ToLowerAscii(name);
      const bool is_last = last_index == kNotYetMet &&
                           last_section.has_value() && lowered == last_name;
      auto inserted =
          section_index_.try_emplace(std::move(lowered), sections_.size())
              .second;
      if (!inserted) {
        // A later header of a name already seen: no lookup reaches it.
        current = kUnreachable;
        continue;
      }
      current = sections_.size();
      if (is_last) last_index = current;
      Section& section = sections_.emplace_back();
      section.body_begin = next_line;
      section.header_needs_line_end = next_line == line_end;
      section.has_lines = true;
      section.first_entry = static_cast<uint32_t>(entries_.size());
      continue;
    }
    if (current == kUnreachable) continue;

    Entry& entry = entries_.emplace_back();
    entry.line_begin = line_begin;
    entry.line_end = line_end;
    entry.next_line = next_line;
    const size_t equals = line.find('=');
    std::string_view name = line;
    if (equals != std::string_view::npos) {
      name = TrimIniBlanks(line.substr(0, equals));
      const std::string_view value = TrimIniBlanks(line.substr(equals + 1));
      entry.has_equals = true;
      entry.value_begin = static_cast<size_t>(value.data() - text.data());
      entry.value_size = value.size();
    }
    entry.name_begin = static_cast<size_t>(name.data() - text.data());
    entry.name_size = name.size();
  }

  // The entries of a reachable section are one run, so each run ends where
  // the next section's begins. Within a run they are sorted by name, equal
  // names in file order: the first in the file is the one a lookup returns.
  by_name_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    by_name_[i] = static_cast<uint32_t>(i);
  }
  for (size_t s = 0; s < sections_.size(); ++s) {
    Section& section = sections_[s];
    section.end_entry = s + 1 < sections_.size()
                            ? sections_[s + 1].first_entry
                            : static_cast<uint32_t>(entries_.size());
    std::sort(by_name_.begin() + section.first_entry,
              by_name_.begin() + section.end_entry,
              [&](uint32_t a, uint32_t b) {
                const int order =
                    CompareIgnoreCase(NameOf(entries_[a]), NameOf(entries_[b]));
                return order != 0 ? order < 0 : a < b;
              });
  }
}

std::string_view IniFile::NameOf(const Entry& entry) const {
  return std::string_view(bytes_).substr(entry.name_begin, entry.name_size);
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
  if (sections_.empty()) return nullptr;  // moved-from
  auto it = section_index_.find(ToLowerAscii(TrimIniBlanks(section)));
  if (it == section_index_.end()) return nullptr;
  return &sections_[it->second];
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section,
                                         std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return nullptr;
  const std::string_view name = TrimIniBlanks(key);
  const auto begin = by_name_.begin() + found->first_entry;
  const auto end = by_name_.begin() + found->end_entry;
  auto it = std::lower_bound(
      begin, end, name, [&](uint32_t index, std::string_view wanted) {
        return CompareIgnoreCase(NameOf(entries_[index]), wanted) < 0;
      });
  if (it == end || CompareIgnoreCase(NameOf(entries_[*it]), name) != 0) {
    return nullptr;
  }
  return &entries_[*it];
}

std::string IniFile::Value(std::string_view section,
                           std::string_view key) const {
  const Entry* entry = FindEntry(section, key);
  if (entry == nullptr || !entry->has_equals) return std::string();
  return std::string(ReadableValue(
      std::string_view(bytes_).substr(entry->value_begin, entry->value_size)));
}

int32_t IniFile::Number(std::string_view section, std::string_view key) const {
  return ParseWholeNumber(Value(section, key)).value_or(0);
}

bool IniFile::HasSection(std::string_view section) const {
  const Section* found = FindSection(section);
  return found != nullptr && found->has_lines;
}

std::optional<std::string> IniFile::WithValue(std::string_view section,
                                              std::string_view key,
                                              std::string_view value) const {
  if (!IsStorableIniSetting(section, key, value)) return std::nullopt;
  // Where a key goes may lie beyond the lines taken apart so far.
  if (!complete_) return IniFile(bytes_).WithValue(section, key, value);
  const std::string_view text = bytes_;
  const std::string_view new_value = TrimLeadingIniBlanks(value);
  const std::string_view new_key = TrimIniBlanks(key);
  std::string result;

  const Section* found = FindSection(section);
  if (found == nullptr) {
    // A new section goes at the very end, right after the last line.
    result.reserve(text.size() + section.size() + key.size() + value.size() +
                   10);
    result.append(text);
    if (!result.empty() && result.back() != '\n' && result.back() != '\r' &&
        result != kUtf8Bom) {
      result.append(kCrLf);
    }
    result.append("[").append(TrimIniBlanks(section)).append("]");
    result.append(kCrLf);
    result.append(new_key).append("=").append(new_value).append(kCrLf);
    return result;
  }

  const Entry* entry = FindEntry(section, key);
  if (entry != nullptr) {
    if (entry->has_equals &&
        text.substr(entry->value_begin, entry->value_size) == new_value) {
      return std::nullopt;
    }
    // The whole line is replaced; its line end stays.
    result.reserve(text.size() + new_value.size() + 1);
    result.append(text.substr(0, entry->line_begin));
    result.append(NameOf(*entry)).append("=").append(new_value);
    result.append(text.substr(entry->line_end));
  } else {
    // A new key: after the section's last entry, so the blank lines and
    // remarks that close the section stay below it; else after the header.
    size_t insert_at = found->body_begin;
    bool needs_line_end = found->header_needs_line_end;
    if (found->end_entry > found->first_entry) {
      const Entry& last = entries_[found->end_entry - 1];
      insert_at = last.next_line;
      needs_line_end = last.next_line == last.line_end;
    }
    result.reserve(text.size() + new_key.size() + new_value.size() + 5);
    result.append(text.substr(0, insert_at));
    if (needs_line_end) result.append(kCrLf);
    result.append(new_key).append("=").append(new_value).append(kCrLf);
    result.append(text.substr(insert_at));
  }
  if (result == bytes_) return std::nullopt;
  return result;
}

std::string ReadIniValue(FileSystem& fs, const std::string& path,
                         std::string_view section, std::string_view key) {
  return IniFile::Load(fs, path).Value(section, key);
}

int32_t ReadIniNumber(FileSystem& fs, const std::string& path,
                      std::string_view section, std::string_view key) {
  return ParseWholeNumber(ReadIniValue(fs, path, section, key)).value_or(0);
}

Status WriteIniValue(FileSystem& fs, const std::string& path,
                     std::string_view section, std::string_view key,
                     std::string_view value) {
  const std::string_view unstorable = UnstorableReason(section, key, value);
  if (!unstorable.empty()) {
    return Status::Malformed(path, "cannot store [" +
                                       std::string(TrimIniBlanks(section)) +
                                       "] " + std::string(TrimIniBlanks(key)) +
                                       ": " + std::string(unstorable));
  }
  // Read, changed and written back under the folder's lock, so a change
  // another front end makes meanwhile is never lost.
  Result<FileChangeLock> lock = LockFileForChange(fs, path, LockWait::kBriefly);
  if (!lock.ok()) return lock.status();
  std::string bytes;
  Result<std::string> read = fs.ReadFile(path);
  if (read.ok()) {
    bytes = std::move(read).value();
  } else if (!read.status().IsNotFound()) {
    // Never replace a file that exists but could not be read: its other
    // settings would be lost.
    return read.status();
  }
  const IniFile file(std::move(bytes));
  std::optional<std::string> changed =
      file.WithValue(section, ToLowerAscii(key), value);
  if (!changed.has_value()) return Status::Ok();
  return WriteUserFile(fs, path, *changed);
}

}  // namespace zendri
