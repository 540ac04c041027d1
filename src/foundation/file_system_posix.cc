// The real file system on Linux and macOS, through plain POSIX calls so that
// every error keeps its errno text.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundation/file_system.h"
#include "foundation/file_system_internal.h"
#include "foundation/paths.h"

namespace zendri {

namespace {

std::string ErrnoText(int error) { return ErrnoReason(error); }

bool IsHiddenName(std::string_view name) {
  return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  return FileKind::kOther;
}

FileInfo InfoOf(const std::string& path, const struct stat& st) {
  FileInfo info;
  info.kind = KindOf(st.st_mode);
  info.size =
      info.kind == FileKind::kFile ? static_cast<uint64_t>(st.st_size) : 0;
  info.hidden = IsHiddenName(FileNameOfPath(path));
  info.read_only = (st.st_mode & S_IWUSR) == 0;
  if (info.kind == FileKind::kFile) {
    info.links = static_cast<uint32_t>(st.st_nlink);
  }
  return info;
}

// What a listed name is, asked of the file system itself: for listings
// that do not say. A name removed since it was listed stays kMissing.
void KindByLooking(int dir_fd, const char* name, DirEntry& entry) {
  struct stat st;
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  entry.kind = KindOf(st.st_mode);
  if (entry.kind == FileKind::kDirectory) {
    entry.is_dir = true;
  } else if (entry.kind == FileKind::kSymlink) {
    struct stat target;
    entry.is_dir =
        ::fstatat(dir_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
  }
}

// Closes a descriptor on every way out of a scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error of close itself (a write may only fail
  // there, on some file systems).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Why a file of `size` bytes could not be held in memory.
std::string TooLargeText(uint64_t size) {
  return "not enough memory to read it (" + std::to_string(size >> 20) + " MB)";
}

Status ReadError(const std::string& path, int error) {
  if (error == ENOENT || error == ENOTDIR) {
    return Status::NotFound(path, "no such file");
  }
  return Status::IOError(path, ErrnoText(error));
}

// Ok for a regular file; otherwise the IOError that names what it is.
Status RefuseUnlessRegular(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return Status::IOError(path, "is a folder");
  if (!S_ISREG(st.st_mode)) return Status::IOError(path, "not a regular file");
  return Status::Ok();
}

Status WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Status::IOError("", ErrnoText(errno));
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

// Fills `bytes` from where the descriptor is, up to its size, and cuts it
// where the file ended; the errno of a read that failed, else 0.
int ReadUpTo(int fd, std::string& bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got =
        ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  bytes.resize(filled);
  return 0;
}

// The folder a path is in, as open() takes it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "."
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
}

class PosixFileSystem : public FileSystem {
 public:
  // No state of its own: each call goes straight to the system.
  bool ThreadSafe() const override { return true; }

  Result<std::string> ReadFile(const std::string& path) override {
    // Look before opening: opening a device can act by itself (a watchdog
    // starts counting, a tape rewinds, a serial line changes state), a FIFO
    // can block, and a character's definition may name any path at all.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return ReadError(path, errno);
    if (Status refused = RefuseUnlessRegular(path, st); !refused.ok()) {
      return refused;
    }
    // The path may have been swapped for something else since the look:
    // O_NONBLOCK keeps a FIFO put there from hanging the open, O_NOCTTY
    // keeps a terminal from becoming ours, and the look through the
    // descriptor refuses either before a byte is read.
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return ReadError(path, errno);
    FileDescriptor file(fd);
    if (::fstat(fd, &st) != 0) return Status::IOError(path, ErrnoText(errno));
    if (Status refused = RefuseUnlessRegular(path, st); !refused.ok()) {
      return refused;
    }

    // The file as long as it was when opened: one that another program
    // keeps appending to (a log) is read up to there, not on for as long
    // as it grows; one that shrank meanwhile ends where its bytes end.
    const size_t size = static_cast<size_t>(st.st_size);
    std::string bytes;
    try {
      bytes.resize(size);
    } catch (const std::bad_alloc&) {
      return Status::IOError(path, TooLargeText(size));
    } catch (const std::length_error&) {
      return Status::IOError(path, TooLargeText(size));
    }
    if (const int error = ReadUpTo(fd, bytes); error != 0) {
      return Status::IOError(path, ErrnoText(error));
    }
    return bytes;
  }

