/*
 * Pins down the answers of the check subcommand. A character definition gets Supported with
 * kExitOk or Unsupported with kExitProblem on standard output; a path that is no definition gets
 * kExitRefused, with the reason on standard error only. The first two tests write small characters
 * to a temporary folder, with CommandFile supplying command files of a chosen size, and the last
 * one runs on copies of real characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "foundation/text.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;

// Numbers the blocks from 1 so that every command has its own name: 2 gives move_1 and move_2,
// then the closing state header.
std::string CommandFile(int blocks) {
  std::string text;
  for (int i = 1; i <= blocks; ++i) {
    text += "[Command]\r\nname = \"move_" + std::to_string(i) +
            "\"\r\ncommand = ~D, DF, F, x\r\n\r\n";
  }
  return text + "[Statedef -1]\r\n";
}

TEST(CheckCommandTest, Answers) {
  testing::TempDir dir;
  dir.Write("roomy/roomy.def",
            "[Info]\r\nname=Roomy\r\n[Files]\r\ncmd = roomy.cmd ;commands\r\n");
  dir.Write("roomy/roomy.cmd", CommandFile(118));
  // The definition names the file in other letters than the disk holds.
  dir.Write("full/full.def",
            "[Info]\r\nname=Full\r\n[Files]\r\ncmd=FULL.CMD\r\n");
  // One block more than roomy, which is enough to turn the answer. A missing command file still
  // counts as Supported, as nocmd shows, so Unsupported here also proves that FULL.CMD was matched
  // to full.cmd.
  dir.Write("full/full.cmd", CommandFile(119));
  dir.Write("nocmd/nocmd.def",
            "[Info]\r\nname=NoCmd\r\n[Files]\r\ncmd=missing.cmd\r\n");
  // Patching skips a character whose states are a script; so says the check.
  dir.Write("script/script.def",
            "[Info]\r\nname=Script\r\n[Files]\r\ncmd=script.cmd\r\n"
            "st=script.ZSS\r\n");
  // Two blocks are far below the count that fails, so only the states file can make this one
  // Unsupported.
  dir.Write("script/script.cmd", CommandFile(2));
  dir.Write("script/script.zss", "[StateDef 0;]\r\n");
  const struct {
    const char* def;
    int exit_code;
    const char* out;
    const char* err;  // what stderr begins with
  } kCases[] = {
      {"roomy/roomy.def", kExitOk, "Supported\n", ""},
      {"full/full.def", kExitProblem, "Unsupported\n", ""},
      {"nocmd/nocmd.def", kExitOk, "Supported\n", ""},
      {"script/script.def", kExitProblem, "Unsupported\n",
       "script/script.zss: the states file is written in ZSS"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.def);
    CliRun run = RunCliForTest({"check", dir.Path(c.def)});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Needs its own branch: every text begins with "", so a prefix test would let any message
    // through.
    if (*c.err == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
#ifdef _WIN32
      // Windows matches the names itself, so the path keeps the
      // definition's spelling: it names the same file.
      EXPECT_TRUE(StartsWithIgnoreCase(run.err, dir.Path(c.err))) << run.err;
#else
      // With start position 0, rfind can match only at the very beginning, which makes this a
      // prefix test.
      EXPECT_EQ(run.err.rfind(dir.Path(c.err), 0), 0u) << run.err;
#endif
    }
  }
}

TEST(CheckCommandTest, WhatIsNoCharacterIsRefused) {
  testing::TempDir dir;
  dir.Write("kfm/kfm.cmd", CommandFile(2));
  dir.Write("kfm/stage.def", "[Info]\r\ndisplayname=Stage\r\n");
  dir.Write("kfm/empty.def", "");
  const struct {
    // Owns its text, since dir.Path builds each path at run time.
    std::string path;
    const char* problem;
  } kCases[] = {
      {dir.Path("kfm/gone.def"), "no such file"},
      {dir.Path("kfm/kfm.cmd"), "not a character definition"},
      {dir.Path("kfm/stage.def"), "not a character definition"},
      {dir.Path("kfm/empty.def"), "not a character definition"},
      {dir.Path("kfm"), "folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    CliRun run = RunCliForTest({"check", c.path});
    EXPECT_EQ(run.exit_code, kExitRefused);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
  }
}

TEST(CheckCommandTest, RealCharactersAreSupported) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  // Stops here if the copy fails; otherwise each definition below would be reported as a failure
  // of its own.
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
  for (const char* def :
       {"B. B. Hood/B. B. Hood.def", "Iori Orochi/Iori Orochi.def",
        "Iori Orochi/Iori.def", "Iori Orochi/NormalIori.def", "kfm/kfm.def"}) {
    SCOPED_TRACE(def);
    CliRun run = RunCliForTest({"check", dir.Path(def)});
    EXPECT_EQ(run.exit_code, kExitOk) << run.err;
    EXPECT_EQ(run.out, "Supported\n");
  }
}

}  // namespace
}  // namespace zendri
