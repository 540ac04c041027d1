// A file system in front of another for the work on one character folder:
// the definitions of a folder usually name the same states, command and
// animation files, and the case-insensitive lookups of each ask for the same
// listings, so each file is read once and each folder listed once, however
// many definitions ask. Writes, deletes and new folders go straight through
// and keep what is remembered true; every other call (links, flushes) is
// passed on as it is. Made for one folder's characters, then dropped, so
// memory stays that of one folder. Used from one thread.
#ifndef ZENDRI_ENGINE_FOLDER_CACHE_H_
#define ZENDRI_ENGINE_FOLDER_CACHE_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"

namespace zendri {

class FolderCacheFileSystem : public ForwardingFileSystem {
 public:
  explicit FolderCacheFileSystem(FileSystem& fs) : ForwardingFileSystem(fs) {}

  // A file read successfully is answered from memory until it is written
  // or removed through this object; failures are asked again, and so are
  // files of more than 16 MiB (read again rather than held twice).
  Result<std::string> ReadFile(const std::string& path) override;
  // The same bytes, shared rather than copied.
  Result<std::shared_ptr<const std::string>> ReadFileShared(
      const std::string& path) override;
  // Remembered until the next change made through this object. A name that
  // the remembered listing of its folder does not hold is missing without
  // asking (names alike but for letter case or trailing blanks and dots,
  // which Windows opens as one, are asked about).
  FileInfo Stat(const std::string& path) override;
  FileInfo StatFollow(const std::string& path) override;
  // Remembered as Stat; an error, and a remembered "missing", are asked
  // again.
  Result<FileInfo> TryStat(const std::string& path) override;
  // Remembered; a change made through this object is carried into the
  // remembered listing of its folder.
  Result<std::vector<DirEntry>> ListDirectory(const std::string& path) override;

  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override;
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override;
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override;
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override;
  Status RemoveFile(const std::string& path) override;
  Status RemoveEmptyDirectory(const std::string& path) override;
  Status MakeDirectory(const std::string& path) override;

 private:
  // Whether the remembered listing of the folder of `path` shows that
  // nothing is there.
  bool ListedAsMissing(const std::string& path) const;
  // `name` in `folder` is now `kind` (kMissing: gone); stats are forgotten.
  void Changed(const std::string& path, FileKind kind);
  // `status`, the outcome of a change of `path` that leaves it `kind` when
  // it succeeds, carried into what is remembered. A failed change is asked
  // about again, since even a failed change may have changed what stands
  // there.
  Status Tracked(Status status, const std::string& path, FileKind kind);

  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> reads_;
  std::map<std::string, FileInfo, std::less<>> stats_;
  std::map<std::string, FileInfo, std::less<>> follows_;
  std::map<std::string, std::vector<DirEntry>, std::less<>> listings_;
};

}  // namespace zendri

#endif  // ZENDRI_ENGINE_FOLDER_CACHE_H_
