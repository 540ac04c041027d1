// The real file system on Windows, through the wide-character API so that
// every name opens whatever code page it was written in. Paths arrive as
// bytes and are turned into UTF-16 one component at a time (see
// file_system.h); names listed come back as UTF-8.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/file_system_internal.h"
#include "foundation/paths.h"
#include "foundation/windows_api.h"

namespace zendri {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if (c >= 0xc2 && c <= 0xdf) {
      length = 2;
      code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      length = 3;
      code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xd800 && code <= 0xdfff))) ||
        (length == 4 && (code < 0x10000 || code > 0x10ffff))) {
      return false;
    }
    i += length;
  }
  return true;
}

std::wstring Widen(std::string_view bytes, UINT code_page) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int wide_size =
      MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), wide_size);
  return wide;
}

// One component of a path: UTF-8 when it is valid UTF-8, else the ANSI code
// page's bytes. ASCII is both.
std::wstring WidenComponent(std::string_view bytes) {
  return Widen(bytes, IsValidUtf8(bytes) ? CP_UTF8 : CP_ACP);
}

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int bytes_size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                             nullptr, 0, nullptr, nullptr);
  if (bytes_size <= 0) return std::string();
  std::string bytes(static_cast<size_t>(bytes_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), bytes_size,
                      nullptr, nullptr);
  return bytes;
}

// The UTF-16 path the system calls take. Each component between separators
// is decoded on its own, so a folder name listed as UTF-8 and a file name
// taken from a character's definition in the code page make one path that
// names the right file. Paths too long for the plain calls become absolute
// `\\?\` paths.
std::wstring WidePath(std::string_view path) {
  std::wstring wide;
  wide.reserve(path.size());
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = begin;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    wide += WidenComponent(path.substr(begin, end - begin));
    if (end == path.size()) break;
    wide.push_back(path[end] == '/' ? L'/' : L'\\');
    begin = end + 1;
  }
  // The plain calls stop at MAX_PATH (less for folders, which must leave
  // room for an 8.3 name inside).
  constexpr size_t kPlainLimit = MAX_PATH - 12;
  if (wide.size() < kPlainLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD full_size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full_size == 0) return wide;
  std::wstring full(full_size, L'\0');
  const DWORD written =
      GetFullPathNameW(wide.c_str(), full_size, full.data(), nullptr);
  if (written == 0 || written >= full_size) return wide;
  full.resize(written);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The system's text for an error code, without the closing period and line
// end it comes with.
std::string ErrorText(DWORD error) {
  // The reasons every platform's messages give in the same words.
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "a loop of links";
    default:
      break;
  }
  wchar_t* buffer = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = size > 0 && buffer != nullptr ? std::wstring(buffer, size)
                                                    : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "system error " + std::to_string(error);
  return Utf8Of(text);
}

bool IsNotFoundError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

Status OpenError(const std::string& path, DWORD error) {
  if (IsNotFoundError(error)) return Status::NotFound(path, "no such file");
  return Status::IOError(path, ErrorText(error));
}

// Closes a handle on every way out of a scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now; false when closing failed.
  bool Close() {
    if (!valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Symbolic links and junctions are what Zendri treats as links; other
// reparse points (cloud placeholders, deduplicated files) are ordinary
// files and folders that happen to be stored specially.
bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

bool IsHiddenAttribute(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

// The reparse tag of `path` itself, 0 when it has none or cannot be asked.
DWORD ReparseTagOf(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
             ? data.dwReserved0
             : 0;
}

FileKind KindOfAttributes(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      IsLinkTag(reparse_tag)) {
    return FileKind::kSymlink;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::kOther;
  return FileKind::kFile;
}

// What `wide` is without following a final link. `error`, when given,
// receives the system's error code of a look that failed (0 otherwise).
FileInfo StatNoFollow(const std::wstring& wide, DWORD* error = nullptr) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (error != nullptr) *error = 0;
  if (wide.empty()) return FileInfo{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    if (error != nullptr) *error = GetLastError();
    return FileInfo{};
  }
  FileInfo info;
  const DWORD tag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                        ? ReparseTagOf(wide)
                        : 0;
  info.kind = KindOfAttributes(data.dwFileAttributes, tag);
  if (info.kind == FileKind::kFile) {
    info.size =
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  info.hidden = IsHiddenAttribute(data.dwFileAttributes);
  info.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return info;
}

// What `wide` is once every link is followed: the file or folder the system
// opens. Opening for no access reads no data and works on folders too.
FileInfo StatThroughLinks(const std::wstring& wide) {
  if (wide.empty()) return FileInfo{};
  Handle handle(CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return FileInfo{};
  FileInfo info;
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    info.kind = FileKind::kOther;
    return info;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(handle.get(), &data)) return FileInfo{};
  info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                  ? FileKind::kDirectory
                  : FileKind::kFile;
  if (info.kind == FileKind::kFile) {
    info.size =
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  info.hidden = IsHiddenAttribute(data.dwFileAttributes);
  info.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (info.kind == FileKind::kFile) info.links = data.nNumberOfLinks;
  return info;
}

bool WriteAll(HANDLE handle, std::string_view data, DWORD* error) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(
        std::min<size_t>(data.size(), static_cast<size_t>(1) << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, data.data(), chunk, &written, nullptr)) {
      *error = GetLastError();
      return false;
    }
    data.remove_prefix(written);
  }
  return true;
}

// The size of the open file; refused for what is no file on a disk:
// devices (CON, NUL, COM1, a pipe) open by name too.
Status SizeOfDiskFile(HANDLE file, const std::string& path,
                      LARGE_INTEGER& size) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return Status::IOError(path, "not a regular file");
  }
  if (!GetFileSizeEx(file, &size)) {
    return Status::IOError(path, ErrorText(GetLastError()));
  }
  return Status::Ok();
}

