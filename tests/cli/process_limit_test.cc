// zendri-cli under a process limit (as containers set with `prlimit
// --nproc`): no thread can be started, and patch and un-patch still do
// every character, on the one thread they have. POSIX only.
#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_tree.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// The limit is kept for the user's processes, and root's are not held to
// it: as root, the child becomes this unprivileged user first.
constexpr uid_t kUnprivileged = 65534;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// In a child process: drops root as said above and allows this user no
// process beyond those it has. Returns false when that cannot be done.
bool LimitProcesses() {
  if (::getuid() == 0 &&
      (::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0)) {
    return false;
  }
  const rlimit none = {1, 1};
  return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}

// Whether a limited process really cannot start another here (a system
// may not enforce the limit).
bool LimitHolds() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!LimitProcesses()) ::_exit(2);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) ::_exit(0);
    ::_exit(grandchild < 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ProcessLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
    // Enough folders that the scan, too, would read them on threads.
    for (int copy = 0; copy < 22; ++copy) {
      for (const char* name : {"ember", "moss", "Rook"}) {
        stdfs::copy(stdfs::path(testing::SourceDir()) / "examples/chars" / name,
                    stdfs::path(chars_.path()) / (name + std::to_string(copy)),
                    stdfs::copy_options::recursive);
      }
    }
    original_ = testing::SnapshotFileTree(chars_.path());
    if (::getuid() == 0) {
      for (const testing::TempDir* dir : {&home_, &chars_, &work_}) {
        ASSERT_EQ(::chown(dir->path().c_str(), kUnprivileged, kUnprivileged),
                  0);
        for (const auto& entry :
             stdfs::recursive_directory_iterator(dir->path())) {
          ASSERT_EQ(
              ::lchown(entry.path().c_str(), kUnprivileged, kUnprivileged), 0);
        }
      }
    }
  }

  // Runs zendri-cli with `args` under the limit; its exit status, and what
  // it printed in out_ and err_.
  int RunLimited(const std::vector<std::string>& args) {
    const std::string out_path = work_.Path("out");
    const std::string err_path = work_.Path("err");
    std::vector<std::string> strings = {ZENDRI_CLI, "--home", home_.path()};
    strings.insert(strings.end(), args.begin(), args.end());
    // The leak checker of a sanitizer build needs a thread of its own at
    // exit, which the limit refuses; it is left out of the limited run.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer_options =
        std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("ASAN_OPTIONS", sanitizer_options.c_str(), 1);
      if (!LimitProcesses()) ::_exit(126);
      const int out =
          ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err =
          ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      std::vector<char*> argv;
      for (std::string& s : strings) argv.push_back(s.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out_ = ReadAll(out_path);
    err_ = ReadAll(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  testing::TempDir home_, chars_, work_;
  testing::FileTree original_;
  std::string out_, err_;
};

TEST_F(ProcessLimitTest, PatchAndUnpatchDoEveryCharacterWithoutThreads) {
  if (!LimitHolds()) {
    GTEST_SKIP() << "this system does not hold a process to RLIMIT_NPROC "
                    "here (not enforced, or root could not become an "
                    "unprivileged user)";
  }
  EXPECT_EQ(RunLimited({"patch", "--patch", "Zendri Tag", chars_.path()}), 0)
      << err_;
  EXPECT_EQ(err_, "");
  EXPECT_NE(out_.find("Patched 66/66 characters in "), std::string::npos)
      << out_;
  for (int copy : {0, 21}) {
    EXPECT_TRUE(stdfs::exists(stdfs::path(chars_.path()) /
                              ("moss" + std::to_string(copy)) /
                              "moss_tag.def"));
  }

  EXPECT_EQ(RunLimited({"unpatch", chars_.path()}), 0) << err_;
  EXPECT_EQ(err_, "");
  EXPECT_NE(out_.find("Un-Patched 66/66 characters in "), std::string::npos)
      << out_;
  EXPECT_EQ(
      testing::TreeChanges(original_, testing::SnapshotFileTree(chars_.path())),
      "");
}

}  // namespace
}  // namespace zendri
#endif  // _WIN32
