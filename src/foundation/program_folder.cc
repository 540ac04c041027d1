#include "foundation/program_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ini.h"
#include "foundation/paths.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__APPLE__)
#include <limits.h>
#include <mach-o/dyld.h>
#include <stdlib.h>
#include <unistd.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

namespace zendri {
namespace {

// The environment variable's value, or "" when it is unset.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);  // NOLINT: read once, copied
  return value != nullptr ? std::string(value) : std::string();
}

#ifdef _WIN32
// The first `n` wide characters of `wide` as UTF-8, as the system's wide
// calls give paths.
std::string Utf8FromWide(const wchar_t* wide, DWORD n) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n),
                                        nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data(), bytes,
                      nullptr, nullptr);
  return out;
}
#endif

bool IsAbsolutePath(std::string_view path) {
#ifdef _WIN32
  return (path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2])) ||
         (path.size() >= 2 && IsPathSeparator(path[0]) &&
          IsPathSeparator(path[1]));
#else
  return !path.empty() && path.front() == '/';
#endif
}

std::string CurrentFolder() {
#ifdef _WIN32
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n =
        GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return std::string();
    if (n < buffer.size()) return Utf8FromWide(buffer.data(), n);
    buffer.resize(n);
  }
#else
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
#endif
}

// `path` made absolute against the current folder. On Windows a path that
// starts with a separator is rooted on the current drive: it gets that
// drive's letter, not the whole current folder.
std::string AbsoluteFromCurrent(std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  const std::string current = CurrentFolder();
  if (current.empty()) return std::string();
#ifdef _WIN32
  if (!path.empty() && IsPathSeparator(path[0]) && current.size() >= 2 &&
      current[1] == ':') {
    return current.substr(0, 2) + std::string(path);
  }
#endif
  return JoinPath(current, path);
}

// The path the system gives for the running executable, "" when it gives
// none.
std::string SystemExecutablePath() {
#ifdef _WIN32
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(),
                                       static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return Utf8FromWide(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
#elif defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1);
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::string();
  // The path may hold links and "..": the real path names the folder.
  char* real = realpath(buffer.data(), nullptr);
  if (real == nullptr) return std::string(buffer.data());
  std::string out(real);
  free(real);
  return out;
#else
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(n));
    }
    if (buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
#endif
}

#ifndef _WIN32
// Creates `folder` and the folders above it that are missing. (On Windows
// the location file sits at the root of C:, which is always there.)
Status MakeFolders(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> missing;
  for (std::string at = folder; !at.empty() && !DirectoryExists(fs, at);
       at = FolderOfPath(at)) {
    missing.push_back(at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    Status status = fs.MakeDirectory(*it);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}
#endif

}  // namespace

std::string ExecutablePath(std::string_view argv0) {
  std::string path = SystemExecutablePath();
  if (!path.empty()) return path;
  // Without help from the system, argv[0] tells where the program is when
  // it was started by a path (not looked up on PATH).
  bool has_separator = false;
  for (char c : argv0) has_separator = has_separator || IsPathSeparator(c);
  if (!has_separator) return std::string();
  return AbsoluteFromCurrent(argv0);
}

std::string ExecutableFolder(std::string_view argv0) {
  const std::string path = ExecutablePath(argv0);
  if (path.empty()) return std::string();
  return FolderOfPath(path);
}

std::string ResolveProgramFolder(std::string_view home_option,
                                 std::string_view argv0) {
  // The folder is stored in Config.ini (the last patch's full path), which the
  // window and the command line share: a relative one would mean another
  // folder as soon as either starts from elsewhere.
  auto absolute = [](std::string_view folder) {
    return AbsoluteFromCurrent(folder);
  };
  if (!home_option.empty()) return absolute(home_option);
  std::string home = Environment("ZENDRI_HOME");
  if (!home.empty()) return absolute(home);
  std::string folder = ExecutableFolder(argv0);
  if (!folder.empty()) return folder;
  return CurrentFolder();
}

std::string ConfigPath(std::string_view program_folder) {
  return JoinPath(program_folder, "Config.ini");
}

std::string ReadMePath(std::string_view program_folder) {
  return JoinPath(program_folder, "read me.txt");
}

std::string LocationFilePath() {
#ifdef _WIN32
  return "C:\\zendri.ini";
#else
  // A relative XDG_CONFIG_HOME is invalid and to be ignored.
  const std::string config = Environment("XDG_CONFIG_HOME");
  if (IsAbsolutePath(config)) return JoinPath(config, "zendri.ini");
  const std::string home = Environment("HOME");
  if (home.empty()) return std::string();
  return JoinPath(JoinPath(home, ".config"), "zendri.ini");
#endif
}

Status WriteLocationFile(FileSystem& fs, std::string_view executable_path) {
  const std::string path = LocationFilePath();
  if (path.empty()) {
    return Status::NotFound("zendri.ini",
                            "no configuration folder: neither "
                            "XDG_CONFIG_HOME nor HOME is set");
  }
#ifndef _WIN32
  Status made = MakeFolders(fs, FolderOfPath(path));
  if (!made.ok()) return made;
#endif
  return WriteIniValue(fs, path, kLocationSection, kLocationKey,
                       executable_path);
}

}  // namespace zendri
