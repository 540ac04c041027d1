#include "foundation/paths.h"

#include <algorithm>
#include <optional>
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

// The root part of an absolute path, whichever separator it was written
// with.
constexpr std::string_view kRootPart = "/";

// The path's components in the form two names of one file share, as views
// into `path`: empty and `.` parts dropped, `..` taken back. Compared with
// EqualsIgnoreCase, never lowered into copies.
void ComparableParts(std::string_view path,
                     std::vector<std::string_view>& parts) {
  // A leading separator is kept as a part, so /a and a differ; the root
  // is its own parent.
  if (!path.empty() && IsSlash(path.front())) parts.push_back(kRootPart);
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSlash(path[i])) continue;
    const std::string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    const bool up = part == "..";
    if (up && !parts.empty() && parts.back() == kRootPart) continue;
    if (up && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
}

// The part ComparableParts ends with when the path's last part other than
// `.` is a name; nullopt when it is `..` or the path holds no name.
std::optional<std::string_view> LastName(std::string_view path) {
  size_t end = path.size();
  while (true) {
    while (end > 0 && IsSlash(path[end - 1])) --end;
    if (end == 0) return std::nullopt;
    size_t start = end;
    while (start > 0 && !IsSlash(path[start - 1])) --start;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (part != ".") return part;
    end = start;
  }
}

}  // namespace

bool MayNameSameFile(std::string_view a, std::string_view b) {
  // Most paths asked about differ in their names, which settles it without
  // taking the rest apart.
  const std::optional<std::string_view> name_a = LastName(a);
  const std::optional<std::string_view> name_b = LastName(b);
  if (name_a && name_b && !EqualsIgnoreCase(*name_a, *name_b)) return false;
  std::vector<std::string_view> parts_a;
  std::vector<std::string_view> parts_b;
  ComparableParts(a, parts_a);
  ComparableParts(b, parts_b);
  return std::equal(parts_a.begin(), parts_a.end(), parts_b.begin(),
                    parts_b.end(), [](std::string_view x, std::string_view y) {
                      return EqualsIgnoreCase(x, y);
                    });
}

}  // namespace zendri
