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

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// The longest value a lookup gives back, as the profile functions do with
// their 750-byte buffer.
inline constexpr size_t kMaxIniValueLength = 749;

// One INI file held in memory. Parse once, look up many keys: the file is
// read from disk only by Load.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string bytes);
  // The file's bytes; a missing or unreadable file reads as an empty one.
  static IniFile Load(FileSystem& fs, const std::string& path);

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
  std::optional<std::string> WithValue(std::string_view section,
                                       std::string_view key,
                                       std::string_view value) const;

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// One lookup in the file at `path`: "" for a missing file, section or key.
std::string ReadIniValue(FileSystem& fs, const std::string& path,
                         std::string_view section, std::string_view key);
// ReadIniValue converted to a whole number: 0 when missing or not a number.
int32_t ReadIniNumber(FileSystem& fs, const std::string& path,
                      std::string_view section, std::string_view key);
// Sets section/key = value in the file at `path`, creating the file when it
// is missing. A key written new is written in small letters. The file is
// replaced through a temporary file and a rename; it is not rewritten when
// the key already holds the value. On failure the file is as before.
Status WriteIniValue(FileSystem& fs, const std::string& path,
                     std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_INI_H_