  FileInfo Stat(const std::string& path) override {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return FileInfo{};
    return InfoOf(path, st);
  }

  Result<FileInfo> TryStat(const std::string& path) override {
    struct stat st;
    if (path.empty()) return FileInfo{};
    if (::lstat(path.c_str(), &st) == 0) return InfoOf(path, st);
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return FileInfo{};
    return Status::IOError(path, "cannot be looked at: " + ErrnoText(error));
  }

  FileInfo StatFollow(const std::string& path) override {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileInfo{};
    return InfoOf(path, st);
  }

  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return WriteAtomic(path, data, path, /*flush=*/true);
  }

  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return WriteAtomic(path, data, like, /*flush=*/true);
  }

  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    return WriteAtomic(path, data, like, /*flush=*/false);
  }

  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    int fd;
    do {
      fd = ::open(path.c_str(),
                  O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Status::IOError(path, ErrnoText(errno));
    FileDescriptor file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) return Status::IOError(path, ErrnoText(errno));
    if (Status refused = RefuseUnlessRegular(path, st); !refused.ok()) {
      return refused;
    }
    // The old bytes, to be put back should the write fail half-way.
    std::string old(static_cast<size_t>(st.st_size), '\0');
    if (const int error = ReadUpTo(fd, old); error != 0) {
      return Status::IOError(path, "cannot read: " + ErrnoText(error));
    }
    if (data.size() > old.size()) {
      const int error =
          ::posix_fallocate(fd, 0, static_cast<off_t>(data.size()));
      // File systems that cannot reserve room are written all the same.
      if (error != 0 && error != EINVAL && error != EOPNOTSUPP) {
        return Status::IOError(path, "cannot make room: " + ErrnoText(error));
      }
    }
    auto put = [&](std::string_view bytes) {
      if (::lseek(fd, 0, SEEK_SET) != 0) {
        return Status::IOError("", ErrnoText(errno));
      }
      if (Status written = WriteAll(fd, bytes); !written.ok()) return written;
      if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        return Status::IOError("", ErrnoText(errno));
      }
      return Status::Ok();
    };
    if (Status written = put(data); !written.ok()) {
      (void)put(old);
      (void)::fsync(fd);
      return Status::IOError(path, "cannot write: " + written.message() +
                                       "; its old bytes were put back");
    }
    if (::fsync(fd) != 0) {
      return Status::IOError(path, "cannot flush: " + ErrnoText(errno));
    }
    if (const int error = file.Close(); error != 0) {
      return Status::IOError(path, "cannot write: " + ErrnoText(error));
    }
    return Status::Ok();
  }

  Result<std::string> ResolveLinks(const std::string& path) override {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return ReadError(path, errno);
    std::string result(resolved);
    std::free(resolved);
    return result;
  }

 private:
  // The file at `path` written as WriteFileAtomic says, taking the
  // permission bits of the file at `like` (`path` itself, or the original
  // of a backup); without the flushes when `flush` is false.
  Status WriteAtomic(const std::string& path, std::string_view data,
                     const std::string& like, bool flush) {
    if (path.empty()) return Status::IOError("(empty path)", "cannot write");
    // A replaced file keeps its permission bits.
    mode_t mode = 0666;
    struct stat old;
    const bool had_file =
        ::stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    const std::string temporary = TemporaryPathFor(path);
    const internal::TemporaryFileInUse in_use(temporary);
    int fd;
    do {
      fd = ::open(temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      return Status::IOError(
          path, "cannot create a temporary file: " + ErrnoText(errno));
    }
    FileDescriptor file(fd);

    auto fail = [&](std::string_view step, int error) {
      if (file.get() >= 0) file.Close();
      ::unlink(temporary.c_str());
      return Status::IOError(path, std::string(step) + ": " + ErrnoText(error));
    };

    // Root's new file would belong to root: it keeps its owner (before the
    // mode, which a change of owner may clear bits of).
    if (had_file && ::geteuid() == 0 &&
        (old.st_uid != 0 || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      return fail("cannot set the owner", errno);
    }
    if (had_file && ::fchmod(fd, old.st_mode & 07777) != 0) {
      return fail("cannot set permissions", errno);
    }
    if (Status written = WriteAll(fd, data); !written.ok()) {
      ::unlink(temporary.c_str());
      return Status::IOError(path, "cannot write: " + written.message());
    }
    if (flush && ::fsync(fd) != 0) return fail("cannot flush", errno);
#if defined(__linux__)
    // Unflushed, the bytes start on their way to the disk now, without
    // waiting, so that the flush that makes them durable later mostly finds
    // them there, and they tend to reach the disk before their rename does.
    if (!flush) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (const int error = file.Close(); error != 0) {
      ::unlink(temporary.c_str());
      return Status::IOError(path, "cannot write: " + ErrnoText(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      return fail("cannot replace", errno);
    }
    if (flush) SyncFolder(FolderOf(path));
    return Status::Ok();
  }

 public:
  Status Flush(const std::string& path) override {
    // Look before opening, as ReadFile does: only a file or a folder is
    // opened, never a device or a FIFO, and a link is not followed.
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return Status::Ok();
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) return Status::Ok();
    int fd;
    do {
      fd = ::open(path.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // Gone (or swapped for a link) since the look: nothing of it to keep.
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        return Status::Ok();
      }
      return Status::IOError(path,
                             "cannot flush to the disk: " + ErrnoText(errno));
    }
    FileDescriptor file(fd);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) != folder ||
        (!folder && !S_ISREG(st.st_mode))) {
      return Status::Ok();
    }
    if (folder) {
      // Some file systems refuse to sync a folder; what they hold of it is
      // then as durable as they make it.
      if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP &&
          errno != EROFS) {
        return Status::IOError(path,
                               "cannot flush to the disk: " + ErrnoText(errno));
      }
      return Status::Ok();
    }
#if defined(__linux__)
    // The bytes and the size; times that only say when are left to the
    // system.
    const int synced = ::fdatasync(fd);
#else
    const int synced = ::fsync(fd);
#endif
    if (synced != 0) {
      return Status::IOError(path,
                             "cannot flush to the disk: " + ErrnoText(errno));
    }
    return Status::Ok();
  }

  Status RemoveFile(const std::string& path) override {
    if (path.empty()) return ReadError(path, ENOENT);
    // Straight to unlink, which never removes a folder: a look first would
    // leave a moment in which another run's delete turns "already gone"
    // into a failure.
    if (::unlink(path.c_str()) == 0) return Status::Ok();
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return ReadError(path, error);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      return Status::IOError(path, "is a folder");
    }
    return Status::IOError(path, "cannot delete: " + ErrnoText(error));
  }

  Status RemoveEmptyDirectory(const std::string& path) override {
    if (::rmdir(path.c_str()) != 0) {
      const int error = errno;
      if (error == ENOENT) return Status::NotFound(path, "no such folder");
      return Status::IOError(path, "cannot remove folder: " + ErrnoText(error));
    }
    return Status::Ok();
  }

  Status MakeDirectory(const std::string& path) override {
    if (::mkdir(path.c_str(), 0777) == 0) return Status::Ok();
    const int error = errno;
    if (error != EEXIST) {
      return Status::IOError(path, "cannot create folder: " + ErrnoText(error));
    }
    // Something is there already: only a real folder will do. A link to a
    // folder would send every later write somewhere else.
    switch (Stat(path).kind) {
      case FileKind::kDirectory:
        return Status::Ok();
      case FileKind::kSymlink:
        return Status::Unsafe(path, "is a symbolic link, not a folder");
      default:
        return Status::IOError(path, "exists and is not a folder");
    }
  }

  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      const int error = errno;
      if (error == ENOENT) return Status::NotFound(path, "no such folder");
      if (error == ENOTDIR) return Status::IOError(path, "not a folder");
      return Status::IOError(path, ErrnoText(error));
    }
    const int dir_fd = ::dirfd(dir);
    std::vector<DirEntry> entries;
    entries.reserve(16);  // a character's folder: one allocation, no regrowth
    while (true) {
      errno = 0;
      const struct dirent* item = ::readdir(dir);
      if (item == nullptr) {
        const int error = errno;
        ::closedir(dir);
        if (error != 0) return Status::IOError(path, ErrnoText(error));
        break;
      }
      const std::string_view name = item->d_name;
      if (name == "." || name == "..") continue;
      DirEntry entry;
      entry.name.assign(name.data(), name.size());
      entry.hidden = IsHiddenName(name);
      // The listing itself tells what most names are; only links (is the
      // target a folder?) and file systems that leave the type open cost a
      // look of their own.
      switch (item->d_type) {
        case DT_REG:
          entry.kind = FileKind::kFile;
          break;
        case DT_DIR:
          entry.kind = FileKind::kDirectory;
          entry.is_dir = true;
          break;
        case DT_LNK: {
          entry.kind = FileKind::kSymlink;
          struct stat target;
          entry.is_dir = ::fstatat(dir_fd, item->d_name, &target, 0) == 0 &&
                         S_ISDIR(target.st_mode);
          break;
        }
        case DT_UNKNOWN:
          KindByLooking(dir_fd, item->d_name, entry);
          break;
        default:  // FIFOs, sockets, devices
          entry.kind = FileKind::kOther;
          break;
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

 private:
  // Makes a rename durable. Best effort: some file systems refuse to sync
  // a folder, and the data is already safe in the file.
  static void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }
};

}  // namespace

