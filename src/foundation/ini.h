// INI access with the lookup rules of the Windows profile functions (blanks,
// remarks, duplicates, quotes, the 749-byte cut, byte order mark), and a
// writer that changes just the line a lookup would find and keeps every other
// byte of the file. Every settings file, patch file and character definition
// is read through here.
#ifndef ZENDRI_FOUNDATION_INI_H_
#define ZENDRI_FOUNDATION_INI_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// The longest value a lookup gives back, as the profile functions do with
// their 750-byte buffer.
inline constexpr size_t kMaxIniValueLength = 749;

// The bytes the profile functions trim around names and values. No other
// byte counts as blank, not even the no-break space of code page 1252.
inline bool IsIniBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}
// `text` without the IsIniBlank bytes at either end.
std::string_view TrimIniBlanks(std::string_view text);

// One INI file held in memory. Parse once, look up many keys: the file is
// read from disk only by Load and LoadThroughSection.
class IniFile {
 public:
  IniFile();  // an empty file
  explicit IniFile(std::string bytes);
  // The file's bytes; a missing or unreadable file reads as an empty one.
  static IniFile Load(FileSystem& fs, const std::string& path);
  // Load for questions about one section, for reading many files fast: the
  // lines are taken apart only up to where the first `section` ends (the
  // next header line), as no lookup reaches anything of that section beyond
  // it. Lookups in that section, and in the sections met before it, answer
  // exactly as after Load; the sections after it read as missing (Value ""
  // and HasSection false). WithValue still works on the whole file.
  static IniFile LoadThroughSection(FileSystem& fs, const std::string& path,
                                    std::string_view section);
  // The same for bytes already read, for a caller that must tell a file that
  // cannot be read from one without the section.
  static IniFile ThroughSection(std::string bytes, std::string_view section);

  // The value of `key` in `section` (both matched without regard to the case
  // of A-Z, blanks around them ignored): trimmed, one enclosing pair of
  // quotes removed, cut at a NUL and to 749 bytes. "" when the section or the
  // key is missing, and for a line without `=`.
  std::string Value(std::string_view section, std::string_view key) const;
  // Value() converted with ParseWholeNumber; 0 when missing or not a number.
  int32_t Number(std::string_view section, std::string_view key) const;
  // True when a lookup of the section would find a header (or, for "", any
  // line before the first header).
  bool HasSection(std::string_view section) const;

  // The file's bytes with section/key set to `value` (its leading blanks
  // dropped), changing the line a lookup would find, adding the key after
  // the section's last entry, or a new section at the end. nullopt when the
  // key already holds exactly that value, so the file need not be written.
  // Requires: IsStorableIniSetting(section, key, value); for a setting that
  // cannot be stored nullopt comes back and nothing would change.
  std::optional<std::string> WithValue(std::string_view section,
                                       std::string_view key,
                                       std::string_view value) const;

  const std::string& bytes() const { return bytes_; }

 private:
  // One entry line of a section, as offsets into bytes_.
  struct Entry {
    size_t line_begin = 0;  // first byte of the line
    size_t line_end = 0;    // one past its last byte, line end left out
    size_t next_line = 0;   // where the following line starts
    size_t name_begin = 0;
    size_t name_size = 0;
    size_t value_begin = 0;  // the value trimmed, quotes still on
    size_t value_size = 0;
    bool has_equals = false;
  };
  // A section a lookup can reach: the first of its name.
  struct Section {
    size_t body_begin = 0;  // where the line after its header starts
    bool header_needs_line_end = false;  // header is the last line, unended
    bool has_lines = false;
    // Its entries are entries_[first_entry, end_entry), in file order, and
    // by_name_ over the same range holds their indices sorted by name,
    // stably.
    uint32_t first_entry = 0;
    uint32_t end_entry = 0;
  };

  // Takes the lines apart up to the end of the first section named
  // `last_section`, or all of them when it is nullopt.
  IniFile(std::string bytes, std::optional<std::string_view> last_section);
  void Parse(std::optional<std::string_view> last_section);
  const Section* FindSection(std::string_view section) const;
  const Entry* FindEntry(std::string_view section, std::string_view key) const;
  std::string_view NameOf(const Entry& entry) const;

  std::string bytes_;
  // sections_[0] is the section "" (the lines before the first header).
  std::vector<Section> sections_;
  // Lower-cased section name -> index into sections_.
  std::unordered_map<std::string, uint32_t> section_index_;
  // The entry lines of every section, section after section: the body of
  // a reachable section is one run of lines, so its entries are one run.
  std::vector<Entry> entries_;
  std::vector<uint32_t> by_name_;
  // False when the lines were taken apart only up to some section's end.
  bool complete_ = true;
};

// False when section/key/value cannot be stored so that a lookup finds them
// again: a CR, LF or NUL byte in any of them, or a key that is empty, holds
// `=` or starts with `[` or `;` (it would read as a header or a remark) or
// with the bytes of a UTF-8 byte order mark (at the start of a file they
// are passed over).
bool IsStorableIniSetting(std::string_view section, std::string_view key,
                          std::string_view value);

// One lookup in the file at `path`: "" for a missing file, section or key.
std::string ReadIniValue(FileSystem& fs, const std::string& path,
                         std::string_view section, std::string_view key);
// ReadIniValue converted to a whole number: 0 when missing or not a number.
int32_t ReadIniNumber(FileSystem& fs, const std::string& path,
                      std::string_view section, std::string_view key);
// Sets section/key = value in the file at `path`, creating the file when it
// is missing. A key written new is written in small letters. The file is
// replaced through a temporary file and a rename (through a link, and never
// when read-only: WriteUserFile); it is not rewritten when the key already
// holds the value. Malformed when the setting cannot be stored (see
// IsStorableIniSetting), Unsafe when it is read-only, IOError when the file
// exists but cannot be read, or the write fails. On failure the file is as
// before.
Status WriteIniValue(FileSystem& fs, const std::string& path,
                     std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_INI_H_
