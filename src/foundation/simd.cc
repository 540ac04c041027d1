/*
 * Asks the processor once about AVX2 and remembers the answer.
 */
#include "foundation/simd.h"

namespace zendri {

#if defined(ZENDRI_AVX2)
bool CpuHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace zendri
