// zendri-cli under a memory limit (RLIMIT_AS, as containers and `ulimit -v`
// set it): a character whose file cannot be held in memory fails with a
// message naming it, and the run goes on to its report and summary. Real
// processes, POSIX only.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/exit_codes.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

TEST(MemoryLimitTest, ACharacterTooLargeForMemoryFailsAloneAndTheRunEnds) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "an address-space limit leaves the address sanitizer no "
                  "room for its shadow memory";
#endif
  testing::TempDir home, chars, scratch;
  testing::CopyBundledPatch(home);
  testing::CopyDemoCharacters(chars, {"ember", "moss", "Rook"});
  // 4 GB of command file that takes no room on the disk: its own commands,
  // then a hole.
  const std::string cmd = chars.Path("moss/moss.cmd");
  stdfs::resize_file(cmd, uint64_t{4} << 30);
  // Room for the program and its threads, never for the file.
  testing::ChildOptions options;
  options.address_space_limit =
      (uint64_t{1} << 30) +
      (uint64_t{32} << 20) * std::max(1u, std::thread::hardware_concurrency());
  const testing::ChildResult run = testing::RunChild(
      ZENDRI_CLI,
      {"--home", home.path(), "patch", "--patch", "Zendri Tag", chars.path()},
      scratch.path(), options);
  EXPECT_EQ(run.status, kExitProblem) << run.err;
  EXPECT_NE(run.out.find("failed: " + chars.Path("moss/moss.def") + ": " + cmd +
                         ": not enough memory to read it (4096 MB)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Patching Completed: Patched 2/3 characters"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  EXPECT_FALSE(stdfs::exists(chars.Path("moss/moss_tag.def")));
}

}  // namespace
}  // namespace zendri
#endif  // _WIN32
