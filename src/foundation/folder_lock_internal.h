// What folder_lock.cc asks of the system: one file per platform.
#ifndef ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
#define ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_

#include <cstdint>
#include <string>

namespace zendri::internal {

// What names one folder for locking: two spellings of the same folder give
// the same key where the system can tell.
std::string FolderLockKey(const std::string& folder);

// The system's lock on the folder `key` names. kNone when the system keeps
// no lock there (the run goes on, locked within this process only).
enum class SystemLock { kTaken, kBusy, kNone };
// `handle` receives what ReleaseSystemLock needs when kTaken.
SystemLock TrySystemLock(const std::string& key, intptr_t& handle);
void ReleaseSystemLock(intptr_t handle);

}  // namespace zendri::internal

#endif  // ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
