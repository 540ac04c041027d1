// What folder_lock.cc asks of the system: one file per platform.
#ifndef ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
#define ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_

#include <cstdint>
#include <string>

namespace zendri::internal {

// What the folder is, however it is reached: "" when it is no folder or
// cannot be asked about.
std::string FolderIdentity(const std::string& folder);

// What names one folder (or file) for locking: every way to the same one
// (another spelling, a link, a bind mount, another hard link) gives the same
// key where the system can tell; one that cannot be asked about is keyed by
// its path.
std::string FolderLockKey(const std::string& path);

// The system's lock on the folder or file at `path`, whose key is `key`.
// kNone when there is nothing there to lock (the run goes on, locked within
// this process only); kRefused when it is there but the system will not lock
// it (`error` says why: a network share without locks, say).
enum class SystemLock { kTaken, kBusy, kNone, kRefused };
// `handle` receives what ReleaseSystemLock needs when kTaken. `is_file`:
// `path` names a file rather than a folder.
SystemLock TrySystemLock(const std::string& path, const std::string& key,
                         bool is_file, intptr_t& handle, int& error);
void ReleaseSystemLock(intptr_t handle);

// For tests: from now on every system lock that would be taken is refused
// with `error` (0 goes back to the system's own answers).
void RefuseSystemLocksForTesting(int error);

}  // namespace zendri::internal

#endif  // ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
