/*
 * Turns a path the user gave into the file it really names, then picks the way to write it.
 * WriteUserFile runs UserFileTarget first, so a refusal ends the write before any byte changes.
 * ReplaceUserFile repeats neither the link nor the read-only check.
 */
#include "foundation/user_files.h"

#include <utility>

namespace zendri {

Result<std::string> UserFileTarget(FileSystem& fs, const std::string& path) {
  std::string target = path;
  if (fs.Stat(path).kind == FileKind::kSymlink) {
    Result<std::string> resolved = fs.ResolveLinks(path);
    if (!resolved.ok()) {
      if (resolved.status().IsNotFound()) {
        // Only this failure is reworded to name the link; others pass through unchanged.
        return Status::NotFound(path,
                                "is a link that leads to no file; not "
                                "replaced");
      }
      return resolved.status();
    }
    target = std::move(resolved).value();
  }
  if (fs.StatFollow(target).read_only) {
    // Through a link the message names both files, as in "a.ini (b.ini)".
    return Status::Unsafe(target == path ? path : path + " (" + target + ")",
                          "is read-only; not replaced");
  }
  return target;
}

Status WriteUserFile(FileSystem& fs, const std::string& path,
                     std::string_view bytes) {
  Result<std::string> target = UserFileTarget(fs, path);
  if (!target.ok()) return target.status();
  return ReplaceUserFile(fs, *target, bytes);
}

Status ReplaceUserFile(FileSystem& fs, const std::string& target,
                       std::string_view bytes) {
  const FileInfo info = fs.StatFollow(target);
  if (info.kind == FileKind::kFile && info.links > 1) {
    return fs.WriteFileInPlace(target, bytes);
  }
  return fs.WriteFileAtomic(target, bytes);
}

Status WriteBackupOnce(FileSystem& fs, const std::string& backup_path,
                       const std::string& original, std::string_view bytes) {
  // Stat reports a link itself, so even a link leading nowhere counts as a backup and is kept.
  if (fs.Stat(backup_path).kind != FileKind::kMissing) return Status::Ok();
  return fs.WriteFileAtomicLike(backup_path, bytes, original);
}

}  // namespace zendri
