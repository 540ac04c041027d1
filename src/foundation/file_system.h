// The file layer: every read, write, rename and delete that Zendri makes goes
// through a FileSystem, so tests can count reads or make the n-th write fail.
// FileSystem::Default() is the real disk (POSIX or Windows sibling file).
//
// Paths are bytes everywhere. On Windows each component of a path (the text
// between separators) is opened as UTF-8 when it is valid UTF-8, else in the
// ANSI code page, so a folder listed by Zendri and a file name taken from a
// character's definition in its maker's code page join into a path that
// opens; names that ListDirectory gives back are UTF-8, so they round-trip.
#ifndef ZENDRI_FOUNDATION_FILE_SYSTEM_H_
#define ZENDRI_FOUNDATION_FILE_SYSTEM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

namespace zendri {

enum class FileKind { kMissing, kFile, kDirectory, kSymlink, kOther };

struct FileInfo {
  FileKind kind = FileKind::kMissing;
  uint64_t size = 0;
  bool hidden = false;  // hidden or system file (dot files on POSIX)
  // Marked read-only: on POSIX its mode gives its owner no write bit, on
  // Windows it has the read-only attribute. The bits themselves, so a run as
  // root sees it read-only too.
  bool read_only = false;
  // How many names (hard links) the file has; 1 where the system cannot
  // tell. Replacing a file of several names through one of them would part
  // that name from the others.
  uint32_t links = 1;
};

struct DirEntry {
  std::string name;
  FileKind kind = FileKind::kMissing;  // what the name itself is (no follow)
  bool is_dir = false;                 // true also for a link to a folder
  bool hidden = false;
};

// Every call but ThreadSafe() is pure, so that a file system says for each
// what it does and a wrapper (ForwardingFileSystem) cannot miss one. Where
// a call has a plain meaning for file systems without links or permissions,
// FileSystem::<call> gives it, for such file systems to pass on to.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The real file system of this machine.
  static FileSystem& Default();

  // True when every method may be called from several threads at once
  // (the real file systems), so callers may spread independent work such
  // as reading many folders over threads. False by default: a file system
  // that keeps counts or scripted faults is used from one thread only.
  virtual bool ThreadSafe() const { return false; }

  // The whole file as bytes. NotFound when missing, IOError when it cannot
  // be read (a folder, no permission, a FIFO or device: anything that is not
  // a regular file is refused without opening it, so without waiting on it
  // either). Links are followed. The file is read up to the size it had
  // when opened, so one another program keeps appending to still ends;
  // IOError "not enough memory to read it" when it is too large to hold.
  virtual Result<std::string> ReadFile(const std::string& path) = 0;
  // ReadFile's bytes, held so that several readers share them without a
  // copy. The default reads with ReadFile; a file system that keeps what it
  // read gives the bytes it keeps.
  virtual Result<std::shared_ptr<const std::string>> ReadFileShared(
      const std::string& path);
  // What `path` is, without following a final symbolic link. Never fails:
  // anything that cannot be asked about is kMissing.
  virtual FileInfo Stat(const std::string& path) = 0;
  // The same, following links (what the game would open).
  virtual FileInfo StatFollow(const std::string& path) = 0;
  // Stat, telling an error apart from absence: kMissing only when nothing
  // is there (the name, or a folder on the way to it, does not exist);
  // IOError naming `path` and the system's reason when it could not be
  // asked about (no permission to look into its folder, an I/O error). For
  // every look where taking an error for "missing" would delete the wrong
  // thing or report work as done.
  virtual Result<FileInfo> TryStat(const std::string& path) = 0;
  // Writes `data` to a temporary file beside `path`, flushes it and renames
  // it over `path`, so `path` holds either its old bytes or all the new ones.
  // On failure the temporary file is removed and `path` is as before;
  // IOError names `path` and the system's reason. A symbolic link at `path`
  // is replaced, never written through; a replaced file keeps its
  // permission bits. The write is durable when it returns.
  virtual Status WriteFileAtomic(const std::string& path,
                                 std::string_view data) = 0;
  // WriteFileAtomic, with the new file taking the permission bits (and, as
  // root, the owner) of the file at `like` rather than of the one it
  // replaces: a backup of a private file is private from its first byte.
  // Where `like` is no file, as WriteFileAtomic. The plain form is
  // WriteFileAtomic (Windows: the folder's permissions serve both files).
  virtual Status WriteFileAtomicLike(const std::string& path,
                                     std::string_view data,
                                     const std::string& like) = 0;
  // Changes the file at `path` (a regular file, not a link) to hold `data`
  // in place, so every name it has (hard links) keeps showing the same
  // file. Room for `data` is taken before a byte changes, so a full disk
  // leaves the file as it was; a write that fails half-way puts the old
  // bytes back; the file is flushed before this returns. What cannot be
  // promised in place: a process killed (or power lost) in the middle of
  // the write leaves part old and part new bytes, which is why callers
  // keep a backup first. IOError naming `path` and the reason. The plain
  // form, for file systems that have no files of several names, refuses.
  virtual Status WriteFileInPlace(const std::string& path,
                                  std::string_view data) = 0;
  // The file `path` names once every symbolic link (and junction) on the
  // way is followed, as an absolute path. NotFound when a link leads
  // nowhere, IOError when the path cannot be followed (a loop). The plain
  // form, for file systems without links, gives `path` back.
  virtual Result<std::string> ResolveLinks(const std::string& path) = 0;

