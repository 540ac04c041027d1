// One run at a time over a folder. A patch or un-patch run over a character
// directory, a change of a game's select.def and a write of Config.ini each
// hold the lock of the folder they change for as long as they work there,
// so two front ends (the window and a script, or two scripts) never mix
// their writes. The lock is advisory and writes nothing into the folder:
// on Linux and macOS it is a flock on the folder itself, on Windows a named
// mutex whose name is derived from the folder's volume and file index. It
// belongs to the folder, not to a path: a folder reached through a link, a
// junction or a bind mount is the same lock. The system
// releases it when the process ends, however it ends, so a killed run
// never blocks the next.
//
// Within one process the lock is held per thread: the thread that holds a
// folder's lock may take it again (a patch run writing Config.ini when the
// program folder is the character directory), another thread is refused as
// another process is.
#ifndef ZENDRI_FOUNDATION_FOLDER_LOCK_H_
#define ZENDRI_FOUNDATION_FOLDER_LOCK_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// The problem text of a refused lock; the message is "<folder>: " and this.
inline constexpr std::string_view kFolderBusyText =
    "another Zendri run is working on this folder; try again when it has "
    "finished";

enum class LockWait {
  // Refused at once when another run holds it: for runs, which may take
  // minutes.
  kRefuseAtOnce,
  // Tried for a few seconds first: for the short read-change-write of a
  // settings file, so that both writers' changes land.
  kBriefly,
};

// A held lock; released when destroyed. A default-made one holds nothing.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  bool held() const { return !key_.empty(); }

 private:
  friend Result<FolderLock> LockFolder(const std::string& folder,
                                       LockWait wait);
  explicit FolderLock(std::string key) : key_(std::move(key)) {}
  void Release();

  std::string key_;
};

// Takes the lock of `folder` (the folder itself, not its contents). IOError
// "<folder>: " + kFolderBusyText when another process, or another thread of
// this one, holds it. A folder that does not exist, or on which the system
// keeps no locks, is locked within this process only: there is nothing on
// the disk to keep apart, or no way to.
Result<FolderLock> LockFolder(const std::string& folder, LockWait wait);

// What names `folder` however it is reached (its device and inode, or
// volume and file index): two paths give the same text exactly when they
// lead to the same folder. "" when it is no folder or cannot be asked about.
std::string FolderIdentity(const std::string& folder);

// For a change of one file that is read, changed and written back
// (Config.ini, a game's select.def): takes the lock of the folder that holds
// `path`, then deletes the temporary files an interrupted write of it, or
// of a file of its folder named in `also` (its backup), left beside it.
Result<FolderLock> LockFileForChange(FileSystem& fs, const std::string& path,
                                     LockWait wait,
                                     const std::vector<std::string>& also = {});

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_FOLDER_LOCK_H_
