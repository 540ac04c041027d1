/*
 * These tests patch copies of the example characters and then run `unpatch` on them, checking the
 * exit code, the text or JSON report and the files. The fixture sets up a home folder with one
 * patch and a characters folder, and its `Run` sends both commands through the CLI runner. A patch
 * run has to come first wherever a character is expected to be un-patched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "engine/batch_run.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::CliRun;
using testing::RunCliForTest;

class UnpatchCommandTest : public ::testing::Test {
 protected:
  // The commands rewrite the characters in place, so they work on a copy and the examples in the
  // source tree stay as they are.
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
    stdfs::copy(testing::SourceDir() + "/examples/chars", chars_.path(),
                stdfs::copy_options::recursive);
  }

  // Only `patch` is told which patch to use; `unpatch` gets nothing but `extra`, which goes last,
  // after the command's name.
  CliRun Run(const std::string& command, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--home", home_.path(), command};
    if (command == "patch") {
      args.push_back("--patch");
      args.push_back("Zendri Tag");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCliForTest(args);
  }
  std::string Chars() const { return testing::SnapshotTree(chars_.path()); }

  testing::TempDir home_, chars_;
};

TEST_F(UnpatchCommandTest, UndoesAPatchRun) {
  const std::string before = Chars();
  ASSERT_EQ(Run("patch", {chars_.path()}).exit_code, kExitOk);
  CliRun run = Run("unpatch", {chars_.path()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  // The first line end must also be the last character, so a full success prints one line and no
  // report for each character.
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  EXPECT_TRUE(run.out.starts_with(
      "Un-Patching Completed: Un-Patched 3/3 characters in "))
      << run.out;
  EXPECT_EQ(Chars(), before);
}

// Only `ember` is patched, so un-patching both gives 1/2 and a problem exit, although `ember`
// itself is restored.
TEST_F(UnpatchCommandTest, ACharacterNeverPatchedIsSkipped) {
  ASSERT_EQ(Run("patch", {chars_.path(), "ember/ember.def"}).exit_code,
            kExitOk);
  CliRun run = Run(
      "unpatch", {"--json", chars_.path(), "ember/ember.def", "moss/moss.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_TRUE(json["summary"].get<std::string>().starts_with(
      "Un-Patching Completed: Un-Patched 1/2 characters in "));
  // The report keeps these fields for `unpatch` too, but empty, so a reader of the JSON finds the
  // keys either way.
  EXPECT_EQ(json["tagDefFiles"], "");
  EXPECT_EQ(json["mismatches"], nlohmann::json::array());
  EXPECT_EQ(json["missingMoves"], "");
  ASSERT_EQ(json["characters"].size(), 2u);
  EXPECT_EQ(json["characters"][0]["outcome"], "unpatched");
  EXPECT_EQ(json["characters"][0]["reason"], "");
  EXPECT_EQ(json["characters"][1]["defPath"], chars_.Path("moss/moss.def"));
  EXPECT_EQ(json["characters"][1]["outcome"], "skipped");
  EXPECT_EQ(json["characters"][1]["reason"],
            "not patched (no tag definition or tag folder)");

  run = Run("unpatch", {chars_.path(), "moss/moss.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_TRUE(
      run.out.starts_with("skipped: " + chars_.Path("moss/moss.def") +
                          ": not patched (no tag definition or tag folder)\n"))
      << run.out;
}

// A folder that exists but lacks the selected character is a problem, while a missing folder is
// refused. In the first case the whole error text is compared: one line for the unknown
// definition, then the general message.
TEST_F(UnpatchCommandTest, NothingSelectedOrNoDirectory) {
  CliRun run = Run("unpatch", {chars_.path(), "nobody/x.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.err, "nobody/x.def: no character of " + chars_.path() +
                         " has this definition\n" +
                         std::string(kNoCharactersToUnpatch) + "\n");
  run = Run("unpatch", {chars_.Path("missing")});
  EXPECT_EQ(run.exit_code, kExitRefused);
  EXPECT_NE(run.err.find(chars_.Path("missing")), std::string::npos);
}

}  // namespace
}  // namespace zendri
