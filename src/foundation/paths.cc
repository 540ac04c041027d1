#include "foundation/paths.h"

#include <utility>
#include <vector>

#include "foundation/text.h"

namespace zendri {

namespace {

size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

bool IsSlash(char c) { return c == '/' || c == '\\'; }

#ifdef _WIN32
bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
#endif

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string FileNameOfPath(std::string_view path) {
  const size_t pos = LastSeparator(path);
  if (pos == std::string_view::npos) return std::string(path);
  return std::string(path.substr(pos + 1));
}

std::string FileNameOfSlashPath(std::string_view value) {
  const size_t pos = value.find_last_of("/\\");
  if (pos == std::string_view::npos) return std::string(value);
  return std::string(value.substr(pos + 1));
}

std::string FolderOfPath(std::string_view path) {
  const size_t pos = LastSeparator(path);
  if (pos == std::string_view::npos || pos == 0) return "";
  return std::string(path.substr(0, pos));
}

std::string ParentFolderName(std::string_view path) {
  const size_t last = LastSeparator(path);
  if (last == std::string_view::npos) return "";
  const size_t before = LastSeparator(path.substr(0, last));
  if (before == std::string_view::npos)
    return std::string(path.substr(0, last));
  return std::string(path.substr(before + 1, last - before - 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (!IsPathSeparator(out.back())) out.push_back(kPathSeparator);
  out.append(name);
  return out;
}

size_t CharacterPathRootLength(std::string_view value) {
  // Two separators start a network path, which Windows would open by
  // asking a server named in a downloaded file, and which could not hold a
  // character's own file anyway: it stays below the folder, where nothing
  // stands.
  if (!value.empty() && IsSlash(value[0])) {
    return value.size() > 1 && IsSlash(value[1]) ? 0 : 1;
  }
#ifdef _WIN32
  if (value.size() >= 3 && IsAsciiLetter(value[0]) && value[1] == ':' &&
      IsSlash(value[2])) {
    return 3;
  }
#endif
  return 0;
}

std::string JoinCharacterPath(std::string_view folder, std::string_view value) {
  std::string relative(value);
  for (char& c : relative) {
    if (IsSlash(c)) c = kPathSeparator;
  }
  if (CharacterPathRootLength(value) > 0) return relative;
  return JoinPath(folder, relative);
}

std::string StripTrailingBlanksAndDots(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.')) --end;
  return std::string(name.substr(0, end));
}

namespace {

// The path's components in the form two names of one file share.
std::vector<std::string> ComparableParts(std::string_view path) {
  std::vector<std::string> parts;
  // A leading separator is kept as a part, so /a and a differ; the root
  // is its own parent.
  if (!path.empty() && IsSlash(path.front())) parts.emplace_back("/");
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSlash(path[i])) continue;
    std::string part = ToLowerAscii(path.substr(start, i - start));
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() == "/") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

}  // namespace

bool MayNameSameFile(std::string_view a, std::string_view b) {
  return ComparableParts(a) == ComparableParts(b);
}

}  // namespace zendri
