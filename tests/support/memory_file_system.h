// A file layer held in memory for tests: files by full path, folder
// listings derived from them, a count of the reads of each file (so a test
// can see that a catalogue walk opens every file once) and of the writes,
// and files that cannot be read and writes that fail, on request.
#ifndef ZENDRI_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/paths.h"

namespace zendri::testing {

// Paths are compared as strings; on Windows `/` and `\` name the same file,
// so there both are stored and looked up as `\`.
class MemoryFileSystem : public FileSystem {
 public:
  // Adds (or replaces) the file at folder/name.
  void Add(const std::string& folder, const std::string& name,
           std::string bytes) {
    files_[Key(JoinPath(folder, name))] = std::move(bytes);
  }
  // Adds (or replaces) the file at `path`.
  void Put(const std::string& path, std::string bytes) {
    files_[Key(path)] = std::move(bytes);
  }
  bool Has(const std::string& path) const {
    return files_.count(Key(path)) > 0;
  }
  // The bytes of the file at `path`; "" when there is none.
  std::string Bytes(const std::string& path) const {
    auto it = files_.find(Key(path));
    return it == files_.end() ? std::string() : it->second;
  }
  void AddFolder(const std::string& path) { folders_.insert(Key(path)); }
  // Reading `path` fails with IOError "permission denied".
  void MakeUnreadable(const std::string& path) {
    unreadable_.insert(Key(path));
  }
  // Every later WriteFileAtomic fails with IOError "disk full".
  void FailWrites() { fail_writes_ = true; }
  // WriteFileAtomic calls, failed ones included.
  int writes() const { return writes_; }
  void Remove(const std::string& path) { files_.erase(Key(path)); }
  int reads(const std::string& path) const {
    auto it = reads_.find(Key(path));
    return it == reads_.end() ? 0 : it->second;
  }
  int total_reads() const {
    int total = 0;
    for (const auto& [path, count] : reads_) total += count;
    return total;
  }

  Result<std::string> ReadFile(const std::string& path) override {
    ++reads_[Key(path)];
    if (unreadable_.count(Key(path)) > 0) {
      return Status::IOError(path, "permission denied");
    }
    auto it = files_.find(Key(path));
    if (it == files_.end()) return Status::NotFound(path, "no such file");
    return it->second;
  }
  FileInfo Stat(const std::string& path) override {
    FileInfo info;
    if (auto it = files_.find(Key(path)); it != files_.end()) {
      info.kind = FileKind::kFile;
      info.size = it->second.size();
    } else if (folders_.count(Key(path)) > 0) {
      info.kind = FileKind::kDirectory;
    }
    return info;
  }
  FileInfo StatFollow(const std::string& path) override { return Stat(path); }
  // Looks never fail in memory.
  Result<FileInfo> TryStat(const std::string& path) override {
    return Stat(path);
  }
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    ++writes_;
    if (fail_writes_) return Status::IOError(path, "disk full");
    files_[Key(path)] = std::string(data);
    return Status::Ok();
  }
  // No permissions, links or flushes in memory: the plain forms.
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return FileSystem::WriteFileAtomicLike(path, data, like);
  }
  // No file has two names here.
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    return FileSystem::WriteFileInPlace(path, data);
  }
  Result<std::string> ResolveLinks(const std::string& path) override {
    return FileSystem::ResolveLinks(path);
  }
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    return FileSystem::WriteFileAtomicUnflushed(path, data, like);
  }
  Status Flush(const std::string& path) override {
    return FileSystem::Flush(path);
  }
  Status RemoveFile(const std::string& path) override {
    if (files_.erase(Key(path)) == 0) return Status::NotFound(path);
    return Status::Ok();
  }
  Status RemoveEmptyDirectory(const std::string& path) override {
    folders_.erase(Key(path));
    return Status::Ok();
  }
  Status MakeDirectory(const std::string& path) override {
    folders_.insert(Key(path));
    return Status::Ok();
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    std::vector<DirEntry> entries;
    const std::string prefix = Key(JoinPath(path, ""));
    // Reverse order, so nothing passes only because the listing was sorted.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
      const std::string& file = it->first;
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = file.substr(prefix.size());
      if (rest.find(kPathSeparator) != std::string::npos) continue;
      entries.push_back({rest, FileKind::kFile, false, rest.front() == '.'});
    }
    for (const std::string& folder : folders_) {
      if (folder.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string rest = folder.substr(prefix.size());
      if (rest.empty() || rest.find(kPathSeparator) != std::string::npos) {
        continue;
      }
      entries.push_back({rest, FileKind::kDirectory, true, false});
    }
    if (entries.empty() && folders_.count(Key(path)) == 0) {
      return Status::NotFound(path, "no such folder");
    }
    return entries;
  }

 private:
  static std::string Key(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
#endif
    return path;
  }

  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::map<std::string, int> reads_;
  std::set<std::string> unreadable_;
  bool fail_writes_ = false;
  int writes_ = 0;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
