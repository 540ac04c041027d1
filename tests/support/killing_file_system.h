// FileSystems for tests that act just before each change of the disk:
// ChangeWatchingFileSystem, the real disk with a hook, and on it
// KillingFileSystem, which stops the code under test as a killed process
// stops: KillingFileSystem(n) throws Killed just before the n-th
// change of the disk (a write, a delete, a new or removed folder), so
// nothing after that point happens and no clean-up code runs. A write
// stopped so leaves half its bytes in its temporary file, as a process
// killed in the middle of it does. Everything else goes to the real disk.
#ifndef ZENDRI_TESTS_SUPPORT_KILLING_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_KILLING_FILE_SYSTEM_H_

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "support/real_disk_file_system.h"

namespace zendri::testing {

// The real disk, with BeforeChange called before each write (with its
// bytes), delete, and new or removed folder.
class ChangeWatchingFileSystem : public RealDiskFileSystem {
 public:
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    BeforeChange(path, &data);
    return RealDiskFileSystem::WriteFileAtomic(path, data);
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    BeforeChange(path, &data);
    return RealDiskFileSystem::WriteFileAtomicLike(path, data, like);
  }
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    BeforeChange(path, &data);
    return RealDiskFileSystem::WriteFileInPlace(path, data);
  }
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    BeforeChange(path, &data);
    return RealDiskFileSystem::WriteFileAtomicUnflushed(path, data, like);
  }
  Status RemoveFile(const std::string& path) override {
    BeforeChange(path, nullptr);
    return RealDiskFileSystem::RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    BeforeChange(path, nullptr);
    return RealDiskFileSystem::RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    BeforeChange(path, nullptr);
    return RealDiskFileSystem::MakeDirectory(path);
  }

 protected:
  // `data` is the bytes of a write, nullptr for the other changes.
  virtual void BeforeChange(const std::string& path,
                            const std::string_view* data) = 0;
};

class KillingFileSystem : public ChangeWatchingFileSystem {
 public:
  struct Killed {};

  explicit KillingFileSystem(int kill_at) : kill_at_(kill_at) {}
  int changes() const { return changes_; }

 protected:
  void BeforeChange(const std::string& path,
                    const std::string_view* data) override {
    if (++changes_ != kill_at_) return;
    if (data != nullptr) {
      std::ofstream(TemporaryPathFor(path), std::ios::binary)
          << data->substr(0, data->size() / 2);
    }
    throw Killed();
  }

 private:
  int kill_at_;
  int changes_ = 0;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_KILLING_FILE_SYSTEM_H_
