// Runs a program as a child process with its standard streams and limits
// set up the way a test needs: output to a file, to /dev/full or closed, a
// cap on its address space. POSIX only (fork and exec).
#ifndef ZENDRI_TESTS_SUPPORT_CHILD_PROCESS_H_
#define ZENDRI_TESTS_SUPPORT_CHILD_PROCESS_H_

#ifndef _WIN32

#include <cstdint>
#include <string>
#include <vector>

namespace zendri::testing {

// Where a standard stream of the child goes.
enum class ChildStream { kCaptured, kClosed, kFull };

struct ChildOptions {
  ChildStream out = ChildStream::kCaptured;
  ChildStream err = ChildStream::kCaptured;
  // The most address space the child may take (RLIMIT_AS), 0 for no limit.
  uint64_t address_space_limit = 0;
  // The most file descriptors it may have open (RLIMIT_NOFILE), 0 for the
  // usual.
  uint64_t open_files_limit = 0;
};

struct ChildResult {
  // The exit status; 128 + the signal when a signal ended it.
  int status = -1;
  std::string out;  // what it wrote, when captured
  std::string err;
};

// Runs `program` with `args` (argv[0] is `program`) to its end; `scratch` is
// a folder for the captured output.
ChildResult RunChild(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& scratch,
                     const ChildOptions& options = {});

}  // namespace zendri::testing

#endif  // _WIN32

#endif  // ZENDRI_TESTS_SUPPORT_CHILD_PROCESS_H_
