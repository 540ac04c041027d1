/*
 * These tests feed a password to `set-password` on standard input and then ask
 * `CheckStoredPassword` whether the home folder accepts it. They also read `Config.ini` directly,
 * to see what was written and what was left alone. Refused input and a failing write must both
 * leave the stored state as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "foundation/file_system.h"
#include "foundation/password.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;

// Only the line end is cut off, whether LF, CRLF or none. Blanks around the password belong to it,
// and a second line is ignored.
TEST(SetPasswordCommandTest, StoresOnlyAHashOfTheFirstLine) {
  const struct {
    const char* input;
    const char* password;
  } kCases[] = {
      {"s3cret\n", "s3cret"},
      {"s3cret\r\nsecond line\n", "s3cret"},
      {"no line end", "no line end"},
      {"  blanks count  \n", "  blanks count  "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    testing::TempDir home;
    // An unrelated setting is put in place first, so that the test can tell an updated file from a
    // replaced one.
    home.Write("Config.ini", "[Directories]\r\ndo=fn\r\n");
    CliRun run = RunCliForTest({"--home", home.path(), "set-password"},
                               FileSystem::Default(), c.input);
    EXPECT_EQ(run.exit_code, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        CheckStoredPassword(FileSystem::Default(), home.path(), c.password));
    // For the `s3cret` cases this is the password less its last letter, so a check that accepted a
    // mere prefix would fail here.
    EXPECT_FALSE(
        CheckStoredPassword(FileSystem::Default(), home.path(), "s3cre"));
    const std::string config = home.Read("Config.ini");
    EXPECT_EQ(config.find(c.password), std::string::npos) << config;
    // The other settings stay.
    EXPECT_NE(config.find("do=fn"), std::string::npos);
  }
}

// All three inputs have an empty first line: no input at all, a bare LF and a bare CRLF. The
// refusal must come before any file is created.
TEST(SetPasswordCommandTest, AnEmptyPasswordIsRefused) {
  for (const char* input : {"", "\n", "\r\n"}) {
    SCOPED_TRACE(input);
    testing::TempDir home;
    CliRun run = RunCliForTest({"--home", home.path(), "set-password"},
                               FileSystem::Default(), input);
    EXPECT_EQ(run.exit_code, kExitRefused);
    EXPECT_NE(run.err.find("empty"), std::string::npos) << run.err;
    EXPECT_FALSE(home.Exists("Config.ini"));
  }
}

TEST(SetPasswordCommandTest, AFailedWriteKeepsTheOldPassword) {
  testing::TempDir home;
  // The old password is stored through the default file system, so the planned failure can only
  // strike the command's own writing.
  ASSERT_OK(StorePassword(FileSystem::Default(), home.path(), "old"));
  const std::string before = home.Read("Config.ini");
  testing::FaultyFileSystem fs;
  fs.FailNthWrite(1);
  CliRun run =
      RunCliForTest({"--home", home.path(), "set-password"}, fs, "new\n");
  EXPECT_EQ(run.exit_code, kExitRefused);
  EXPECT_NE(run.err.find("Config.ini"), std::string::npos) << run.err;
  EXPECT_EQ(home.Read("Config.ini"), before);
  EXPECT_TRUE(CheckStoredPassword(FileSystem::Default(), home.path(), "old"));
}

}  // namespace
}  // namespace zendri
