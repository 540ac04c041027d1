// A FileSystem for tests that stops the code under test as a killed
// process stops: KillingFileSystem(n) throws Killed just before the n-th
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

namespace zendri::testing {

class KillingFileSystem : public FileSystem {
 public:
  struct Killed {};

  explicit KillingFileSystem(int kill_at) : kill_at_(kill_at) {}
  int changes() const { return changes_; }

  Result<std::string> ReadFile(const std::string& path) override {
    return inner_.ReadFile(path);
  }
  FileInfo Stat(const std::string& path) override { return inner_.Stat(path); }
  FileInfo StatFollow(const std::string& path) override {
    return inner_.StatFollow(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    if (++changes_ == kill_at_) {
      std::ofstream(TemporaryPathFor(path), std::ios::binary)
          << data.substr(0, data.size() / 2);
      throw Killed();
    }
    return inner_.WriteFileAtomic(path, data);
  }
  Status RemoveFile(const std::string& path) override {
    Change();
    return inner_.RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    Change();
    return inner_.RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    Change();
    return inner_.MakeDirectory(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    return inner_.ListDirectory(path);
  }

 private:
  void Change() {
    if (++changes_ == kill_at_) throw Killed();
  }

  FileSystem& inner_ = FileSystem::Default();
  int kill_at_;
  int changes_ = 0;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_KILLING_FILE_SYSTEM_H_
