// A FileSystem for tests that passes every file operation on to the real
// disk. A test derives from it and overrides only the calls it watches or
// makes fail, calling RealDiskFileSystem::X to pass the rest on.
// Flush deferral and ThreadSafe() keep the FileSystem defaults (no deferral,
// not thread-safe), so a test double never changes how the shared real disk
// flushes.
#ifndef ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri::testing {

class RealDiskFileSystem : public FileSystem {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    return real_.ReadFile(path);
  }
  FileInfo Stat(const std::string& path) override { return real_.Stat(path); }
  FileInfo StatFollow(const std::string& path) override {
    return real_.StatFollow(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return real_.WriteFileAtomic(path, data);
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return real_.WriteFileAtomicLike(path, data, like);
  }
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    return real_.WriteFileInPlace(path, data);
  }
  Result<std::string> ResolveLinks(const std::string& path) override {
    return real_.ResolveLinks(path);
  }
  Status RemoveFile(const std::string& path) override {
    return real_.RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    return real_.RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    return real_.MakeDirectory(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    return real_.ListDirectory(path);
  }

 private:
  FileSystem& real_ = FileSystem::Default();
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_
