// Folder locks on Linux and macOS: flock on a descriptor of the folder
// itself, so nothing is written anywhere and every user's runs are kept
// apart.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/folder_lock_internal.h"

namespace zendri::internal {

namespace {

std::atomic<int> refused_for_testing{0};

}  // namespace

std::string FolderLockKey(const std::string& folder) {
  char* resolved = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string key(resolved);
  std::free(resolved);
  return key;
}

SystemLock TrySystemLock(const std::string& key, bool is_file, intptr_t& handle,
                         int& error) {
  // A file is opened only to be locked: never a FIFO's wait, never a
  // terminal taken over.
  const int flags = is_file ? O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                            : O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd;
  do {
    fd = ::open(key.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemLock::kNone;
  int locked;
  if (const int refused = refused_for_testing.load(); refused != 0) {
    locked = -1;
    errno = refused;
  } else {
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
  }
  if (locked != 0) {
    error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? SystemLock::kBusy : SystemLock::kRefused;
  }
  handle = fd;
  return SystemLock::kTaken;
}

void ReleaseSystemLock(intptr_t handle) {
  // Closing the only descriptor releases the lock.
  ::close(static_cast<int>(handle));
}

void RefuseSystemLocksForTesting(int error) { refused_for_testing = error; }

}  // namespace zendri::internal
