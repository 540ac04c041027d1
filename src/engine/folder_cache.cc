#include "engine/folder_cache.h"

#include <algorithm>
#include <utility>

#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {
namespace {

// The largest file whose bytes are remembered.
constexpr size_t kLargestRemembered = size_t{16} << 20;

// `path` without separators at its end, so that "a/b/" and "a/b" meet.
std::string_view WithoutTrailingSeparators(std::string_view path) {
  // The size test leaves a lone separator alone: "/" stays "/", while "a//" becomes "a".
  while (path.size() > 1 && IsPathSeparator(path.back())) {
    path.remove_suffix(1);
  }
  return path;
}

// Whether `listed`, a name in a folder's listing, may be what `name` opens
// there: on Windows letter case and trailing blanks and dots do not tell
// names apart, so those are set aside here on every system.
bool MayOpenAs(std::string_view listed, std::string_view name) {
  auto trimmed = [](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
      text.remove_suffix(1);
    }
    return text;
  };
  return EqualsIgnoreCase(trimmed(listed), trimmed(name));
}

}  // namespace

bool FolderCacheFileSystem::ListedAsMissing(const std::string& path) const {
  const std::string_view trimmed = WithoutTrailingSeparators(path);
  if (trimmed.size() != path.size()) return false;
  // From the name up, the first folder on the way whose listing is
  // remembered decides: a part it does not hold is not there, nor is
  // anything below it.
  size_t end = path.size();
  while (true) {
    size_t cut = end;
    while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
    // The folder as FolderOfPath gives it: "" for none or the root alone.
    if (cut <= 1) return false;
    const std::string_view name = std::string_view(path).substr(cut, end - cut);
    if (name.empty() || name == "." || name == "..") return false;
    auto listing = listings_.find(std::string_view(path).substr(0, cut - 1));
    if (listing != listings_.end()) {
      return std::none_of(listing->second.begin(), listing->second.end(),
                          [&name](const DirEntry& entry) {
                            return MayOpenAs(entry.name, name);
                          });
    }
    end = cut - 1;
  }
}

Result<std::string> FolderCacheFileSystem::ReadFile(const std::string& path) {
  Result<std::shared_ptr<const std::string>> bytes = ReadFileShared(path);
  if (!bytes.ok()) return bytes.status();
  return std::string(**bytes);
}

Result<std::shared_ptr<const std::string>>
FolderCacheFileSystem::ReadFileShared(const std::string& path) {
  auto found = reads_.find(path);
  if (found != reads_.end()) return found->second;
  Result<std::string> bytes = inner().ReadFile(path);
  if (!bytes.ok()) return bytes.status();
  auto shared = std::make_shared<const std::string>(std::move(bytes).value());
  // A large file is read again when asked again: keeping it would hold it
  // for as long as the folder is worked on.
  if (shared->size() <= kLargestRemembered) reads_.emplace(path, shared);
  return shared;
}

FileInfo FolderCacheFileSystem::Stat(const std::string& path) {
  auto found = stats_.find(path);
  if (found != stats_.end()) return found->second;
  // A name its folder's listing does not hold is not there: the disk is
  // not asked again.
  if (ListedAsMissing(path)) return FileInfo{};
  const FileInfo info = inner().Stat(path);
  stats_.emplace(path, info);
  return info;
}

Result<FileInfo> FolderCacheFileSystem::TryStat(const std::string& path) {
  // A remembered "missing" may be an error Stat could not tell apart: only
  // what was found is answered from memory.
  auto found = stats_.find(path);
  if (found != stats_.end() && found->second.kind != FileKind::kMissing) {
    return found->second;
  }
  Result<FileInfo> info = inner().TryStat(path);
  if (info.ok()) stats_.insert_or_assign(path, *info);
  return info;
}

FileInfo FolderCacheFileSystem::StatFollow(const std::string& path) {
  auto found = follows_.find(path);
  if (found != follows_.end()) return found->second;
  if (ListedAsMissing(path)) return FileInfo{};
  const FileInfo info = inner().StatFollow(path);
  follows_.emplace(path, info);
  return info;
}

