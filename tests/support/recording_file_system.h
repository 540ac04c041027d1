// A FileSystem for tests that does nothing but note each call, with its
// arguments, as one line ("WriteFileAtomicLike a.txt <bytes> like.txt"),
// and answers with values made from the path, so a test can see that a call
// made to a wrapper reached the wrapped file system as that same call, and
// that its answer came back unchanged.
#ifndef ZENDRI_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/file_system.h"

namespace zendri::testing {

class RecordingFileSystem : public FileSystem {
 public:
  // The calls so far, oldest first.
  const std::vector<std::string>& calls() const { return calls_; }
  void Clear() { calls_.clear(); }

  // The answers: reads give "bytes of <path>", stats a file of the path's
  // length (StatFollow: twice that, TryStat three times), ResolveLinks
  // "/resolved/<path>", listings one entry named after the path; every change
  // succeeds.
  Result<std::string> ReadFile(const std::string& path) override {
    Note("ReadFile " + path);
    return "bytes of " + path;
  }
  FileInfo Stat(const std::string& path) override {
    Note("Stat " + path);
    return FileInfo{FileKind::kFile, path.size(), false, false};
  }
  FileInfo StatFollow(const std::string& path) override {
    Note("StatFollow " + path);
    return FileInfo{FileKind::kFile, 2 * path.size(), false, false};
  }
  Result<FileInfo> TryStat(const std::string& path) override {
    Note("TryStat " + path);
    return FileInfo{FileKind::kFile, 3 * path.size(), false, false};
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return Changed("WriteFileAtomic " + path + " " + std::string(data));
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return Changed("WriteFileAtomicLike " + path + " " + std::string(data) +
                   " " + like);
  }
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    return Changed("WriteFileInPlace " + path + " " + std::string(data));
  }
  Result<std::string> ResolveLinks(const std::string& path) override {
    Note("ResolveLinks " + path);
    return "/resolved/" + path;
  }
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    return Changed("WriteFileAtomicUnflushed " + path + " " +
                   std::string(data) + " " + like);
  }
  Status Flush(const std::string& path) override {
    return Changed("Flush " + path);
  }
  Status RemoveFile(const std::string& path) override {
    return Changed("RemoveFile " + path);
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    return Changed("RemoveEmptyDirectory " + path);
  }
  Status MakeDirectory(const std::string& path) override {
    return Changed("MakeDirectory " + path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    Note("ListDirectory " + path);
    return std::vector<DirEntry>{{"in " + path, FileKind::kFile, false, false}};
  }

 private:
  void Note(std::string call) { calls_.push_back(std::move(call)); }
  Status Changed(std::string call) {
    Note(std::move(call));
    return Status::Ok();
  }

  std::vector<std::string> calls_;
};

// One call of each kind FileSystem has (ThreadSafe() aside), made through
// `fs`: `call` makes it and renders its answer as text, `recorded` is the
// line a RecordingFileSystem under `fs` notes for it, and `answer` the text
// of what RecordingFileSystem gives back. A wrapper that passes every call
// on unchanged shows `recorded` reaching the wrapped system once, and
// `answer` coming back, for each.
struct ForwardedCall {
  std::string recorded;
  std::string answer;
  std::function<std::string(FileSystem& fs)> call;
};
std::vector<ForwardedCall> EveryFileSystemCall();

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_RECORDING_FILE_SYSTEM_H_
