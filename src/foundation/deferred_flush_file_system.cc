#include "foundation/deferred_flush_file_system.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/paths.h"

namespace zendri {
namespace {

// How many flushes are in flight at once. A flush only waits on the disk,
// and a journaling file system commits the flushes that wait together as
// one, so the more wait at once, the fewer commits: on an ext4 disk, the
// tag variants of 2,167 definitions took 0.28 s on 8 threads, 0.15-0.22 s
// on 32. The threads cost no CPU while they wait.
constexpr size_t kFlushThreads = 32;
// Below this many paths, threads cost more than they save.
constexpr size_t kPathsWorthThreads = 16;

// fs.Flush of each of `paths`, spread over up to `threads` threads (the
// calling thread one of them). The failure of the earliest path, or Ok.
Status FlushEach(FileSystem& fs, const std::vector<std::string>& paths,
                 size_t threads) {
  std::atomic<size_t> next{0};
  std::mutex mutex;
  size_t failed_at = paths.size();  // guarded by mutex
  Status failure;                   // guarded by mutex
  std::exception_ptr thrown;        // guarded by mutex
  auto work = [&] {
    try {
      for (size_t i = next++; i < paths.size(); i = next++) {
        Status flushed = fs.Flush(paths[i]);
        if (flushed.ok()) continue;
        const std::lock_guard<std::mutex> lock(mutex);
        if (i < failed_at) {
          failed_at = i;
          failure = std::move(flushed);
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (!thrown) thrown = std::current_exception();
      next = paths.size();
    }
  };
  {
    std::vector<std::jthread> helpers;
    threads = std::min(threads, paths.size());
    try {
      for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those started and this one do it all.
    }
    work();
  }  // the helpers are joined here
  if (thrown) std::rethrow_exception(thrown);
  return failure;
}

// The folder whose entries name `path`.
std::string FolderNaming(const std::string& path) {
  std::string folder = FolderOfPath(path);
  if (folder.empty()) {
    folder = !path.empty() && IsPathSeparator(path[0]) ? path.substr(0, 1)
                                                       : std::string(".");
  }
  return folder;
}

}  // namespace

Status DeferredFlushFileSystem::Noted(Status status, const std::string& path,
                                      bool file) {
  if (!status.ok()) return status;
  std::string folder = FolderNaming(path);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (file) files_.insert(path);
  folders_.insert(std::move(folder));
  return status;
}

Status DeferredFlushFileSystem::WriteFileAtomic(const std::string& path,
                                                std::string_view data) {
  return WriteFileAtomicUnflushed(path, data, path);
}

Status DeferredFlushFileSystem::WriteFileAtomicLike(const std::string& path,
                                                    std::string_view data,
                                                    const std::string& like) {
  return WriteFileAtomicUnflushed(path, data, like);
}

Status DeferredFlushFileSystem::WriteFileAtomicUnflushed(
    const std::string& path, std::string_view data, const std::string& like) {
  return Noted(inner().WriteFileAtomicUnflushed(path, data, like), path,
               /*file=*/true);
}

Status DeferredFlushFileSystem::RemoveFile(const std::string& path) {
  return Noted(inner().RemoveFile(path), path, /*file=*/false);
}

Status DeferredFlushFileSystem::RemoveEmptyDirectory(const std::string& path) {
  return Noted(inner().RemoveEmptyDirectory(path), path, /*file=*/false);
}

Status DeferredFlushFileSystem::MakeDirectory(const std::string& path) {
  return Noted(inner().MakeDirectory(path), path, /*file=*/false);
}

Status DeferredFlushFileSystem::FlushChanges() {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    files.assign(files_.begin(), files_.end());
    folders.assign(folders_.begin(), folders_.end());
    files_.clear();
    folders_.clear();
  }
  // Every file's bytes first, then the folders that name them. A file
  // reaches its name through a rename that may already have reached the
  // disk on its own; once its bytes are durable too, a power cut can no
  // longer bring it back empty. Flushing the folders after the files means
  // the last step, the one that makes every rename and delete durable,
  // never publishes a file whose bytes are still only in memory.
  const size_t threads = inner().ThreadSafe() ? kFlushThreads : 1;
  auto threads_for = [threads](const std::vector<std::string>& paths) {
    return paths.size() >= kPathsWorthThreads ? threads : 1;
  };
  Status files_flushed = FlushEach(inner(), files, threads_for(files));
  Status folders_flushed = FlushEach(inner(), folders, threads_for(folders));
  return files_flushed.ok() ? folders_flushed : files_flushed;
}

}  // namespace zendri
