#include "characters/character_scan.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "characters/tag_names.h"
#include "foundation/folder_lock.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "foundation/user_files.h"
#include "foundation/values.h"
#include "foundation/worker_threads.h"

namespace zendri {

namespace {

// IsCharacterDefinition and ReadDisplayName look only in this section, so
// a definition is taken apart no further than its end.
constexpr std::string_view kInfoSection = "Info";

// A listed name, to be put in order.
struct SortedName {
  const DirEntry* entry;
};

// The names in the order of Zendri's lists (NameLess).
std::vector<SortedName> InNameOrder(std::vector<SortedName> names) {
  std::sort(names.begin(), names.end(),
            [](const SortedName& a, const SortedName& b) {
              return NameLess(a.entry->name, b.entry->name);
            });
  return names;
}

SortedName Listed(const DirEntry& entry) { return SortedName{&entry}; }

bool IsFileEntry(const DirEntry& entry) {
  // A link that does not lead to a folder is taken as a file: the game
  // opens it, and a dangling one simply reads as no character. A FIFO,
  // socket or device named like a definition is taken too, so that its
  // read (which refuses it without opening it) can say what it is, rather
  // than the character going without a word.
  return !entry.is_dir && entry.kind != FileKind::kDirectory &&
         entry.kind != FileKind::kMissing;
}

// The extension test on the name alone when it holds all the characters
// FileExtension looks at (the last five); a shorter name is tested with
// the folder's path in front, as FileExtension would see it.
bool HasDefExtension(const std::string& folder, const std::string& name) {
  constexpr size_t kExtensionWindow = 5;
  if (name.size() >= kExtensionWindow) {
    return EqualsIgnoreCase(FileExtension(name), "def");
  }
  return EqualsIgnoreCase(FileExtension(JoinPath(folder, name)), "def");
}

// The name tests that need no reading: kept before the file is opened, so
// the many sound, sprite and tag files of a folder cost nothing.
bool NameMayBeCharacter(const std::string& folder, const DirEntry& entry) {
  if (entry.hidden || !IsFileEntry(entry)) return false;
  // The extension first: it turns most names away at the least cost, and
  // the order of tests that all must pass changes no result.
  if (!HasDefExtension(folder, entry.name)) return false;
  if (ContainsIgnoreCase(entry.name, "sound")) return false;
  // The tag definitions that patching writes beside a character's own: a
  // patched character is listed once, through its own definition. Testing
  // this before opening the file gives the same list as testing it after.
  if (ContainsIgnoreCase(entry.name, kTagDefinitionSuffix)) return false;
  return true;
}

// Why a definition file that was read but names no character cannot be
// one: it is empty, or it is not a definition at all (binary bytes, or not
// one [section] line). nullopt for a file that is simply something else (a
// storyboard, a stage). `definition` is the file as the scan loaded it.
std::optional<std::string> WhyUnreadable(const std::string& path,
                                         const IniFile& definition) {
  std::string_view bytes = definition.bytes();
  if (bytes.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos) {
    return path + ": the file is empty";
  }
  if (bytes.find('\0') != std::string_view::npos) {
    return path + ": the file is not text (it holds NUL bytes)";
  }
  bool has_section = false;
  ForEachLine(bytes, [&](std::string_view line) {
    has_section = TrimBlanks(line).starts_with('[');
    return !has_section;
  });
  if (!has_section) {
    return path +
           ": the file has no [section] line; it is not a definition the "
           "game can read";
  }
  return std::nullopt;
}

// An entry for what is there but cannot be read, so a run names it.
CharacterEntry UnreadableEntry(std::string shown_name, std::string path,
                               const Status& status) {
  CharacterEntry unreadable;
  unreadable.shown_name = std::move(shown_name);
  unreadable.def_path = std::move(path);
  unreadable.problem = status.message();
  return unreadable;
}

void ScanCharacterFolder(FileSystem& fs, const std::string& folder,
                         NameDisplayOption option, FoundCharacters& found) {
  std::vector<CharacterEntry>& entries = found.entries;
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  if (!listing.ok()) {
    // A folder removed meanwhile holds no character. One that cannot be
    // listed may hold any number: it stands in the list as itself, so a
    // run names it rather than leaving its characters out unsaid.
    if (!listing.status().IsNotFound()) {
      entries.push_back(UnreadableEntry(
          FileNameOfPath(folder), JoinPath(folder, ""), listing.status()));
    }
    return;
  }
  // Only the names that pass are put in order: the tests look at one name
  // at a time, so leaving the others out first changes no result.
  std::vector<SortedName> candidates;
  for (const DirEntry& file : listing.value()) {
    if (NameMayBeCharacter(folder, file)) candidates.push_back(Listed(file));
  }
  for (const SortedName& candidate : InNameOrder(std::move(candidates))) {
    std::string path = JoinPath(folder, candidate.entry->name);
    Result<std::string> bytes = fs.ReadFile(path);
    if (!bytes.ok()) {
      // A dangling link or a file removed meanwhile is no character; one
      // that is there but cannot be read is named.
      if (!bytes.status().IsNotFound()) {
        entries.push_back(UnreadableEntry(
            FileNameOfPath(folder) + "/" + candidate.entry->name,
            std::move(path), bytes.status()));
      }
      continue;
    }
    const IniFile definition =
        IniFile::ThroughSection(std::move(bytes).value(), kInfoSection);
    if (!IsCharacterDefinition(definition)) {
      if (std::optional<std::string> reason = WhyUnreadable(path, definition)) {
        found.unreadable.push_back({std::move(path), std::move(*reason)});
      }
      continue;
    }
    std::string shown_name = option == NameDisplayOption::kByFolderName
                                 ? ParentFolderName(path)
                                 : CleanDisplayName(definition);
    if (shown_name.empty()) continue;
    entries.push_back(CharacterEntry{std::move(shown_name), std::move(path),
                                     /*selected=*/false});
  }
}

// Below this many folders the threads would cost more than they save.
constexpr size_t kFoldersWorthThreads = 64;
// A few threads keep the system's folder lookups busy; more would only
// crowd out the rest of the machine.
constexpr int32_t kMostThreads = 8;
// Runs of folders are short enough that each thread takes several, and
// long enough that taking one costs nothing next to reading it.
constexpr size_t kRunsPerThread = 8;
constexpr size_t kFoldersPerRun = 16;

FoundCharacters ScanFolders(FileSystem& fs, const std::string& directory,
                            std::span<const SortedName> folders,
                            NameDisplayOption option) {
  FoundCharacters found;
  for (const SortedName& folder : folders) {
    ScanCharacterFolder(fs, JoinPath(directory, folder.entry->name), option,
                        found);
  }
  return found;
}

// The folders' entries in the folders' order. A file system that may be
// used from several threads has a large directory read in short contiguous
// runs of folders, each into its own list, by a few threads that each take
// the next run not yet taken, so that a thread slowed by the rest of the
// machine holds the others up by one run at most. Joining the lists in run
// order gives exactly what reading the folders one after the other gives.
// Besides the file system, which says it allows this, the threads share
// only the count of runs taken. When the system gives fewer threads, those
// there are (this one at least) take every run; a failure on any of them
// ends the others' reading and is thrown here once they have ended.
FoundCharacters ScanAllFolders(FileSystem& fs, const std::string& directory,
                               const std::vector<SortedName>& folders,
                               NameDisplayOption option,
                               const ThreadStart& start) {
  const size_t threads = static_cast<size_t>(
      std::clamp<int32_t>(UsableProcessors(), 1, kMostThreads));
  if (!fs.ThreadSafe() || folders.size() < kFoldersWorthThreads ||
      threads == 1) {
    return ScanFolders(fs, directory, folders, option);
  }
  const size_t run_length =
      std::max(kFoldersPerRun, folders.size() / (threads * kRunsPerThread));
  const size_t runs = (folders.size() + run_length - 1) / run_length;
  std::vector<FoundCharacters> found(runs);
  std::atomic<size_t> next_run{0};
  auto read_runs = [&] {
    const std::span<const SortedName> all(folders);
    try {
      for (size_t run = next_run.fetch_add(1, std::memory_order_relaxed);
           run < runs; run = next_run.fetch_add(1, std::memory_order_relaxed)) {
        const size_t begin = run * run_length;
        found[run] = ScanFolders(
            fs, directory,
            all.subspan(begin, std::min(run_length, folders.size() - begin)),
            option);
      }
    } catch (...) {
      next_run.store(runs, std::memory_order_relaxed);
      throw;
    }
  };

  {
    // Joined before `found` and `next_run` go, however this is left.
    WorkerThreads workers(
        start, [&] { next_run.store(runs, std::memory_order_relaxed); });
    workers.Start(static_cast<int32_t>(threads - 1), read_runs);
    read_runs();
    workers.Join();
  }

  size_t total = 0;
  for (const FoundCharacters& part : found) total += part.entries.size();
  FoundCharacters all;
  all.entries.reserve(total);
  for (FoundCharacters& part : found) {
    std::move(part.entries.begin(), part.entries.end(),
              std::back_inserter(all.entries));
    std::move(part.unreadable.begin(), part.unreadable.end(),
              std::back_inserter(all.unreadable));
  }
  return all;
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
                                                   NameDisplayOption option,
                                                   const ThreadStart& start) {
  Result<FoundCharacters> found =
      FindCharactersAndUnreadable(fs, directory, option, start);
  if (!found.ok()) return found.status();
  return std::move(found->entries);
}

Result<FoundCharacters> FindCharactersAndUnreadable(
    FileSystem& fs, const std::string& directory, NameDisplayOption option,
    const ThreadStart& start) {
  if (directory.empty()) {
    return Status::NotFound("character directory", "no directory was given");
  }
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(directory);
  // The file layer's failure already names the folder and says why.
  if (!listing.ok()) return listing.status();
  std::vector<SortedName> folders;
  folders.reserve(listing->size());
  for (const DirEntry& entry : listing.value()) {
    if (entry.is_dir) folders.push_back(Listed(entry));
  }
  return ScanAllFolders(fs, directory, InNameOrder(std::move(folders)), option,
                        start);
}

Status RememberRecentDirectory(FileSystem& fs, const std::string& config_path,
                               const std::string& directory) {
  if (!IsStorableIniSetting(kDirectoriesSection, kRecentDir1Key, directory)) {
    return Status::Malformed(config_path,
                             "cannot store the directory " + directory +
                                 " (it holds a line break or a NUL byte)");
  }
  // Read, changed and written back under the program folder's lock, so a
  // setting another front end stores meanwhile is never lost.
  Result<FileChangeLock> lock =
      LockFileForChange(fs, config_path, LockWait::kBriefly);
  if (!lock.ok()) return lock.status();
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
  return WriteUserFile(fs, config_path, updated);
}

Result<CharacterScan> ScanCharacterDirectory(FileSystem& fs,
                                             const std::string& directory,
                                             NameDisplayOption option,
                                             const std::string& config_path) {
  Result<FoundCharacters> found =
      FindCharactersAndUnreadable(fs, directory, option);
  if (!found.ok()) return found.status();
  CharacterScan scan;
  scan.entries = std::move(found->entries);
  scan.unreadable = std::move(found->unreadable);
  if (!scan.entries.empty()) {
    scan.recent_directories =
        RememberRecentDirectory(fs, config_path, directory);
  }
  return scan;
}

}  // namespace zendri
