/*
 * Keeps a folder or file to one thread at a time, first through a table shared by the whole
 * process, then through the system's own lock. LockFolder derives the key and LockKey tries it,
 * once or until a deadline. The FolderLock that comes back carries just the key, and its release
 * counts the table entry down. LockFileForChange builds on both: it finds the file to be written,
 * locks its folder, checks that the path still leads there, locks a hard-linked file too and then
 * clears leftovers.
 */
#include "foundation/folder_lock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/folder_lock_internal.h"
#include "foundation/paths.h"

namespace zendri {

namespace {

// The locks this process holds, by key: which thread, how many times, and
// the system's handle.
struct Held {
  std::thread::id owner;
  int count = 0;
  intptr_t handle = -1;
  // False when the table alone keeps the lock; `handle` then stays -1 and must not be passed to
  // ReleaseSystemLock.
  bool system = false;
};

// Never deleted, like the table below, so a FolderLock destroyed late in the program's exit still
// finds both.
std::mutex& HeldMutex() {
  static std::mutex* const mutex = new std::mutex();
  return *mutex;
}

std::map<std::string, Held>& HeldLocks() {
  static auto* const held = new std::map<std::string, Held>();
  return *held;
}

// Atomic because AllowRunsWithoutRefusedLocks sets it without holding HeldMutex.
std::atomic<bool> allow_refused_locks{false};

enum class Take { kTaken, kBusy, kRefused };

// One try: kTaken when this thread now holds `key`, the key of `path` (once
// more); kRefused, with the system's `error`, when the system will not lock
// it.
Take TryTake(const std::string& path, const std::string& key, bool is_file,
             int& error) {
  // Held across the system's try as well, so that two threads cannot both miss the key and both
  // add it. The try does not wait for a busy lock, so other threads are not kept out for long.
  const std::lock_guard<std::mutex> guard(HeldMutex());
  auto& held = HeldLocks();
  const auto found = held.find(key);
  if (found != held.end()) {
    if (found->second.owner != std::this_thread::get_id()) return Take::kBusy;
    ++found->second.count;
    return Take::kTaken;
  }
  Held entry;
  entry.owner = std::this_thread::get_id();
  entry.count = 1;
  switch (internal::TrySystemLock(path, key, is_file, entry.handle, error)) {
    case internal::SystemLock::kBusy:
      return Take::kBusy;
    case internal::SystemLock::kRefused:
      // When allowed, the entry is still added with `system` false, so other threads of this
      // process are refused as usual.
      if (!allow_refused_locks.load()) return Take::kRefused;
      break;
    case internal::SystemLock::kTaken:
      entry.system = true;
      break;
    case internal::SystemLock::kNone:
      break;
  }
  held.emplace(key, entry);
  return Take::kTaken;
}

// The file a write of `path` replaces (FileChangeLock::target).
std::string WrittenFile(FileSystem& fs, const std::string& path) {
  if (fs.Stat(path).kind != FileKind::kSymlink) return path;
  Result<std::string> resolved = fs.ResolveLinks(path);
  return resolved.ok() ? std::move(resolved).value() : path;
}

// The folder of `path` as a lock or a listing takes it.
std::string FolderOfFile(const std::string& path) {
  std::string folder = FolderOfPath(path);
  if (folder.empty()) {
    folder = !path.empty() && IsPathSeparator(path.front())
                 ? std::string(1, kPathSeparator)
                 : std::string(".");
  }
  return folder;
}

}  // namespace

Result<FolderLock> LockKey(const std::string& shown, const std::string& path,
                           std::string key, bool is_file, LockWait wait) {
  // An empty key means "holds nothing" to FolderLock: its Release would return early and leave the
  // table entry behind for good.
  if (key.empty()) key = "(empty)";
  using std::chrono::steady_clock;
  // Long enough for any read-change-write of a settings file.
  const auto give_up = steady_clock::now() + std::chrono::seconds(10);
  int error = 0;
  while (true) {
    const Take take = TryTake(path, key, is_file, error);
    if (take == Take::kTaken) break;
    if (take == Take::kRefused) {
      return Status::IOError(shown, std::string(kLockRefusedText) + " (" +
                                        ErrnoReason(error) + ")");
    }
    // Checked after a try, so even kRefuseAtOnce gets one; a refusal by the system is never
    // retried.
    if (wait == LockWait::kRefuseAtOnce || steady_clock::now() >= give_up) {
      return Status::IOError(shown, kFolderBusyText);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return FolderLock(std::move(key));
}

void AllowRunsWithoutRefusedLocks(bool allow) { allow_refused_locks = allow; }

// The source's key is emptied, so one count in the table still has exactly one owner to release
// it.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : key_(std::exchange(other.key_, std::string())) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    key_ = std::exchange(other.key_, std::string());
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (key_.empty()) return;
  const std::lock_guard<std::mutex> guard(HeldMutex());
  auto& held = HeldLocks();
  const auto found = held.find(key_);
  // Taken twice by one thread, the count is 2: the first release leaves 1 and keeps the system's
  // lock, the second reaches 0 and gives it up.
  if (found != held.end() && --found->second.count == 0) {
    if (found->second.system) internal::ReleaseSystemLock(found->second.handle);
    held.erase(found);
  }
  key_.clear();
}

Result<FolderLock> LockFolder(const std::string& folder, LockWait wait) {
  return LockKey(folder.empty() ? "." : folder, folder,
                 internal::FolderLockKey(folder), /*is_file=*/false, wait);
}

std::string FolderIdentity(const std::string& folder) {
  return internal::FolderIdentity(folder);
}

Result<FileChangeLock> LockFileForChange(FileSystem& fs,
                                         const std::string& path, LockWait wait,
                                         const std::vector<std::string>& also) {
  // A link may be changed to lead elsewhere while the lock is awaited: the
  // folder locked is checked to be the one written to, a few times over.
  for (int attempt = 0; attempt < 8; ++attempt) {
    FileChangeLock change;
    change.target_ = WrittenFile(fs, path);
    const std::string folder = FolderOfFile(change.target_);
    Result<FolderLock> lock = LockFolder(folder, wait);
    if (!lock.ok()) return lock.status();
    // Asked again now that the lock is held. On a mismatch `lock` goes out of scope, which frees
    // the wrong folder before the next attempt.
    if (WrittenFile(fs, path) != change.target_) continue;
    change.folder_ = std::move(lock).value();
    const FileInfo info = fs.StatFollow(change.target_);
    if (info.kind == FileKind::kFile && info.links > 1) {
      Result<FolderLock> file = LockKey(change.target_, change.target_,
                                        internal::FolderLockKey(change.target_),
                                        /*is_file=*/true, wait);
      // Returning here destroys `change`, which releases the folder's lock too.
      if (!file.ok()) return file.status();
      change.file_ = std::move(file).value();
    }
    // Done under the lock, so that a temporary file still in use by another run that holds it is
    // not deleted.
    RemoveLeftoverTemporaryFiles(fs, folder, FileNameOfPath(change.target_));
    const std::string own_folder = FolderOfFile(path);
    for (const std::string& name : also) {
      RemoveLeftoverTemporaryFiles(fs, own_folder, name);
    }
    return change;
  }
  return Status::IOError(path,
                         "is a link that keeps changing where it leads; not "
                         "changed");
}

}  // namespace zendri
