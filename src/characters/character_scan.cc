#include "characters/character_scan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri {

namespace {

unsigned char FoldedByte(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Ascending name order without regard to the case of A-Z, as the folder
// lists of Windows show names. Names that differ only in case (possible on
// other systems) fall back to byte order, so the order never depends on the
// order the system happened to list them in.
bool NameLess(const DirEntry& a, const DirEntry& b) {
  const std::string& x = a.name;
  const std::string& y = b.name;
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;  // most names share long beginnings
    const unsigned char cx = FoldedByte(x[i]);
    const unsigned char cy = FoldedByte(y[i]);
    if (cx != cy) return cx < cy;
  }
  if (x.size() != y.size()) return x.size() < y.size();
  return x < y;
}

bool IsFileEntry(const DirEntry& entry) {
  // A link that does not lead to a folder is taken as a file: the game
  // opens it, and a dangling one simply reads as no character.
  return !entry.is_dir &&
         (entry.kind == FileKind::kFile || entry.kind == FileKind::kSymlink);
}

// The name tests that need no reading: kept before the file is opened, so
// the many sound, sprite and tag files of a folder cost nothing.
bool NameMayBeCharacter(const DirEntry& entry, const std::string& path) {
  if (ContainsIgnoreCase(entry.name, "sound")) return false;
  if (!EqualsIgnoreCase(FileExtension(path), "def")) return false;
  // The tag definitions that patching writes beside a character's own: a
  // patched character is listed once, through its own definition. Testing
  // this before opening the file gives the same list as testing it after.
  if (ContainsIgnoreCase(entry.name, "_tag.def")) return false;
  return true;
}

void ScanCharacterFolder(FileSystem& fs, const std::string& folder,
                         NameDisplayOption option,
                         std::vector<CharacterEntry>& entries) {
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  // A folder that cannot be listed (no access, removed meanwhile) holds no
  // character we can offer; the other folders are still worth listing.
  if (!listing.ok()) return;
  std::vector<DirEntry>& files = listing.value();
  std::sort(files.begin(), files.end(), NameLess);
  for (const DirEntry& file : files) {
    if (file.hidden || !IsFileEntry(file)) continue;
    std::string path = JoinPath(folder, file.name);
    if (!NameMayBeCharacter(file, path)) continue;
    IniFile definition = IniFile::Load(fs, path);
    if (!IsCharacterDefinition(definition)) continue;
    std::string shown_name = option == NameDisplayOption::kByFolderName
                                 ? ParentFolderName(path)
                                 : CleanDisplayName(definition);
    if (shown_name.empty()) continue;
    entries.push_back(CharacterEntry{std::move(shown_name), std::move(path),
                                     /*selected=*/false});
  }
}

}  // namespace

NameDisplayOption NameDisplayOptionFromSetting(std::string_view value) {
  // Exact comparison: only the value the program itself writes counts.
  return value == "fn" ? NameDisplayOption::kByFolderName
                       : NameDisplayOption::kByDisplayName;
}

NameDisplayOption StoredNameDisplayOption(FileSystem& fs,
                                          const std::string& config_path) {
  return NameDisplayOptionFromSetting(
      ReadIniValue(fs, config_path, kDirectoriesSection, kDisplayOptionKey));
}

Result<std::vector<CharacterEntry>> FindCharacters(FileSystem& fs,
                                                   const std::string& directory,
                                                   NameDisplayOption option) {
  if (directory.empty()) {
    return Status::NotFound("character directory", "no directory was given");
  }
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(directory);
  // The file layer's failure already names the folder and says why.
  if (!listing.ok()) return listing.status();
  std::vector<DirEntry>& folders = listing.value();
  std::sort(folders.begin(), folders.end(), NameLess);
  std::vector<CharacterEntry> entries;
  for (const DirEntry& folder : folders) {
    if (!folder.is_dir) continue;
    ScanCharacterFolder(fs, JoinPath(directory, folder.name), option, entries);
  }
  return entries;
}

Status RememberRecentDirectory(FileSystem& fs, const std::string& config_path,
                               const std::string& directory) {
  if (!IsStorableIniSetting(kDirectoriesSection, kRecentDir1Key, directory)) {
    return Status::Malformed(config_path,
                             "cannot store the directory " + directory +
                                 " (it holds a line break or a NUL byte)");
  }
  std::string bytes;
  Result<std::string> read = fs.ReadFile(config_path);
  if (read.ok()) {
    bytes = std::move(read).value();
  } else if (!read.status().IsNotFound()) {
    // A settings file that exists but cannot be read is never replaced:
    // its other settings would be lost.
    return read.status();
  }
  // Both keys change in memory and reach the disk in one replacement, so
  // the file never holds the old dir1 in both places.
  std::string updated = bytes;
  bool changed = false;
  const IniFile before(bytes);
  std::string dir1 = before.Value(kDirectoriesSection, kRecentDir1Key);
  if (!EqualsIgnoreCase(dir1, directory)) {
    std::optional<std::string> moved =
        before.WithValue(kDirectoriesSection, kRecentDir2Key, dir1);
    if (moved.has_value()) {
      updated = std::move(*moved);
      changed = true;
    }
  }
  std::optional<std::string> newest = IniFile(updated).WithValue(
      kDirectoriesSection, kRecentDir1Key, directory);
  if (newest.has_value()) {
    updated = std::move(*newest);
    changed = true;
  }
  if (!changed) return Status::Ok();
  return fs.WriteFileAtomic(config_path, updated);
}

Result<CharacterScan> ScanCharacterDirectory(FileSystem& fs,
                                             const std::string& directory,
                                             NameDisplayOption option,
                                             const std::string& config_path) {
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(fs, directory, option);
  if (!found.ok()) return found.status();
  CharacterScan scan;
  scan.entries = std::move(found).value();
  if (!scan.entries.empty()) {
    scan.recent_directories =
        RememberRecentDirectory(fs, config_path, directory);
  }
  return scan;
}

}  // namespace zendri
