// The Windows API, included once the same way everywhere: without the
// min/max macros that break std::min and std::max, and without the rarely
// used parts. Include it only inside #ifdef _WIN32.
#ifndef ZENDRI_FOUNDATION_WINDOWS_API_H_
#define ZENDRI_FOUNDATION_WINDOWS_API_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#endif  // ZENDRI_FOUNDATION_WINDOWS_API_H_