// Fills `bytes` from where the file is, up to its size, and cuts it where
// the file ended; the error code of a read that failed, else 0.
DWORD ReadUpTo(HANDLE file, std::string& bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const DWORD want = static_cast<DWORD>(
        std::min<size_t>(bytes.size() - filled, static_cast<size_t>(1) << 30));
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data() + filled, want, &got, nullptr)) {
      return GetLastError();
    }
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return 0;
}

// Why a file of `size` bytes could not be held in memory.
std::string TooLargeText(uint64_t size) {
  return "not enough memory to read it (" + std::to_string(size >> 20) + " MB)";
}

class WindowsFileSystem : public FileSystem {
 public:
  // No state of its own: each call goes straight to the system.
  bool ThreadSafe() const override { return true; }

  Result<std::string> ReadFile(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES) {
      return OpenError(path,
                       path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Status::IOError(path, "is a folder");
    }
    // Others may go on reading, writing or renaming the file meanwhile, as
    // they may on every other system.
    Handle file(CreateFileW(
        wide.c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
        nullptr));
    if (!file.valid()) return OpenError(path, GetLastError());
    LARGE_INTEGER size;
    if (Status sized = SizeOfDiskFile(file.get(), path, size); !sized.ok()) {
      return sized;
    }

    // The file as long as it was when opened: one that another program
    // keeps appending to (a log) is read up to there, not on for as long
    // as it grows; one that shrank meanwhile ends where its bytes end.
    const size_t length = static_cast<size_t>(size.QuadPart);
    std::string bytes;
    try {
      bytes.resize(length);
    } catch (const std::bad_alloc&) {
      return Status::IOError(path, TooLargeText(length));
    } catch (const std::length_error&) {
      return Status::IOError(path, TooLargeText(length));
    }
    if (DWORD error = ReadUpTo(file.get(), bytes); error != 0) {
      return Status::IOError(path, ErrorText(error));
    }
    return bytes;
  }

  FileInfo Stat(const std::string& path) override {
    if (path.empty()) return FileInfo{};
    return StatNoFollow(WidePath(path));
  }

  Result<FileInfo> TryStat(const std::string& path) override {
    if (path.empty()) return FileInfo{};
    DWORD error = 0;
    FileInfo info = StatNoFollow(WidePath(path), &error);
    if (error == 0 || IsNotFoundError(error)) return info;
    return Status::IOError(path, "cannot be looked at: " + ErrorText(error));
  }

