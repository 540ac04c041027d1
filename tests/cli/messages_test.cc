// What zendri-cli says when something stands in the way of a file: the
// file and the real reason (too many open files, a loop of links), never
// "no such patch" or "missing" in their place. Real processes where the
// condition needs one. POSIX only.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "support/child_process.h"
#include "support/real_disk_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::ChildOptions;
using testing::ChildResult;
using testing::RunChild;

// The real disk, with one folder that cannot be listed and one file that
// cannot be read, for want of permission.
class UnreadableFileSystem : public testing::RealDiskFileSystem {
 public:
  std::string unlistable;
  std::string unreadable;

  Result<std::string> ReadFile(const std::string& path) override {
    if (path == unreadable) return Status::IOError(path, "permission denied");
    return RealDiskFileSystem::ReadFile(path);
  }
  Result<std::vector<DirEntry>> ListDirectory(
      const std::string& path) override {
    if (path == unlistable) return Status::IOError(path, "permission denied");
    return RealDiskFileSystem::ListDirectory(path);
  }
};

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::CopyBundledPatch(home_);
    testing::CopyDemoCharacters(chars_, {"moss"});
  }
  std::vector<std::string> Patch() const {
    return {"--home",  home_.path(), "patch",
            "--patch", "Zendri Tag", chars_.path()};
  }

  testing::TempDir home_, chars_, scratch_;
};

// With no file descriptor to spare once the standard streams (and, for a
// patch run, the character directory's lock) have theirs, the program
// folder cannot be listed: the message says so, for the commands that look
// for a patch.
TEST_F(MessagesTest, TooFewFileDescriptorsAreNamedAsSuch) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own checks need descriptors of their own (a pipe to
  // probe memory), so they report errors of their own here.
  GTEST_SKIP() << "the sanitizers need file descriptors the limit refuses";
#endif
  ChildOptions options;
  options.open_files_limit = 4;
  const ChildResult run =
      RunChild(ZENDRI_CLI, Patch(), scratch_.path(), options);
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_EQ(run.err, home_.path() +
                         ": too many open files: the program folder cannot "
                         "be read, so no patch can be looked for\n");
}

// The program folder, or the patch file, cannot be read (here: made to
// fail as a folder without permission would): every command that looks for
// a patch names what could not be read and why.
TEST_F(MessagesTest, AnUnreadableProgramFolderOrPatchIsNamed) {
  const std::string patch = home_.Path("zendri_tag.ini");
  const struct {
    bool folder;  // else the patch file
    std::vector<std::string> args;
    int status;
  } kCases[] = {
      {true, Patch(), kExitRefused},
      {true, {"--home", home_.path(), "info", "Zendri Tag"}, kExitRefused},
      {true, {"--home", home_.path(), "patches"}, kExitProblem},
      {false, Patch(), kExitRefused},
      {false, {"--home", home_.path(), "info", "Zendri Tag"}, kExitRefused},
      {false, {"--home", home_.path(), "patches"}, kExitProblem},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[2] + (c.folder ? " folder" : " file"));
    UnreadableFileSystem fs;
    (c.folder ? fs.unlistable : fs.unreadable) =
        c.folder ? home_.path() : patch;
    const testing::CliRun run = testing::RunCliForTest(c.args, fs);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    EXPECT_NE(
        run.err.find((c.folder ? home_.path() : patch) + ": permission denied"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("has this title"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("No patch has"), std::string::npos) << run.err;
  }
}

// A file of the character that is a link leading back to itself is a loop
// of links, not a missing file.
TEST_F(MessagesTest, ALoopOfLinksIsNamedAsSuch) {
  const std::string cmd = chars_.Path("moss/moss.cmd");
  stdfs::remove(cmd);
  stdfs::create_symlink(cmd, cmd);
  const ChildResult run = RunChild(ZENDRI_CLI, Patch(), scratch_.path());
  EXPECT_EQ(run.status, kExitProblem);
  EXPECT_NE(run.out.find(cmd + ": the command file cannot be read: a loop "
                               "of links"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("missing"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zendri
#endif  // _WIN32
