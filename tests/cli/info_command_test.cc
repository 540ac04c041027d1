/*
 * Checks what the info command prints for a patch title, from the command line down to the files.
 * The fixture fills a temporary home folder with two patch files that share the title Tag, and the
 * tests compare exit code, output and error text with the values those files must give.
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

class InfoCommandTest : public ::testing::Test {
 protected:
  InfoCommandTest() {
    home_.Write("Config.ini", "[Options]\r\npatch=\r\n");
    home_.Write("b.ini",
                "[patch info]\r\ntitle = Tag\r\nauthor = Bea\r\n"
                "version = 2\r\nnotes = second file\r\n");
    // Section and key names differ in case from b.ini and must still be read. This file is written
    // second yet expected first, so the output cannot depend on the order of creation.
    home_.Write("a.ini",
                "[Patch Info]\r\nTitle = Tag\r\nauthor = Al\r\nedits = Cy\r\n"
                "version = 1.0\r\nreleasedate = 2026-12-22\r\n"
                "info = Tags in and out\r\ninstruction = Patch both\r\n"
                "notes = none\r\n");
  }
  CliRun Info(const std::string& title) {
    return RunCliForTest({"--home", home_.path(), "info", title});
  }
  testing::TempDir home_;
};

TEST_F(InfoCommandTest, ShowsEveryFileWithTheTitle) {
  CliRun run = Info("Tag");
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(run.out,
            "Author/Original Code by: Al\n"
            "Edits by: Cy\n"
            "Patch Version: 1.0\n"
            "Release Date: 2026-12-22\n"
            "\n"
            "Info: Tags in and out\n"
            "\n"
            "Instructions: Patch both\n"
            "\n"
            "Notes: none\n"
            "\n"
            "Author/Original Code by: Bea\n"
            "Edits by: \n"
            "Patch Version: 2\n"
            "Release Date: \n"
            "\n"
            "Info: \n"
            "\n"
            "Instructions: \n"
            "\n"
            "Notes: second file\n");
  EXPECT_EQ(run.err, "");
}

// Titles match exactly: "tag" differs in case and "Tag " has a trailing space, so both miss Tag.
// An empty title and a missing title argument end in the same message.
TEST_F(InfoCommandTest, RefusesAnEmptyOrUnknownTitle) {
  for (const char* title : {"", "tag", "Tag "}) {
    CliRun run = Info(title);
    EXPECT_EQ(run.exit_code, kExitRefused) << title;
    EXPECT_EQ(run.out, "") << title;
  }
  EXPECT_EQ(Info("").err, "No patch selected\n");
  EXPECT_EQ(RunCliForTest({"--home", home_.path(), "info"}).err,
            "No patch selected\n");
  EXPECT_EQ(Info("tag").err,
            "tag: no patch in " + home_.path() + " has this title\n");
}

}  // namespace
}  // namespace zendri
