// Folder locks on Linux and macOS: flock on a descriptor of the folder
// itself, so nothing is written anywhere and every user's runs are kept
// apart.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/folder_lock_internal.h"

namespace zendri::internal {

std::string FolderLockKey(const std::string& folder) {
  char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string key(resolved);
  std::free(resolved);
  return key;
}

SystemLock TrySystemLock(const std::string& key, intptr_t& handle) {
  int fd;
  do {
    fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemLock::kNone;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? SystemLock::kBusy : SystemLock::kNone;
  }
  handle = fd;
  return SystemLock::kTaken;
}

void ReleaseSystemLock(intptr_t handle) {
  // Closing the only descriptor releases the lock.
  ::close(static_cast<int>(handle));
}

}  // namespace zendri::internal