  FileInfo StatFollow(const std::string& path) override {
    if (path.empty()) return FileInfo{};
    return StatThroughLinks(WidePath(path));
  }

  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    return WriteAtomic(path, data, /*flush=*/true);
  }

  // The folder's permissions serve the new file as they serve `like`.
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    return FileSystem::WriteFileAtomicLike(path, data, like);
  }

  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& /*like*/) override {
    return WriteAtomic(path, data, /*flush=*/false);
  }

  Status Flush(const std::string& path) override {
    if (path.empty()) return Status::Ok();
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Gone: nothing of it to keep. A link is not followed.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return Status::Ok();
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Flushing takes a handle that may write; the other sharers go on.
    Handle handle(
        CreateFileW(wide.c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT |
                        (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0),
                    nullptr));
    if (!handle.valid()) {
      const DWORD error = GetLastError();
      // A folder that cannot be opened to flush is as durable as the
      // system makes it (each rename was written through).
      if (folder || IsNotFoundError(error)) return Status::Ok();
      return Status::IOError(path,
                             "cannot flush to the disk: " + ErrorText(error));
    }
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) return Status::Ok();
    if (!FlushFileBuffers(handle.get()) && !folder) {
      return Status::IOError(
          path, "cannot flush to the disk: " + ErrorText(GetLastError()));
    }
    return Status::Ok();
  }

 private:
  // The file at `path` written as WriteFileAtomic says; without flushing
  // its bytes before the rename when `flush` is false. The rename itself
  // is written through either way.
  static Status WriteAtomic(const std::string& path, std::string_view data,
                            bool flush) {
    if (path.empty()) return Status::IOError("(empty path)", "cannot write");
    const std::wstring wide = WidePath(path);
    // A replaced file keeps its hidden and system marks. A file marked
    // read-only is not replaced at all: someone meant it to stay.
    const DWORD old_attributes = GetFileAttributesW(wide.c_str());
    const bool had_file =
        old_attributes != INVALID_FILE_ATTRIBUTES &&
        (old_attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (had_file && (old_attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Status::IOError(path, "cannot replace: the file is read-only");
    }

    const std::string temporary_path = TemporaryPathFor(path);
    const internal::TemporaryFileInUse in_use(temporary_path);
    const std::wstring temporary = WidePath(temporary_path);
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      return Status::IOError(
          path, "cannot create a temporary file: " + ErrorText(GetLastError()));
    }
    auto fail = [&](std::string_view step, DWORD error) {
      file.Close();
      DeleteFileW(temporary.c_str());
      return Status::IOError(path, std::string(step) + ": " + ErrorText(error));
    };

    DWORD error = 0;
    if (!WriteAll(file.get(), data, &error)) return fail("cannot write", error);
    if (flush && !FlushFileBuffers(file.get())) {
      return fail("cannot flush", GetLastError());
    }
    if (!file.Close()) return fail("cannot write", GetLastError());
    if (had_file) {
      const DWORD kept =
          old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (kept != 0 && !SetFileAttributesW(temporary.c_str(), kept)) {
        return fail("cannot set attributes", GetLastError());
      }
    }
    // The rename replaces a link at `path` itself, never what it points to.
    if (!MoveFileExW(temporary.c_str(), wide.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return fail("cannot replace", GetLastError());
    }
    return Status::Ok();
  }

 public:
  Status WriteFileInPlace(const std::string& path,
                          std::string_view data) override {
    Handle file(CreateFileW(
        WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return OpenError(path, GetLastError());
    LARGE_INTEGER size;
    if (Status sized = SizeOfDiskFile(file.get(), path, size); !sized.ok()) {
      return sized;
    }
    // The old bytes, to be put back should the write fail half-way.
    std::string old(static_cast<size_t>(size.QuadPart), '\0');
    if (DWORD error = ReadUpTo(file.get(), old); error != 0) {
      return Status::IOError(path, ErrorText(error));
    }
    auto put = [&](std::string_view bytes, DWORD* error) {
      LARGE_INTEGER start = {};
      LARGE_INTEGER end;
      end.QuadPart = static_cast<LONGLONG>(bytes.size());
      if (!SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) ||
          !SetEndOfFile(file.get()) ||
          !SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
        *error = GetLastError();
        return false;
      }
      return WriteAll(file.get(), bytes, error);
    };
    // Setting the end first takes the room before a byte changes.
    DWORD error = 0;
    if (!put(data, &error)) {
      DWORD ignored = 0;
      (void)put(old, &ignored);
      FlushFileBuffers(file.get());
      return Status::IOError(path, "cannot write: " + ErrorText(error) +
                                       "; its old bytes were put back");
    }
    if (!FlushFileBuffers(file.get())) {
      return Status::IOError(path,
                             "cannot flush: " + ErrorText(GetLastError()));
    }
    return Status::Ok();
  }

  Result<std::string> ResolveLinks(const std::string& path) override {
    Handle file(CreateFileW(
        WidePath(path).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return OpenError(path, GetLastError());
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD size =
        GetFinalPathNameByHandleW(file.get(), nullptr, 0, kFlags);
    if (size == 0) return Status::IOError(path, ErrorText(GetLastError()));
    std::wstring wide(size, L'\0');
    const DWORD written =
        GetFinalPathNameByHandleW(file.get(), wide.data(), size, kFlags);
    if (written == 0 || written >= size) {
      return Status::IOError(path, ErrorText(GetLastError()));
    }
    wide.resize(written);
    // The system answers in the \\?\ form; messages show the plain one.
    if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      wide = L"\\\\" + wide.substr(8);
    } else if (wide.rfind(L"\\\\?\\", 0) == 0) {
      wide = wide.substr(4);
    }
    return Utf8Of(wide);
  }

  Status RemoveFile(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES
                                          : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
      return OpenError(path, error);
    }
    const bool is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         IsLinkTag(ReparseTagOf(wide));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (!is_link) return Status::IOError(path, "is a folder");
      // A link to a folder is removed as a folder entry; what it points to
      // stays untouched.
      if (!RemoveDirectoryW(wide.c_str())) {
        return Status::IOError(path,
                               "cannot delete: " + ErrorText(GetLastError()));
      }
      return Status::Ok();
    }
    if (!DeleteFileW(wide.c_str())) {
      const DWORD error = GetLastError();
      // Deleted by another run since the look: the file is gone all the
      // same.
      if (IsNotFoundError(error)) return OpenError(path, error);
      return Status::IOError(path, "cannot delete: " + ErrorText(error));
    }
    return Status::Ok();
  }

  Status RemoveEmptyDirectory(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (IsNotFoundError(GetLastError())) {
        return Status::NotFound(path, "no such folder");
      }
      return Status::IOError(
          path, "cannot remove folder: " + ErrorText(GetLastError()));
    }
    // Removing a junction would succeed however full its target is.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        IsLinkTag(ReparseTagOf(wide))) {
      return Status::IOError(path, "cannot remove folder: is a link");
    }
    if (!RemoveDirectoryW(wide.c_str())) {
      const DWORD error = GetLastError();
      if (IsNotFoundError(error) && error != ERROR_DIRECTORY) {
        return Status::NotFound(path, "no such folder");
      }
      return Status::IOError(path, "cannot remove folder: " + ErrorText(error));
    }
    return Status::Ok();
  }

  Status MakeDirectory(const std::string& path) override {
    const std::wstring wide = WidePath(path);
    if (!path.empty() && CreateDirectoryW(wide.c_str(), nullptr)) {
      return Status::Ok();
    }
    const DWORD error = path.empty() ? ERROR_PATH_NOT_FOUND : GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
      return Status::IOError(path, "cannot create folder: " + ErrorText(error));
    }
    // Something may be there already: only a real folder will do. A link to
    // a folder would send every later write somewhere else.
    switch (StatNoFollow(wide).kind) {
      case FileKind::kDirectory:
        return Status::Ok();
      case FileKind::kSymlink:
        return Status::Unsafe(path, "is a symbolic link, not a folder");
      case FileKind::kMissing:
        return Status::IOError(path,
                               "cannot create folder: " + ErrorText(error));
      default:
        return Status::IOError(path, "exists and is not a folder");
    }
  }

  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = path.empty() ? ERROR_PATH_NOT_FOUND : GetLastError();
      if (IsNotFoundError(error)) {
        return Status::NotFound(path, "no such folder");
      }
      return Status::IOError(path, ErrorText(error));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return Status::IOError(path, "not a folder");
    }
    std::wstring folder = wide;
    if (!IsSeparator(folder.back())) folder.push_back(L'\\');

    std::vector<DirEntry> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic,
                                   &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // An empty drive root lists nothing at all, not even "." and "..".
      if (error == ERROR_FILE_NOT_FOUND) return entries;
      return Status::IOError(path, ErrorText(error));
    }
    do {
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      DirEntry entry;
      entry.name = Utf8Of(name);
      const DWORD tag =
          (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
              ? data.dwReserved0
              : 0;
      entry.kind = KindOfAttributes(data.dwFileAttributes, tag);
      entry.hidden = IsHiddenAttribute(data.dwFileAttributes);
      if (entry.kind == FileKind::kDirectory) {
        entry.is_dir = true;
      } else if (entry.kind == FileKind::kSymlink) {
        entry.is_dir = StatThroughLinks(folder + std::wstring(name)).kind ==
                       FileKind::kDirectory;
      }
      entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
      return Status::IOError(path, ErrorText(error));
    }
    return entries;
  }
};

}  // namespace