Result<std::vector<DirEntry>> FolderCacheFileSystem::ListDirectory(
    const std::string& path) {
  auto found = listings_.find(path);
  if (found != listings_.end()) return found->second;
  Result<std::vector<DirEntry>> listing = inner().ListDirectory(path);
  if (listing.ok()) listings_.emplace(path, *listing);
  return listing;
}

void FolderCacheFileSystem::Changed(const std::string& path, FileKind kind) {
  // A link may lead to what changed: every remembered stat goes.
  stats_.clear();
  follows_.clear();
  reads_.erase(path);
  const std::string_view changed = WithoutTrailingSeparators(path);
  const std::string name = FileNameOfPath(changed);
  const std::string folder = FolderOfPath(changed);
  for (auto it = listings_.begin(); it != listings_.end();) {
    // With "a/b" changed, the listings of "a/b" and "a/b/c" are dropped but that of "a/bc" stays.
    const std::string_view listed = WithoutTrailingSeparators(it->first);
    // A folder that went away (or came back) is listed afresh, as is
    // anything below it.
    if (listed.size() >= changed.size() &&
        listed.substr(0, changed.size()) == changed &&
        (listed.size() == changed.size() ||
         IsPathSeparator(listed[changed.size()]))) {
      // erase returns the next element, which is why the loop header has no increment.
      it = listings_.erase(it);
      continue;
    }
    // A parent that was never listed gets no entry here; its first listing comes from the wrapped
    // system.
    if (listed == WithoutTrailingSeparators(folder)) {
      std::vector<DirEntry>& entries = it->second;
      auto entry = std::find_if(entries.begin(), entries.end(),
                                [&name](const DirEntry& listed_entry) {
                                  return listed_entry.name == name;
                                });
      if (kind == FileKind::kMissing) {
        if (entry != entries.end()) entries.erase(entry);
      } else {
        DirEntry updated;
        updated.name = name;
        updated.kind = kind;
        updated.is_dir = kind == FileKind::kDirectory;
        updated.hidden = !name.empty() && name[0] == '.';
        if (entry != entries.end()) {
          // An entry already listed keeps its flag; the leading-dot rule is just for new names.
          updated.hidden = entry->hidden;
          *entry = std::move(updated);
        } else {
          entries.push_back(std::move(updated));
        }
      }
    }
    ++it;
  }
}

Status FolderCacheFileSystem::Tracked(Status status, const std::string& path,
                                      FileKind kind) {
  Changed(path, status.ok() ? kind : inner().Stat(path).kind);
  return status;
}

Status FolderCacheFileSystem::WriteFileAtomic(const std::string& path,
                                              std::string_view data) {
  return Tracked(inner().WriteFileAtomic(path, data), path, FileKind::kFile);
}

Status FolderCacheFileSystem::WriteFileAtomicLike(const std::string& path,
                                                  std::string_view data,
                                                  const std::string& like) {
  return Tracked(inner().WriteFileAtomicLike(path, data, like), path,
                 FileKind::kFile);
}

Status FolderCacheFileSystem::WriteFileAtomicUnflushed(
    const std::string& path, std::string_view data, const std::string& like) {
  return Tracked(inner().WriteFileAtomicUnflushed(path, data, like), path,
                 FileKind::kFile);
}

Status FolderCacheFileSystem::WriteFileInPlace(const std::string& path,
                                               std::string_view data) {
  return Tracked(inner().WriteFileInPlace(path, data), path, FileKind::kFile);
}

Status FolderCacheFileSystem::RemoveFile(const std::string& path) {
  return Tracked(inner().RemoveFile(path), path, FileKind::kMissing);
}

Status FolderCacheFileSystem::RemoveEmptyDirectory(const std::string& path) {
  return Tracked(inner().RemoveEmptyDirectory(path), path, FileKind::kMissing);
}

Status FolderCacheFileSystem::MakeDirectory(const std::string& path) {
  return Tracked(inner().MakeDirectory(path), path, FileKind::kDirectory);
}

}  // namespace zendri
