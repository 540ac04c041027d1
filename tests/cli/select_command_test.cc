/*
 * These tests run `select add` and `select remove` through the CLI runner against a small game
 * folder on disk. They compare the exit code, the printed report and the exact bytes of
 * `data/select.def`. The fixture writes the same files before each test, so a test may change or
 * delete them freely. Where a test runs several commands, each later one works on what the earlier
 * ones left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "characters/select_list.h"
#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;
using testing::TempDir;

// The CRLF line ends and the blank line before `[ExtraStages]` matter, since the tests compare the
// file byte for byte and expect the new lines to go between the `kfm` line and that blank line.
constexpr char kSelect[] =
    "[Characters]\r\nkfm, stages/kfm.def\r\n\r\n[ExtraStages]\r\n";

// A game folder: data/select.def and chars/ with two patched characters
// and one that is not patched.
class SelectCommandTest : public ::testing::Test {
 protected:
  // A character counts as patched when a `_tag.def` file lies beside its definition. `moss` has
  // none, so the expected reports of a folder scan leave it out.
  void SetUp() override {
    game_.Write("data/select.def", kSelect);
    game_.Write("chars/kfm/kfm.def", "[Info]\r\nname = kfm\r\n");
    game_.Write("chars/kfm/kfm_tag.def", "[Info]\r\nname = kfm\r\n");
    game_.Write("chars/Rook/Rook.def", "[Info]\r\nname = Rook\r\n");
    game_.Write("chars/Rook/Rook_tag.def", "[Info]\r\nname = Rook\r\n");
    game_.Write("chars/moss/moss.def", "[Info]\r\nname = Moss\r\n");
  }
  std::string SelectDef() const { return game_.Path("data/select.def"); }
  std::string Chars() const { return game_.Path("chars"); }
  // Each entry in `lines` must bring its own CRLF, because only the two marker lines get one here.
  // `Block("kfm/kfm_tag.def\r\n")` therefore gives three lines.
  std::string Block(const std::string& lines) const {
    return std::string(kSelectBlockStart) + "\r\n" + lines +
           std::string(kSelectBlockEnd) + "\r\n";
  }

  TempDir game_;
};

// The expected order puts `kfm` before `Rook`, which a plain byte comparison would reverse, as
// capitals sort before small letters.
TEST_F(SelectCommandTest, AddsEveryPatchedCharacterOfTheCharsFolder) {
  CliRun run =
      RunCliForTest({"select", "add", SelectDef(), "--chars", Chars()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(
      run.out,
      "added: kfm/kfm_tag.def\n"
      "added: Rook/Rook_tag.def\n"
      "2 lines added to " +
          SelectDef() +
          " (the file as it was before Zendri first changed it is kept as " +
          SelectDef() + ".zendri-backup)\n");
  EXPECT_EQ(game_.Read("data/select.def"),
            "[Characters]\r\nkfm, stages/kfm.def\r\n" +
                Block("kfm/kfm_tag.def\r\nRook/Rook_tag.def\r\n") +
                "\r\n[ExtraStages]\r\n");
  EXPECT_EQ(game_.Read("data/select.def.zendri-backup"), kSelect);

  // A second run finds everything listed and writes nothing.
  CliRun again =
      RunCliForTest({"select", "add", SelectDef(), "--chars", Chars()});
  // Finding nothing left to add still counts as success, so running the command twice is no error.
  EXPECT_EQ(again.exit_code, kExitOk);
  EXPECT_EQ(again.out,
            "already listed: kfm/kfm_tag.def\n"
            "already listed: Rook/Rook_tag.def\n"
            "Nothing added: " +
                SelectDef() + " is unchanged\n");
}

// Lines given by hand keep their order and their spelling: `Rook` stays first, and the backslash
// in `kfm\kfm_tag.def` is not turned into a slash.
TEST_F(SelectCommandTest, AddsTheLinesGiven) {
  CliRun run = RunCliForTest(
      {"select", "add", SelectDef(), "Rook/Rook_tag.def", "kfm\\kfm_tag.def"});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(game_.Read("data/select.def"),
            "[Characters]\r\nkfm, stages/kfm.def\r\n" +
                Block("Rook/Rook_tag.def\r\nkfm\\kfm_tag.def\r\n") +
                "\r\n[ExtraStages]\r\n");
}

// With `--chars`, a full path inside that folder is written relative to it, so
// `chars/kfm/kfm_tag.def` becomes `kfm/kfm_tag.def`. One line without a file makes the exit code a
// problem but does not hold back the good line.
TEST_F(SelectCommandTest, WithCharsOnlyLinesFoundThereAreAdded) {
  CliRun run =
      RunCliForTest({"select", "add", SelectDef(), "--chars", Chars(),
                     game_.Path("chars/kfm/kfm_tag.def"), "moss/moss_tag.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_NE(
      run.out.find("not added: moss/moss_tag.def: no such file in " + Chars()),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("added: kfm/kfm_tag.def\n"), std::string::npos);
  EXPECT_EQ(game_.Read("data/select.def"),
            "[Characters]\r\nkfm, stages/kfm.def\r\n" +
                Block("kfm/kfm_tag.def\r\n") + "\r\n[ExtraStages]\r\n");
}

TEST_F(SelectCommandTest, RemoveTakesOutUnpatchedCharacters) {
  ASSERT_EQ(RunCliForTest({"select", "add", SelectDef(), "--chars", Chars()})
                .exit_code,
            kExitOk);
  // Deleting the tag definition is what makes `Rook` unpatched, so only its line may go while that
  // of `kfm` stays.
  std::filesystem::remove(game_.Path("chars/Rook/Rook_tag.def"));
  CliRun run =
      RunCliForTest({"select", "remove", SelectDef(), "--chars", Chars()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(
      run.out,
      "removed: Rook/Rook_tag.def\n"
      "1 line removed from " +
          SelectDef() +
          " (the file as it was before Zendri first changed it is kept as " +
          SelectDef() + ".zendri-backup)\n");
  std::filesystem::remove(game_.Path("chars/kfm/kfm_tag.def"));
  EXPECT_EQ(RunCliForTest({"select", "remove", SelectDef(), "--chars", Chars()})
                .exit_code,
            kExitOk);
  // Once the last line goes, the marker lines go too, leaving the file exactly as it was before
  // the first `add`.
  EXPECT_EQ(game_.Read("data/select.def"), kSelect);
}

TEST_F(SelectCommandTest, RefusalsAndProblems) {
  game_.Write("data/other.def", "[Options]\r\n");
  // This folder exists but holds no definition, which gives a problem exit, whereas a folder that
  // does not exist is refused.
  game_.Write("empty/none/readme.txt", "x");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string words;  // in stderr
  } cases[] = {
      {"NoLinesAndNoChars",
       {"select", "add", SelectDef()},
       kExitRefused,
       "give the TAGDEF lines"},
      {"NoSubcommand", {"select"}, kExitRefused, "subcommand"},
      {"RemoveWithoutChars",
       {"select", "remove", SelectDef()},
       kExitRefused,
       "--chars is required"},
      {"MissingSelectDef",
       {"select", "add", game_.Path("data/none.def"), "kfm/kfm_tag.def"},
       kExitRefused,
       game_.Path("data/none.def") + ": no such file"},
      {"NoCharactersSection",
       {"select", "add", game_.Path("data/other.def"), "kfm/kfm_tag.def"},
       kExitRefused,
       "no [Characters] section"},
      {"MissingChars",
       {"select", "remove", SelectDef(), "--chars", game_.Path("nowhere")},
       kExitRefused,
       game_.Path("nowhere") + ": no such folder"},
      {"NothingPatched",
       {"select", "add", SelectDef(), "--chars", game_.Path("empty")},
       kExitProblem,
       "no patched character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliRun run = RunCliForTest(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
    // The cases share one game folder, so this shows that each failed command wrote nothing and
    // that the next case starts from the same file.
    EXPECT_EQ(game_.Read("data/select.def"), kSelect);
  }
}

TEST_F(SelectCommandTest, HelpShowsBothFormsWithExamples) {
  CliRun run = RunCliForTest({"select", "--help"});
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_NE(run.out.find("zendri-cli select add "), std::string::npos);
  EXPECT_NE(run.out.find("zendri-cli select remove "), std::string::npos);
}

}  // namespace
}  // namespace zendri
