/*
 * Checks the lint command on patch files written to a temporary folder. One complete patch serves
 * as the base, and a broken one is made by cutting lines out of it, so a reported problem can be
 * traced to the cut. The tests tell apart three endings: success (also with warnings), problems
 * found, and a file that cannot be read.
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

constexpr char kPatch[] =
    "[patch info]\r\n"
    "title = Lint Me\r\n"
    "type = 4\r\n"
    "replace = 1\r\n"
    "statescan = 4500\r\n"
    "var = 0\r\n"
    "aicheck = 0\r\n"
    "[animation]\r\n"
    "t = 1\r\n"
    "1 = stand\r\n"
    "1default = 0\r\n"
    "(/start cns)\r\n"
    "[Statedef !StateNum1!]\r\n"
    "anim = !stand!\r\n"
    "(/end cns)\r\n"
    "(/start cmd statedef)\r\n"
    "[Statedef -1]\r\n"
    "(/end cmd statedef)\r\n"
    "(/start statedef 2)\r\n"
    "(/end statedef 2)\r\n"
    "(/start statedef 3)\r\n"
    "(/end statedef 3)\r\n";

// Cuts the first occurrence of part. The part must be in the text: otherwise find gives npos and
// erase throws std::out_of_range, which fails the test.
std::string Without(std::string text, const std::string& part) {
  text.erase(text.find(part), part.size());
  return text;
}

TEST(LintCommandTest, AGoodPatchPrintsNothing) {
  testing::TempDir dir;
  dir.Write("good.ini", kPatch);
  CliRun run = RunCliForTest({"lint", dir.Path("good.ini")});
  EXPECT_EQ(run.exit_code, kExitOk) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// A missing aicheck reads as an empty value and is a problem, which sets the exit code; a missing
// 1default is a warning and comes after it.
TEST(LintCommandTest, PrintsProblemsThenWarnings) {
  testing::TempDir dir;
  dir.Write("bad.ini",
            Without(Without(kPatch, "aicheck = 0\r\n"), "1default = 0\r\n"));
  const std::string path = dir.Path("bad.ini");
  CliRun run = RunCliForTest({"lint", path});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.out,
            path + ": aicheck in [patch info] is not a number: ''\n" +
                "warning: " + path +
                ": [animation] entry 1: 1default is missing (a character "
                "that needs it is not patched)\n");
}

TEST(LintCommandTest, WarningsAloneDoNotFail) {
  testing::TempDir dir;
  dir.Write("old.ini", "[patch info]\r\ntitle = Old\r\ntype = 3\r\n");
  const std::string path = dir.Path("old.ini");
  CliRun run = RunCliForTest({"lint", path});
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_EQ(run.out, "warning: " + path +
                         ": type is 3: a run with this patch changes no "
                         "character\n");
}

// The message goes to the error stream and the output stays empty, unlike lint findings, which are
// printed as output.
TEST(LintCommandTest, AMissingFileIsRefused) {
  testing::TempDir dir;
  CliRun run = RunCliForTest({"lint", dir.Path("none.ini")});
  EXPECT_EQ(run.exit_code, kExitRefused);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(dir.Path("none.ini")), std::string::npos);
}

}  // namespace
}  // namespace zendri