namespace internal {

namespace {

#if defined(__linux__)
// When the process `pid` started, in seconds since 1970: the boot time in
// /proc/stat plus its start in clock ticks after boot (/proc/<pid>/stat).
// The boot time is whole seconds, so the answer may be up to a second
// early, never late. False when the system does not say.
bool ProcessStartTime(uint64_t pid, double& started) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return false;
  // The command name, in parentheses, may hold blanks and parentheses of
  // its own: the fields counted start after the last ')'.
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return false;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  // The state is the third field of the line, the start time the 22nd.
  for (int n = 3; n < 22; ++n) {
    if (!(fields >> field)) return false;
  }
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return false;
  std::ifstream system_stat("/proc/stat");
  unsigned long long boot = 0;
  bool found = false;
  while (std::getline(system_stat, line)) {
    if (line.rfind("btime ", 0) == 0) {
      std::istringstream value(line.substr(6));
      found = static_cast<bool>(value >> boot);
      break;
    }
  }
  const long per_second = ::sysconf(_SC_CLK_TCK);
  if (!found || per_second <= 0) return false;
  started = static_cast<double>(boot) +
            static_cast<double>(ticks) / static_cast<double>(per_second);
  return true;
}
#endif

}  // namespace

bool OtherProcessMayWrite(uint64_t pid, const std::string& path) {
  // No process has id 0 or one beyond what pid_t holds.
  if (pid == 0 || pid > static_cast<uint64_t>(INT32_MAX)) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
#if defined(__linux__)
  struct stat st;
  double started = 0;
  if (::lstat(path.c_str(), &st) != 0 || !ProcessStartTime(pid, started)) {
    return true;
  }
  const double changed = static_cast<double>(st.st_mtim.tv_sec) +
                         static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  // A margin for the clock's steps: a process started well after the file
  // was last written is not its writer.
  constexpr double kMarginSeconds = 2;
  return started <= changed + kMarginSeconds;
#else
  (void)path;
  return true;
#endif
}

}  // namespace internal

FileSystem& FileSystem::Default() {
  static PosixFileSystem* const file_system = new PosixFileSystem();
  return *file_system;
}

}  // namespace zendri