namespace internal {

bool OtherProcessMayWrite(uint64_t pid, const std::string& path) {
  if (pid == 0 || pid > 0xffffffffull) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               static_cast<DWORD>(pid));
  if (process == nullptr) {
    // Refused access is a process that runs; an id no process has is not.
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  DWORD exit_code = 0;
  FILETIME created, exited, kernel, user;
  const bool ended =
      GetExitCodeProcess(process, &exit_code) && exit_code != STILL_ACTIVE;
  const bool timed =
      GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
  CloseHandle(process);
  if (ended) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!timed || !GetFileAttributesExW(WidePath(path).c_str(),
                                      GetFileExInfoStandard, &data)) {
    return true;
  }
  auto ticks = [](const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) |
           time.dwLowDateTime;
  };
  // A process id is handed out again once its process has ended: one that
  // started well after the file was last written (a margin of two seconds,
  // in 100 ns ticks) is not its writer.
  constexpr uint64_t kMarginTicks = 2ull * 10000000ull;
  return ticks(created) <= ticks(data.ftLastWriteTime) + kMarginTicks;
}

}  // namespace internal

FileSystem& FileSystem::Default() {
  static WindowsFileSystem* const file_system = new WindowsFileSystem();
  return *file_system;
}

}  // namespace zendri