  // WriteFileAtomicLike without the flushes: the temporary file is renamed
  // into place without being flushed first, and the rename is not flushed
  // either, so the write costs no wait on the disk. For files that can be
  // made again, written by a caller that makes them durable itself with
  // Flush (DeferredFlushFileSystem does both). The process killed leaves
  // each file old or new, as WriteFileAtomic does; after a power cut before
  // Flush, a file may come back empty or short on file systems that do not
  // order data before renames, or its rename may be lost. The plain form,
  // for file systems with nothing to flush, is WriteFileAtomicLike.
  virtual Status WriteFileAtomicUnflushed(const std::string& path,
                                          std::string_view data,
                                          const std::string& like) = 0;
  // Makes what stands at `path` durable: a file's bytes, or a folder's
  // entries (the names made, replaced or removed in it). Ok when it reached
  // the disk, and when nothing stands there any more (nothing of it is left
  // to keep) or it is neither file nor folder; IOError naming `path` and the
  // system's reason when it could not be flushed. A link is not followed.
  // Touches no contents. The plain form, for file systems with nothing to
  // flush, is Ok.
  virtual Status Flush(const std::string& path) = 0;
  // Deletes a file (never a folder; a link itself, not its target).
  // NotFound when missing, IOError for a folder or when deletion fails.
  virtual Status RemoveFile(const std::string& path) = 0;
  // Removes a folder only when it is empty; NotFound when missing, IOError
  // otherwise.
  virtual Status RemoveEmptyDirectory(const std::string& path) = 0;
  // Creates one folder (not the ones above it); ok when it already exists
  // as a folder. Unsafe when a symbolic link stands there (even to a folder),
  // IOError when something else does or the folder above is missing.
  virtual Status MakeDirectory(const std::string& path) = 0;
  // The names in a folder ("." and ".." left out), in no particular order.
  virtual Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) = 0;
};

// Temporary files. WriteFileAtomic writes `name` first to
// ".<name>.zendri-tmp-<process id>-<counter>" in the same folder, so that a
// write cut short by a killed process leaves a file whose name says it is
// Zendri's and which file it was for. A name too long for that to fit in
// 255 bytes (the longest file name most file systems take) is shortened,
// at a UTF-8 character boundary, and ends in "~" and 16 hex digits of a
// hash of the whole name, so the temporary name still fits and still tells
// which file it was for.
//
// The path of the next temporary file for `path` (folder kept as given).
std::string TemporaryPathFor(std::string_view path);
// True when the file name `entry` is a temporary file Zendri made for a file
// named `name` (any process, any counter).
bool IsTemporaryFileOf(std::string_view entry, std::string_view name);
// True when the file name `entry` is a temporary file Zendri made for any
// file.
bool IsTemporaryFileName(std::string_view entry);
// Deletes from `folder` the temporary files an interrupted write left: those
// made for a file named `name`, or for any name when `name` is empty. Only
// regular files and links directly in `folder` are deleted, and none for
// which `keep` (when given) answers true, nor one whose writer may still be
// at work: this process's own writes under way, and those of another
// process that still runs and started before the file was last changed (a
// file whose writer's process id now belongs to a later process is a
// leftover). A folder that is missing or cannot be listed is left alone.
// Call it while holding the lock that keeps other runs from writing there
// (folder_lock.h). Returns how many were deleted.
int RemoveLeftoverTemporaryFiles(
    FileSystem& fs, const std::string& folder, std::string_view name,
    const std::function<bool(const std::string& path)>& keep = nullptr);

// The reason a C library error number (errno) stands for, as Zendri's
// messages say it: "permission denied", "too many open files", "a loop of
// links", "not a folder" and "is a folder" in its own words, any other in
// the system's.
std::string ErrnoReason(int error);

// True when `path` is a regular file (links followed) of at least one byte:
// an empty file counts as absent.
bool FileExists(FileSystem& fs, const std::string& path);
bool DirectoryExists(FileSystem& fs, const std::string& path);

// Finds `path` as written, else resolves it one component at a time without
// regard to the case of A-Z, the way Windows matches names; blanks and dots at
// the very end are ignored as Windows ignores them. Only components after
// `base` are resolved (base itself is taken as it stands); an absolute
// `relative` is resolved from its root instead (JoinCharacterPath). A
// `relative` that ends in a separator names a folder: the result ends in
// one too, so it is never taken for a file. Returns the path that exists,
// or `path` with the trailing blanks and dots removed when nothing matches.
std::string ResolveCaseInsensitive(FileSystem& fs, std::string_view base,
                                   std::string_view relative);

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_FILE_SYSTEM_H_
