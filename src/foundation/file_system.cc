#include "foundation/file_system.h"

#ifdef _WIN32
#include "foundation/windows_api.h"
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "foundation/file_system_internal.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {

Result<std::shared_ptr<const std::string>> FileSystem::ReadFileShared(
    const std::string& path) {
  Result<std::string> bytes = ReadFile(path);
  if (!bytes.ok()) return bytes.status();
  return std::make_shared<const std::string>(std::move(bytes).value());
}

std::string ErrnoReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case ELOOP:
      return "a loop of links";
    case ENOTDIR:
      return "not a folder";
    case EISDIR:
      return "is a folder";
    default:
      return std::strerror(error);
  }
}

Status FileSystem::WriteFileAtomicLike(const std::string& path,
                                       std::string_view data,
                                       const std::string& /*like*/) {
  return WriteFileAtomic(path, data);
}

Status FileSystem::WriteFileInPlace(const std::string& path,
                                    std::string_view /*data*/) {
  return Status::IOError(path, "cannot be changed in place here");
}

Result<std::string> FileSystem::ResolveLinks(const std::string& path) {
  return path;
}

Status FileSystem::WriteFileAtomicUnflushed(const std::string& path,
                                            std::string_view data,
                                            const std::string& like) {
  return WriteFileAtomicLike(path, data, like);
}

Status FileSystem::Flush(const std::string& /*path*/) { return Status::Ok(); }

bool FileExists(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.StatFollow(path);
  return info.kind == FileKind::kFile && info.size > 0;
}

bool DirectoryExists(FileSystem& fs, const std::string& path) {
  return fs.StatFollow(path).kind == FileKind::kDirectory;
}

namespace {

constexpr std::string_view kTemporaryMark = ".zendri-tmp-";
// The longest file name kept to, in bytes.
constexpr size_t kLongestName = 255;
// Room kept for the dot in front and the mark with the process id and
// counter behind (both up to 20 digits).
constexpr size_t kTemporaryRoom = 1 + kTemporaryMark.size() + 20 + 1 + 20;
// "~" and 16 hex digits.
constexpr size_t kHashRoom = 17;

uint64_t ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<uint64_t>(::getpid());
#endif
}

// FNV-1a: stable across runs and systems, which is all a name needs.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// What stands between the dot and the mark in a temporary name for `name`.
std::string TemporaryStem(std::string_view name) {
  if (name.size() + kTemporaryRoom <= kLongestName) return std::string(name);
  size_t keep = kLongestName - kTemporaryRoom - kHashRoom;
  // Never cut a UTF-8 character in two.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80) {
    --keep;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string stem(name.substr(0, keep));
  stem += '~';
  const uint64_t hash = NameHash(name);
  for (int shift = 60; shift >= 0; shift -= 4)
    stem += kHex[(hash >> shift) & 15];
  return stem;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

// True when `tail` is "<digits>-<digits>", what follows the mark.
bool IsTemporaryTail(std::string_view tail) {
  const size_t dash = tail.find('-');
  return dash != std::string_view::npos && IsDigits(tail.substr(0, dash)) &&
         IsDigits(tail.substr(dash + 1));
}

// The process id in a temporary file's name; 0 when it holds none.
uint64_t WriterOf(std::string_view entry) {
  const size_t mark = entry.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) return 0;
  uint64_t pid = 0;
  for (const char c : entry.substr(mark + kTemporaryMark.size())) {
    if (c < '0' || c > '9') break;
    if (pid > (UINT64_MAX - 9) / 10) return 0;
    pid = pid * 10 + static_cast<uint64_t>(c - '0');
  }
  return pid;
}

// A temporary file is left over once no process may still write it: this
// process knows its own writes, another's is asked after.
bool IsLeftOver(const std::string& path, std::string_view entry) {
  const uint64_t writer = WriterOf(entry);
  if (writer == ProcessId()) {
    return !internal::TemporaryFileIsInUse(std::string(entry));
  }
  return !internal::OtherProcessMayWrite(writer, path);
}

std::mutex& InUseMutex() {
  static std::mutex* const mutex = new std::mutex();
  return *mutex;
}

std::set<std::string, std::less<>>& InUse() {
  static auto* const names = new std::set<std::string, std::less<>>();
  return *names;
}

