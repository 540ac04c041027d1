#include "engine/character_walk.h"

#include <algorithm>
#include <string>
#include <thread>
#include <unordered_map>

namespace zendri {
namespace {

// Past a few threads the disk, not the work, sets the pace.
constexpr unsigned kMostThreads = 8;

}  // namespace

int32_t WalkThreads(const FileSystem& fs, int32_t requested) {
  if (!fs.ThreadSafe()) return 1;
  if (requested > 0) return requested;
  // hardware_concurrency is 0 when the system does not say.
  return static_cast<int32_t>(
      std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
}

std::vector<std::vector<size_t>> GroupSelectedByFolder(
    const std::vector<CharacterEntry>& entries) {
  std::vector<std::vector<size_t>> groups;
  std::unordered_map<std::string, size_t> group_of_folder;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].selected) continue;
    auto [it, added] = group_of_folder.try_emplace(
        FolderOfPath(entries[i].def_path), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

}  // namespace zendri
