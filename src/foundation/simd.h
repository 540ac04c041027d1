// The processor's wide instructions, for the byte scans that use them.
// ZENDRI_SSE2 is defined where SSE2 is always there (its header included);
// ZENDRI_AVX2 where GCC or Clang can build a function for AVX2 beside the
// rest (its header included), to be called only when CpuHasAvx2() says the
// processor runs it.
#ifndef ZENDRI_FOUNDATION_SIMD_H_
#define ZENDRI_FOUNDATION_SIMD_H_

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define ZENDRI_SSE2 1
#endif

#if defined(ZENDRI_SSE2) && defined(__GNUC__) && \
    (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZENDRI_AVX2 1
#endif

namespace zendri {

#if defined(ZENDRI_AVX2)
// Whether this processor runs AVX2 code; asked once, then remembered.
bool CpuHasAvx2();
#endif

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_SIMD_H_
