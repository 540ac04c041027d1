// UsableProcessors on Linux: the affinity mask, then the cgroup's CPU quota.
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/worker_threads.h"

namespace zendri {

namespace {

constexpr char kCgroupRoot[] = "/sys/fs/cgroup";

std::optional<std::string> ReadSmallFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<int64_t> NumberInFile(const std::string& path) {
  const std::optional<std::string> text = ReadSmallFile(path);
  if (!text) return std::nullopt;
  try {
    return std::stoll(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int32_t AffinityProcessors() {
  // A set as large as the kernel's, grown when the system has more
  // processors than the set holds.
  for (int size = 1024; size <= (1 << 16); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return count;
    if (errno != EINVAL) break;
  }
  // hardware_concurrency is 0 when the system does not say.
  return static_cast<int32_t>(std::thread::hardware_concurrency());
}

// The folder `path` of the cgroup hierarchy mounted at `mount`, and each of
// its parents up to the mount itself: the quota of any of them applies. (In
// a container the process's path may not be under the mount at all; the
// mount's own files are then the container's.)
std::vector<std::string> CgroupFolders(const std::string& mount,
                                       std::string path) {
  std::vector<std::string> folders;
  while (!path.empty() && path != "/") {
    folders.push_back(mount + path);
    path.resize(path.rfind('/'));
  }
  folders.push_back(mount);
  return folders;
}

std::optional<int32_t> CgroupProcessors() {
  const std::optional<std::string> cgroups = ReadSmallFile("/proc/self/cgroup");
  if (!cgroups) return std::nullopt;
  std::optional<int32_t> least;
  const auto take = [&least](std::optional<int32_t> processors) {
    if (processors && (!least || *processors < *least)) least = processors;
  };
  std::istringstream lines(*cgroups);
  std::string line;
  while (std::getline(lines, line)) {
    // hierarchy:controllers:path
    const size_t first = line.find(':');
    const size_t second =
        first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers.empty()) {
      for (const std::string& folder : CgroupFolders(kCgroupRoot, path)) {
        if (std::optional<std::string> text =
                ReadSmallFile(folder + "/cpu.max")) {
          take(ProcessorsOfCpuMax(*text));
        }
      }
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    bool cpu = false;
    while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    for (const char* mount : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"}) {
      for (const std::string& folder :
           CgroupFolders(std::string(kCgroupRoot) + mount, path)) {
        const std::optional<int64_t> quota =
            NumberInFile(folder + "/cpu.cfs_quota_us");
        const std::optional<int64_t> period =
            NumberInFile(folder + "/cpu.cfs_period_us");
        if (quota && period) take(ProcessorsOfQuota(*quota, *period));
      }
    }
  }
  return least;
}

}  // namespace

int32_t UsableProcessors() {
  int32_t processors = AffinityProcessors();
  if (const std::optional<int32_t> quota = CgroupProcessors()) {
    processors = std::min(processors, *quota);
  }
  return std::max(processors, 1);
}

}  // namespace zendri
