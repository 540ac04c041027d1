// Writing the files that are the user's rather than Zendri's: Config.ini,
// the location file, a game's select.def and its backup. The user may keep
// them behind a link, mark them read-only or keep them private; each write
// respects that, where WriteFileAtomic alone would put a plain file of its
// own in their place.
#ifndef ZENDRI_FOUNDATION_USER_FILES_H_
#define ZENDRI_FOUNDATION_USER_FILES_H_

#include <string>
#include <string_view>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// The file a write of `path` replaces: `path` itself, or where a link at
// `path` (or a chain of them) leads, so the link stays and the file it names
// is replaced in its own folder. Refused, naming `path`: Unsafe when that
// file is read-only (FileInfo::read_only: the bits, whoever runs), NotFound
// when a link leads nowhere. A missing `path` is fine (it will be made).
// Only reads.
Result<std::string> UserFileTarget(FileSystem& fs, const std::string& path);

// Replaces the file `path` names (UserFileTarget) with `bytes` through a
// temporary file and a rename beside it; its permission bits stay. A file
// of several names (hard links: one select.def shared by two games) is
// changed in place instead (FileSystem::WriteFileInPlace), so its names
// keep sharing one file rather than part into two. Failures as
// UserFileTarget and WriteFileAtomic.
Status WriteUserFile(FileSystem& fs, const std::string& path,
                     std::string_view bytes);
// The same for a `target` that UserFileTarget has already given.
Status ReplaceUserFile(FileSystem& fs, const std::string& target,
                       std::string_view bytes);

// Writes `bytes` (the old contents of the file at `original`) to
// `backup_path` only when nothing stands there yet, so the backup keeps the
// file as it was before Zendri first changed it. A new backup takes the
// permission bits of `original`. Ok, writing nothing, when a backup is
// there already.
Status WriteBackupOnce(FileSystem& fs, const std::string& backup_path,
                       const std::string& original, std::string_view bytes);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_USER_FILES_H_
