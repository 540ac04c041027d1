// What folder_lock.cc asks of the system: one file per platform.
#ifndef ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
#define ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_

#include <cstdint>
#include <string>

namespace zendri::internal {

// What names one folder (or file) for locking: two spellings of the same
// one give the same key where the system can tell.
std::string FolderLockKey(const std::string& folder);

// The system's lock on the folder or file `key` names. kNone when there is
// nothing there to lock (the run goes on, locked within this process only);
// kRefused when it is there but the system will not lock it (`error` says
// why: a network share without locks, say).
enum class SystemLock { kTaken, kBusy, kNone, kRefused };
// `handle` receives what ReleaseSystemLock needs when kTaken. `is_file`:
// `key` names a file rather than a folder.
SystemLock TrySystemLock(const std::string& key, bool is_file, intptr_t& handle,
                         int& error);
void ReleaseSystemLock(intptr_t handle);

// For tests: from now on every system lock that would be taken is refused
// with `error` (0 goes back to the system's own answers).
void RefuseSystemLocksForTesting(int error);

}  // namespace zendri::internal

#endif  // ZENDRI_FOUNDATION_FOLDER_LOCK_INTERNAL_H_
