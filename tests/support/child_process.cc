/*
 * Forks, sets up the child's output streams and limits, executes the program, then waits for it
 * and gathers its status and output. Output travels through files in the scratch folder, which the
 * parent reads once the child has ended and then deletes.
 */
#include "support/child_process.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace zendri::testing {

namespace {

// A file that cannot be opened gives an empty string, which is the result for a closed or full
// stream, as no capture file is made for it.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// In the child, before exec: only calls that are safe after fork.
void SetUpStream(int fd, ChildStream how, const std::string& capture) {
  if (how == ChildStream::kClosed) {
    ::close(fd);
    return;
  }
  // Writes to /dev/full fail with ENOSPC, which shows the program a full disk.
  const int file =
      how == ChildStream::kFull
          ? ::open("/dev/full", O_WRONLY)
          : ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit skips the exit handlers and buffered output copied from the parent.
  if (file < 0) ::_exit(126);
  ::dup2(file, fd);
  ::close(file);
}

}  // namespace

ChildResult RunChild(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& scratch, const ChildOptions& options) {
  static std::atomic<int> count{0};
  // The process id separates test runs sharing a scratch folder, and the counter separates calls
  // within one.
  const std::string tag =
      std::to_string(::getpid()) + "-" + std::to_string(count.fetch_add(1));
  const std::string out_path = scratch + "/child-out-" + tag;
  const std::string err_path = scratch + "/child-err-" + tag;
  std::vector<std::string> strings = {program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `strings`, so it must not change after this. All of it is built before
  // the fork because allocating in the child may deadlock.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  ChildResult result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    SetUpStream(1, options.out, out_path);
    SetUpStream(2, options.err, err_path);
    // Only the three standard streams go with it: whatever else the test
    // runner left open would count against a limit of open files.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // Resource limits survive exec, so they bind the program itself.
    if (options.address_space_limit != 0) {
      const rlimit limit = {options.address_space_limit,
                            options.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
    }
    if (options.open_files_limit != 0) {
      const rlimit limit = {options.open_files_limit, options.open_files_limit};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(125);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return result;
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  // Signal 9 gives 137. Setup failures in the child arrive here too: 125 for a limit, 126 for a
  // stream, 127 for exec.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return result;
}

}  // namespace zendri::testing

#endif  // _WIN32
