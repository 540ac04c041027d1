// Folder locks on Linux and macOS: flock on a descriptor of the folder
// itself, so nothing is written anywhere and every user's runs are kept
// apart. The system keeps a flock with the folder, not with the name it was
// opened by, so a folder reached through a link or a bind mount is the same
// lock; the key this process keeps its own locks by is the folder's device
// and inode for the same reason.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "foundation/folder_lock_internal.h"

namespace zendri::internal {

namespace {

std::atomic<int> refused_for_testing{0};

std::string IdentityOf(const struct stat& st) {
  return "dev " + std::to_string(static_cast<unsigned long long>(st.st_dev)) +
         " inode " + std::to_string(static_cast<unsigned long long>(st.st_ino));
}

}  // namespace

std::string FolderIdentity(const std::string& folder) {
  struct stat st;
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return "";
  }
  return IdentityOf(st);
}

std::string FolderLockKey(const std::string& path) {
  // A file (one of several names of it) is keyed by what it is too.
  struct stat st;
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0) return path;
  return IdentityOf(st);
}

SystemLock TrySystemLock(const std::string& path, const std::string& key,
                         bool is_file, intptr_t& handle, int& error) {
  // A file is opened only to be locked: never a FIFO's wait, never a
  // terminal taken over.
  const int flags = is_file ? O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                            : O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd;
  do {
    fd = ::open(path.empty() ? "." : path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemLock::kNone;
  // The folder may have been swapped for another since its key was made:
  // only the folder the key names is locked.
  struct stat st;
  if (::fstat(fd, &st) != 0 || IdentityOf(st) != key) {
    ::close(fd);
    return SystemLock::kNone;
  }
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