std::vector<std::string_view> SplitComponents(std::string_view relative) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (begin <= relative.size()) {
    size_t end = relative.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = relative.size();
    if (end > begin) parts.push_back(relative.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

// The name in `folder` that `wanted` means on Windows, or nullopt. An exact
// name wins; otherwise the names equal to it without regard to case are
// sorted and the first is taken, so the answer never depends on the order
// the folder lists in. For the last component, trailing blanks and dots are
// ignored on both sides, as Windows ignores them when it opens a file.
std::optional<std::string> FindComponent(FileSystem& fs,
                                         const std::string& folder,
                                         std::string_view wanted, bool last) {
  const std::string key =
      last ? StripTrailingBlanksAndDots(wanted) : std::string(wanted);
  if (key.empty()) return std::nullopt;
  if (fs.StatFollow(JoinPath(folder, key)).kind != FileKind::kMissing) {
    return key;
  }
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  if (!listing.ok()) return std::nullopt;

  std::vector<std::string> exact;
  std::vector<std::string> folded;
  for (const DirEntry& entry : *listing) {
    if (!last && !entry.is_dir) continue;
    std::string_view name = entry.name;
    while (last && !name.empty() &&
           (name.back() == ' ' || name.back() == '.')) {
      name.remove_suffix(1);
    }
    if (name == key) {
      exact.push_back(entry.name);
    } else if (EqualsIgnoreCase(name, key)) {
      folded.push_back(entry.name);
    }
  }
  std::vector<std::string>& pick = exact.empty() ? folded : exact;
  if (pick.empty()) return std::nullopt;
  return *std::min_element(pick.begin(), pick.end());
}

}  // namespace

namespace internal {

TemporaryFileInUse::TemporaryFileInUse(const std::string& path)
    : name_(FileNameOfPath(path)) {
  const std::lock_guard<std::mutex> lock(InUseMutex());
  InUse().insert(name_);
}

TemporaryFileInUse::~TemporaryFileInUse() {
  const std::lock_guard<std::mutex> lock(InUseMutex());
  InUse().erase(name_);
}

bool TemporaryFileIsInUse(const std::string& name) {
  const std::lock_guard<std::mutex> lock(InUseMutex());
  return InUse().count(name) > 0;
}

}  // namespace internal

std::string TemporaryPathFor(std::string_view path) {
  static std::atomic<uint64_t> counter{0};
  size_t cut = path.size();
  while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
  const std::string_view folder = path.substr(0, cut);
  const std::string_view name = path.substr(cut);
  std::string temporary(folder);
  temporary += '.';
  temporary += TemporaryStem(name);
  temporary += kTemporaryMark;
  temporary += std::to_string(ProcessId());
  temporary += '-';
  temporary += std::to_string(counter.fetch_add(1));
  return temporary;
}

bool IsTemporaryFileOf(std::string_view entry, std::string_view name) {
  const std::string prefix =
      "." + TemporaryStem(name) + std::string(kTemporaryMark);
  return entry.starts_with(prefix) &&
         IsTemporaryTail(entry.substr(prefix.size()));
}

bool IsTemporaryFileName(std::string_view entry) {
  const size_t mark = entry.rfind(kTemporaryMark);
  return entry.starts_with('.') && mark != std::string_view::npos && mark > 1 &&
         IsTemporaryTail(entry.substr(mark + kTemporaryMark.size()));
}

int RemoveLeftoverTemporaryFiles(
    FileSystem& fs, const std::string& folder, std::string_view name,
    const std::function<bool(const std::string& path)>& keep) {
  if (fs.Stat(folder).kind != FileKind::kDirectory) return 0;
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  if (!listing.ok()) return 0;
  int removed = 0;
  for (const DirEntry& entry : *listing) {
    if (entry.kind != FileKind::kFile && entry.kind != FileKind::kSymlink) {
      continue;
    }
    const bool leftover = name.empty() ? IsTemporaryFileName(entry.name)
                                       : IsTemporaryFileOf(entry.name, name);
    if (!leftover) continue;
    const std::string path = JoinPath(folder, entry.name);
    if (keep && keep(path)) continue;
    // Another run's write under way, in a folder it reached another way
    // or under a lock of its own, is not a leftover.
    if (!IsLeftOver(path, entry.name)) continue;
    if (fs.RemoveFile(path).ok()) ++removed;
  }
  return removed;
}

std::string ResolveCaseInsensitive(FileSystem& fs, std::string_view base,
                                   std::string_view relative) {
  const std::string as_written = JoinCharacterPath(base, relative);
  if (fs.StatFollow(as_written).kind != FileKind::kMissing) return as_written;
  const std::string fallback = StripTrailingBlanksAndDots(as_written);

  // An absolute value is resolved from its root, not from `base`.
  const size_t root = CharacterPathRootLength(relative);
  std::string current =
      root > 0 ? as_written.substr(0, root) : std::string(base);
  relative.remove_prefix(root);
  // A value that ends in a separator names a folder: its last component is
  // matched as a folder and the separator stays, so it never names a file.
  const bool names_folder =
      !relative.empty() && (relative.back() == '/' || relative.back() == '\\');
  const std::vector<std::string_view> parts = SplitComponents(relative);
  if (parts.empty()) return fallback;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part == "." || part == "..") {
      // Steps up or in place are taken as they stand, as the game takes them.
      current = JoinPath(current, part);
      continue;
    }
    const std::optional<std::string> found = FindComponent(
        fs, current, part, i + 1 == parts.size() && !names_folder);
    if (!found) return fallback;
    current = JoinPath(current, *found);
  }
  if (names_folder) current.push_back(kPathSeparator);
  return current;
}

}  // namespace zendri
