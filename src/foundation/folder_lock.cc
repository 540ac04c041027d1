#include "foundation/folder_lock.h"

#include <chrono>
#include <cstdint>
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
  bool system = false;
};

std::mutex& HeldMutex() {
  static std::mutex* const mutex = new std::mutex();
  return *mutex;
}

std::map<std::string, Held>& HeldLocks() {
  static auto* const held = new std::map<std::string, Held>();
  return *held;
}

// One try: true when this thread now holds `key`, the key of `folder`
// (once more).
bool TryTake(const std::string& folder, const std::string& key) {
  const std::lock_guard<std::mutex> guard(HeldMutex());
  auto& held = HeldLocks();
  const auto found = held.find(key);
  if (found != held.end()) {
    if (found->second.owner != std::this_thread::get_id()) return false;
    ++found->second.count;
    return true;
  }
  Held entry;
  entry.owner = std::this_thread::get_id();
  entry.count = 1;
  switch (internal::TrySystemLock(folder, key, entry.handle)) {
    case internal::SystemLock::kBusy:
      return false;
    case internal::SystemLock::kTaken:
      entry.system = true;
      break;
    case internal::SystemLock::kNone:
      break;
  }
  held.emplace(key, entry);
  return true;
}

}  // namespace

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
  if (found != held.end() && --found->second.count == 0) {
    if (found->second.system) internal::ReleaseSystemLock(found->second.handle);
    held.erase(found);
  }
  key_.clear();
}

Result<FolderLock> LockFolder(const std::string& folder, LockWait wait) {
  std::string key = internal::FolderLockKey(folder);
  if (key.empty()) key = "(empty)";
  using std::chrono::steady_clock;
  // Long enough for any read-change-write of a settings file.
  const auto give_up = steady_clock::now() + std::chrono::seconds(10);
  while (!TryTake(folder, key)) {
    if (wait == LockWait::kRefuseAtOnce || steady_clock::now() >= give_up) {
      return Status::IOError(folder.empty() ? "." : folder, kFolderBusyText);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return FolderLock(std::move(key));
}

std::string FolderIdentity(const std::string& folder) {
  return internal::FolderIdentity(folder);
}

Result<FolderLock> LockFileForChange(FileSystem& fs, const std::string& path,
                                     LockWait wait,
                                     const std::vector<std::string>& also) {
  std::string folder = FolderOfPath(path);
  if (folder.empty()) {
    folder = !path.empty() && IsPathSeparator(path.front())
                 ? std::string(1, kPathSeparator)
                 : std::string(".");
  }
  Result<FolderLock> lock = LockFolder(folder, wait);
  if (!lock.ok()) return lock;
  RemoveLeftoverTemporaryFiles(fs, folder, FileNameOfPath(path));
  for (const std::string& name : also) {
    RemoveLeftoverTemporaryFiles(fs, folder, name);
  }
  return lock;
}

}  // namespace zendri
