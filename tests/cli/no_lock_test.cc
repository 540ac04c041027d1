// Where the file system keeps no locks (a network share), every command
// that changes a folder stops before touching it and says why; --no-lock
// lets it go on.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "foundation/folder_lock.h"
#include "foundation/folder_lock_internal.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::CliRun;
using testing::RunCliForTest;

// Locks refused for as long as it lives.
class RefusedLocks {
 public:
  RefusedLocks() { internal::RefuseSystemLocksForTesting(ENOLCK); }
  ~RefusedLocks() { internal::RefuseSystemLocksForTesting(0); }
};

TEST(NoLockTest, ARefusedLockStopsEveryChangeUnlessTheUserAllowsIt) {
  testing::TempDir home, chars, game;
  testing::CopyBundledPatch(home);
  testing::CopyDemoCharacters(chars, {"moss"});
  game.Write("select.def", "[Characters]\nkfm\n");
  const struct {
    std::vector<std::string> args;
    const char* input;
    // A scan still lists the characters; only remembering the directory
    // is left out, with a warning.
    int stopped_status;
  } kCommands[] = {
      {{"--home", home.path(), "scan", chars.path()}, "", kExitOk},
      {{"--home", home.path(), "patch", "--patch", "Zendri Tag", chars.path()},
       "",
       kExitRefused},
      {{"--home", home.path(), "unpatch", chars.path()}, "", kExitRefused},
      {{"select", "add", game.Path("select.def"), "moss/moss_tag.def"},
       "",
       kExitRefused},
      {{"--home", home.path(), "set-password"},
       "secret\nsecret\n",
       kExitRefused},
  };
  const RefusedLocks refused;
  for (const auto& command : kCommands) {
    SCOPED_TRACE(command.args[command.args.size() > 3 ? 2 : 0]);
    const std::string before = testing::SnapshotTree(home.path()) +
                               testing::SnapshotTree(chars.path()) +
                               testing::SnapshotTree(game.path());
    const CliRun stopped =
        RunCliForTest(command.args, FileSystem::Default(), command.input);
    EXPECT_EQ(stopped.exit_code, command.stopped_status) << stopped.out;
    EXPECT_NE(stopped.err.find(kLockRefusedText), std::string::npos)
        << stopped.err;
    EXPECT_EQ(testing::SnapshotTree(home.path()) +
                  testing::SnapshotTree(chars.path()) +
                  testing::SnapshotTree(game.path()),
              before);

    std::vector<std::string> unlocked = command.args;
    unlocked.push_back("--no-lock");
    const CliRun allowed =
        RunCliForTest(unlocked, FileSystem::Default(), command.input);
    EXPECT_EQ(allowed.exit_code, kExitOk) << allowed.out << allowed.err;
  }
  AllowRunsWithoutRefusedLocks(false);
}

}  // namespace
}  // namespace zendri
