// Folder locks on Windows: a named mutex per folder, named after the
// folder's volume serial number and file index, which every way to it (a
// junction, a symbolic link, another spelling) shares. A folder that cannot
// be opened is named after a hash of its full path in one letter case
// (Windows matches names without regard to case). A mutex whose owner died
// is handed on as abandoned, which counts as free.
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/folder_lock_internal.h"
#include "foundation/windows_api.h"

namespace zendri::internal {

namespace {

std::atomic<int> refused_for_testing{0};

std::wstring Widen(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int size = static_cast<int>(bytes.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::wstring(bytes.begin(), bytes.end());
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, wide.data(), wide_size);
  return wide;
}

}  // namespace

std::string FolderIdentity(const std::string& folder) {
  const std::wstring wide = Widen(folder.empty() ? "." : folder);
  // No access asked: the folder's contents are never read.
  HANDLE handle = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION data;
  const bool known = GetFileInformationByHandle(handle, &data) != 0;
  CloseHandle(handle);
  if (!known || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return "";
  }
  const uint64_t index =
      (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  return "volume " + std::to_string(data.dwVolumeSerialNumber) + " file " +
         std::to_string(index);
}

std::string FolderLockKey(const std::string& folder) {
  const std::string identity = FolderIdentity(folder);
  if (!identity.empty()) {
    std::string key = "Local\\zendri-folder-";
    for (const char c : identity) key += c == ' ' ? '-' : c;
    return key;
  }
  std::wstring wide = Widen(folder.empty() ? "." : folder);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size > 0) {
    std::wstring full(size, L'\0');
    const DWORD written =
        GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written > 0 && written < size) {
      full.resize(written);
      wide = full;
    }
  }
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
  CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  // FNV-1a over the UTF-16 units: the mutex name is short and plain.
  uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : wide) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key = "Local\\zendri-folder-";
  for (int shift = 60; shift >= 0; shift -= 4)
    key += kHex[(hash >> shift) & 15];
  return key;
}

SystemLock TrySystemLock(const std::string& /*path*/, const std::string& key,
                         bool /*is_file*/, intptr_t& handle, int& error) {
  if (const int refused = refused_for_testing.load(); refused != 0) {
    error = refused;
    return SystemLock::kRefused;
  }
  HANDLE mutex = CreateMutexA(nullptr, FALSE, key.c_str());
  if (mutex == nullptr) return SystemLock::kNone;
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return waited == WAIT_TIMEOUT ? SystemLock::kBusy : SystemLock::kNone;
  }
  handle = reinterpret_cast<intptr_t>(mutex);
  return SystemLock::kTaken;
}

void ReleaseSystemLock(intptr_t handle) {
  HANDLE mutex = reinterpret_cast<HANDLE>(handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

void RefuseSystemLocksForTesting(int error) { refused_for_testing = error; }

}  // namespace zendri::internal
