// The base of every FileSystem that stands in front of another one (a
// cache, a counter, a fault injector): each call goes on to the wrapped
// file system unchanged, so a wrapper overrides only the calls it watches or
// changes and never falls back on a default that does something else. Every
// call of FileSystem is pure, so a call added there leaves this class
// abstract - and every wrapper unbuildable - until it is forwarded here.
// ReadFileShared alone is not forwarded: it is ReadFile's bytes held to be
// shared, and its default reads through this object's own ReadFile, so a
// wrapper that watches or changes reads sees these too.
#ifndef ZENDRI_FOUNDATION_FORWARDING_FILE_SYSTEM_H_
#define ZENDRI_FOUNDATION_FORWARDING_FILE_SYSTEM_H_

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"

namespace zendri {

class ForwardingFileSystem : public FileSystem {
 public:
  // `inner` must outlive this object.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Not forwarded: a wrapper that keeps state of its own says itself
  // whether several threads may call it at once. The default says no.
  bool ThreadSafe() const override { return false; }

  Result<std::string> ReadFile(const std::string& path) override {
    return inner_.ReadFile(path);
  }
  FileInfo Stat(const std::string& path) override { return inner_.Stat(path); }
  FileInfo StatFollow(const std::string& path) override {
    return inner_.StatFollow(path);
  }
  Result<FileInfo> TryStat(const std::string& path) override {
    return inner_.TryStat(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return inner_.WriteFileAtomic(path, data);
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return inner_.WriteFileAtomicLike(path, data, like);
  }
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    return inner_.WriteFileInPlace(path, data);
  }
  Result<std::string> ResolveLinks(const std::string& path) override {
    return inner_.ResolveLinks(path);
  }
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    return inner_.WriteFileAtomicUnflushed(path, data, like);
  }
  Status Flush(const std::string& path) override { return inner_.Flush(path); }
  Status RemoveFile(const std::string& path) override {
    return inner_.RemoveFile(path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    return inner_.RemoveEmptyDirectory(path);
  }
  Status MakeDirectory(const std::string& path) override {
    return inner_.MakeDirectory(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    return inner_.ListDirectory(path);
  }

 protected:
  FileSystem& inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_FORWARDING_FILE_SYSTEM_H_
