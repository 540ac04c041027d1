#include "foundation/file_system.h"

#include <algorithm>
#include <optional>

#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {

bool FileExists(FileSystem& fs, const std::string& path) {
  const FileInfo info = fs.StatFollow(path);
  return info.kind == FileKind::kFile && info.size > 0;
}

bool DirectoryExists(FileSystem& fs, const std::string& path) {
  return fs.StatFollow(path).kind == FileKind::kDirectory;
}

namespace {

std::vector<std::string_view> SplitComponents(std::string_view relative) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (begin <= relative.size()) {
    size_t end = relative.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = relative.size();
    if (end > begin) parts.push_back(relative.substr(begin, end - begin));
    begin = end + 1;
  }
  return parts;
}

// The name in `folder` that `wanted` means on Windows, or nullopt. An exact
// name wins; otherwise the names equal to it without regard to case are
// sorted and the first is taken, so the answer never depends on the order
// the folder lists in. For the last component, trailing blanks and dots are
// ignored on both sides, as Windows ignores them when it opens a file.
std::optional<std::string> FindComponent(FileSystem& fs,
                                         const std::string& folder,
                                         std::string_view wanted, bool last) {
  const std::string key =
      last ? StripTrailingBlanksAndDots(wanted) : std::string(wanted);
  if (key.empty()) return std::nullopt;
  if (fs.StatFollow(JoinPath(folder, key)).kind != FileKind::kMissing) {
    return key;
  }
  Result<std::vector<DirEntry>> listing = fs.ListDirectory(folder);
  if (!listing.ok()) return std::nullopt;

  std::vector<std::string> exact;
  std::vector<std::string> folded;
  for (const DirEntry& entry : *listing) {
    if (!last && !entry.is_dir) continue;
    const std::string name =
        last ? StripTrailingBlanksAndDots(entry.name) : entry.name;
    if (name == key) {
      exact.push_back(entry.name);
    } else if (EqualsIgnoreCase(name, key)) {
      folded.push_back(entry.name);
    }
  }
  std::vector<std::string>& pick = exact.empty() ? folded : exact;
  if (pick.empty()) return std::nullopt;
  return *std::min_element(pick.begin(), pick.end());
}

}  // namespace

std::string ResolveCaseInsensitive(FileSystem& fs, std::string_view base,
                                   std::string_view relative) {
  const std::string as_written = JoinCharacterPath(base, relative);
  if (fs.StatFollow(as_written).kind != FileKind::kMissing) return as_written;
  const std::string fallback = StripTrailingBlanksAndDots(as_written);

  // An absolute value is resolved from its root, not from `base`.
  const size_t root = CharacterPathRootLength(relative);
  std::string current =
      root > 0 ? as_written.substr(0, root) : std::string(base);
  relative.remove_prefix(root);
  // A value that ends in a separator names a folder: its last component is
  // matched as a folder and the separator stays, so it never names a file.
  const bool names_folder =
      !relative.empty() && (relative.back() == '/' || relative.back() == '\\');
  const std::vector<std::string_view> parts = SplitComponents(relative);
  if (parts.empty()) return fallback;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (part == "." || part == "..") {
      // Steps up or in place are taken as they stand, as the game takes them.
      current = JoinPath(current, part);
      continue;
    }
    const std::optional<std::string> found = FindComponent(
        fs, current, part, i + 1 == parts.size() && !names_folder);
    if (!found) return fallback;
    current = JoinPath(current, *found);
  }
  if (names_folder) current.push_back(kPathSeparator);
  return current;
}

}  // namespace zendri
