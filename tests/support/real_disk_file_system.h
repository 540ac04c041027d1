// A FileSystem for tests that passes every file operation on to the real
// disk. A test derives from it and overrides only the calls it watches or
// makes fail, calling RealDiskFileSystem::X to pass the rest on.
// ThreadSafe() says no (the ForwardingFileSystem default), so a test double
// that counts is called from one thread.
#ifndef ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_
#define ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_

#include "foundation/file_system.h"
#include "foundation/forwarding_file_system.h"

namespace zendri::testing {

class RealDiskFileSystem : public ForwardingFileSystem {
 public:
  RealDiskFileSystem() : ForwardingFileSystem(FileSystem::Default()) {}
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_REAL_DISK_FILE_SYSTEM_H_
