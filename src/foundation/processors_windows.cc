// UsableProcessors on Windows: the processors of the process's affinity
// mask (in its processor group).
#include <algorithm>
#include <bit>
#include <thread>

#include "foundation/windows_api.h"
#include "foundation/worker_threads.h"

namespace zendri {

int32_t UsableProcessors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  int32_t processors = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask,
                             &system_mask)) {
    processors = std::popcount(static_cast<uintptr_t>(process_mask));
  }
  if (processors <= 0) {
    processors = static_cast<int32_t>(std::thread::hardware_concurrency());
  }
  return std::max(processors, 1);
}

}  // namespace zendri
