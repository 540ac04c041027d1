/*
 * Checks the listing of patch titles in a home folder, where Config.ini lies beside the patches
 * and must not be listed as one.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;

TEST(PatchesCommandTest, ListsTitlesInFileNameOrder) {
  testing::TempDir home;
  home.Write("Config.ini", "[Options]\r\npatch=\r\n");
  home.Write("b.ini", "[patch info]\r\ntitle = Second\r\n");
  home.Write("A.INI", "[patch info]\r\ntitle = First\r\n");
  home.Write("c.ini", "[patch info]\r\ntitle = Second\r\n");
  home.Write("blank.ini", "[patch info]\r\ntitle =   \r\n");
  home.Write("readme.txt", "[patch info]\r\ntitle = Not a patch\r\n");
  CliRun run = RunCliForTest({"--home", home.path(), "patches"});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(run.out, "First\nSecond\nSecond\n");
  EXPECT_EQ(run.err, "");
}

// An empty list is a problem, not a success with empty output.
TEST(PatchesCommandTest, AFolderWithoutPatchesSaysSo) {
  testing::TempDir home;
  home.Write("Config.ini", "[Options]\r\npatch=\r\n");
  CliRun run = RunCliForTest({"--home", home.path(), "patches"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, home.path() + ": no patches\n");
}

}  // namespace
}  // namespace zendri
