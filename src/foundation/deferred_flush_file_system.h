// The file layer of a run whose files can be made again (a patch run's tag
// variants, an un-patch run's deletes): flushing each file to the disk
// before its rename is most of what such a run would cost, so through this
// wrapper every write is made unflushed and every change is remembered, and
// FlushChanges makes them durable together at the end - the files the run
// wrote and the folders whose entries it changed, nothing else on the disk.
// Only what passes through this object is deferred: anything written to the
// wrapped file system directly (user data such as Config.ini or a saved
// report, from this thread or any other) is flushed as it is written.
//
// What a crash leaves before FlushChanges has returned:
// - The process killed (or crashed) but the machine running: nothing
//   inconsistent. Each rename is whole, and the system's cache holds the
//   data, so every file is old or new; a patch run writes a character's tag
//   definition after its tag folder's files, so a definition never names
//   files that are not yet there.
// - Power lost, or the system crashed: a file written through this object
//   may come back empty or short on file systems that do not order data
//   before renames, or a rename or delete may be lost (the old file or
//   none). Only what was changed through this object is at risk - in a
//   patch run a tag variant, never a character's own files, which the run
//   only reads. Running again repairs it.
// Once FlushChanges has returned Ok, all of it survives a power cut.
#ifndef ZENDRI_FOUNDATION_DEFERRED_FLUSH_FILE_SYSTEM_H_
#define ZENDRI_FOUNDATION_DEFERRED_FLUSH_FILE_SYSTEM_H_

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"

namespace zendri {

class DeferredFlushFileSystem : public ForwardingFileSystem {
 public:
  // `inner` must outlive this object. Changes not flushed when it goes stay
  // unflushed: call FlushChanges first.
  explicit DeferredFlushFileSystem(FileSystem& inner)
      : ForwardingFileSystem(inner) {}

  // As thread-safe as the wrapped file system: what is remembered is kept
  // under a lock.
  bool ThreadSafe() const override { return inner().ThreadSafe(); }

  // Each write is the wrapped system's WriteFileAtomicUnflushed (`like` is
  // `path` for WriteFileAtomic); a write that succeeded is remembered, with
  // its folder.
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override;
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override;
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override;
  // Passed on; the folder of what was removed or made is remembered when
  // the call succeeded.
  Status RemoveFile(const std::string& path) override;
  Status RemoveEmptyDirectory(const std::string& path) override;
  Status MakeDirectory(const std::string& path) override;

  // Makes durable, with the wrapped system's Flush, each file written and
  // then each folder changed through this object since it was made or last
  // flushed, and forgets them. The flushes are spread over up to 32 threads
  // when the wrapped system is ThreadSafe(). Ok when all of it reached the
  // disk (or nothing changed); otherwise the IOError of the first file, in
  // byte order, that could not be flushed, else of the first such folder -
  // the files are in place but may not survive a power cut. Touches no
  // file's contents.
  Status FlushChanges();

 private:
  // `status`, the outcome of a change of `path`; when it succeeded, the
  // folder that names `path` is remembered, and `path` too when it is a
  // written `file`.
  Status Noted(Status status, const std::string& path, bool file);

  std::mutex mutex_;
  std::set<std::string> files_;    // guarded by mutex_
  std::set<std::string> folders_;  // guarded by mutex_
};

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_DEFERRED_FLUSH_FILE_SYSTEM_H_
