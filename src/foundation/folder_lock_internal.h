// What folder_lock.cc asks of the system: one file per platform.
#ifndef ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
#define ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_

#include <cstdint>
#include <string>

namespace zendri::internal {

// What the folder is, however it is reached: "" when it is no folder or
// cannot be asked about.
std::string FolderIdentity(const std::string& folder);

// What names one folder for locking: every way to the same folder (another
// spelling, a link, a bind mount) gives the same key where the system can
// tell; a folder that cannot be asked about is keyed by its path.
std::string FolderLockKey(const std::string& folder);

// The system's lock on `folder`, whose key is `key`. kNone when the system
// keeps no lock there (the run goes on, locked within this process only).
enum class SystemLock { kTaken, kBusy, kNone };
// `handle` receives what ReleaseSystemLock needs when kTaken.
SystemLock TrySystemLock(const std::string& folder, const std::string& key,
                         intptr_t& handle);
void ReleaseSystemLock(intptr_t handle);

}  // namespace zendri::internal

#endif  // ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
