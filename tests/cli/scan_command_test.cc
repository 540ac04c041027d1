/*
 * Checks the scan command, which lists the characters of a directory as a name, a tab and the
 * definition's path, and remembers the directory in Config.ini of the home. The fixture writes
 * three small characters, and the tests compare the output with lines built from the same paths.
 * They cover how names are chosen and ordered, what is stored and when, and how unreadable, empty
 * or missing input affects the status. One test also runs patch and unpatch, because they must
 * report a folder that cannot be listed as scan does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;

// The three characters differ on purpose: a quoted name with a comment behind it and a tag
// definition beside it, a name that is not UTF-8, and a display name that differs from the name.
class ScanCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chars_.Write("kfm/kfm.def",
                 "[Info]\r\nname = \"Kung Fu Man\" ;Name of character\r\n");
    // A tag definition next to its character must not show up as a character of its own; the
    // expected lists contain only kfm.def.
    chars_.Write("kfm/kfm_tag.def", "[Info]\r\nname = \"Kung Fu Man\"\r\n");
    // Names are bytes: a Latin-1 e acute goes out as it stands.
    chars_.Write("Zoe/zoe.def", "[Info]\r\nname=Zo\xE9\r\n");
    // The display name wins over the name, so the list shows Ember and not ember.
    chars_.Write("ember/ember.def",
                 "[Info]\r\nname=ember\r\ndisplayname=Ember\r\n");
  }

  // Options go before the directory, which is added last, so callers pass only the extras.
  CliRun Scan(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--home", home_.path(), "scan"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(chars_.path());
    return RunCliForTest(args);
  }

  std::string Line(const std::string& name, const std::string& def) {
    return name + "\t" + chars_.Path(def) + "\n";
  }

  // A key that is not in the file reads as an empty string, which the tests use to show that
  // nothing was stored.
  std::string Stored(std::string_view key) {
    return ReadIniValue(FileSystem::Default(), home_.Path("Config.ini"),
                        "Directories", key);
  }

  testing::TempDir chars_, home_;
};

TEST_F(ScanCommandTest, ListsNamesAndPathsAndRemembersTheDirectory) {
  CliRun run = Scan();
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(run.out, Line("Ember", "ember/ember.def") +
                         Line("Kung Fu Man", "kfm/kfm.def") +
                         Line("Zo\xE9", "Zoe/zoe.def"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Stored("dir1"), chars_.path());
}

// A character folder that cannot be listed is named, with the reason, by
// every command that walks the directory, and none of them says all is
// well; a DEF inside that folder picks it.
TEST_F(ScanCommandTest, AFolderThatCannotBeListedIsNamedByEveryCommand) {
  // The patch command below needs a patch in the home, or it would be refused before it walked the
  // characters.
  std::filesystem::copy(
      testing::SourceDir() + "/examples/patches/zendri_tag.ini",
      home_.Path("zendri_tag.ini"));
  const std::string kfm = chars_.Path("kfm");
  testing::FaultyFileSystem fs;
  // Only the listing of kfm itself fails, because the path is compared exactly. The lambda holds
  // kfm by reference, so the string has to outlive the file system.
  fs.FailListingsWhere([&](const std::string& path) { return path == kfm; });
  const std::vector<std::vector<std::string>> commands = {
      {"scan", chars_.path()},
      {"patch", "--patch", "Zendri Tag", chars_.path()},
      {"unpatch", chars_.path()},
      {"unpatch", chars_.path(), "kfm/kfm.def"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front() + " " + command.back());
    std::vector<std::string> args = {"--home", home_.path()};
    args.insert(args.end(), command.begin(), command.end());
    CliRun run = RunCliForTest(args, fs);
    EXPECT_EQ(run.exit_code, kExitProblem) << run.out << run.err;
    // The commands may name the folder on either stream, so both are searched.
    EXPECT_NE((run.out + run.err).find(kfm + ": injected failure"),
              std::string::npos)
        << run.out << run.err;
    // Matters for the last command: its DEF lies in the folder that failed, so it must count as
    // picked and not be reported as unknown.
    EXPECT_EQ(run.err.find("no character of"), std::string::npos) << run.err;
  }
}

// The expected order ignores case: by plain bytes Zoe would come before ember and kfm.
TEST_F(ScanCommandTest, FolderNamesByOptionOrStoredSetting) {
  const std::string by_folder = Line("ember", "ember/ember.def") +
                                Line("kfm", "kfm/kfm.def") +
                                Line("Zoe", "Zoe/zoe.def");
  CliRun run = Scan({"--by-folder"});
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_EQ(run.out, by_folder);
  // For that call only: the stored setting is not written.
  EXPECT_EQ(Stored("do"), "");

  // Replaces the whole settings file. The stored value is case-sensitive: fn lists by folder,
  // while FN below falls back to the characters' names.
  home_.Write("Config.ini", "[Directories]\r\ndo=fn\r\n");
  EXPECT_EQ(Scan().out, by_folder);
  home_.Write("Config.ini", "[Directories]\r\ndo=FN\r\n");
  EXPECT_EQ(Scan().out.substr(0, 6), "Ember\t");
}

// An empty definition is named on stderr; the list on stdout is as it was.
TEST_F(ScanCommandTest, ADefinitionThatCannotBeReadIsNamedApart) {
  // Unlike a folder that cannot be listed, an empty definition leaves the status at success.
  chars_.Write("broken/broken.def", "");
  CliRun run = Scan();
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_EQ(run.out, Line("Ember", "ember/ember.def") +
                         Line("Kung Fu Man", "kfm/kfm.def") +
                         Line("Zo\xE9", "Zoe/zoe.def"));
  EXPECT_EQ(run.err, "unreadable: " + chars_.Path("broken/broken.def") +
                         ": the file is empty\n");
}

// A directory that exists but holds no character is a problem, not a refusal, and it is not
// remembered.
TEST_F(ScanCommandTest, NothingFound) {
  testing::TempDir empty;
  empty.Write("notes/readme.txt", "no characters");
  CliRun run = RunCliForTest({"--home", home_.path(), "scan", empty.path()});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "No Character's Found\n");
  EXPECT_FALSE(home_.Exists("Config.ini"));
}

TEST_F(ScanCommandTest, MissingDirectoryIsRefused) {
  const std::string missing = chars_.Path("gone");
  CliRun run = RunCliForTest({"--home", home_.path(), "scan", missing});
  EXPECT_EQ(run.exit_code, kExitRefused);
  EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  EXPECT_FALSE(home_.Exists("Config.ini"));
}

// From inside kfm, both .. and ../kfm/../ lead to the character directory. They must be stored as
// one full path, so dir1 is set and dir2 stays empty.
TEST_F(ScanCommandTest, RelativeDirectoryIsRememberedInFull) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(chars_.Path("kfm"));
  CliRun dot = RunCliForTest({"--home", home_.path(), "scan", ".."});
  CliRun named = RunCliForTest({"--home", home_.path(), "scan", "../kfm/../"});
  // The working directory belongs to the whole process, so it is put back before any check and
  // before other tests run.
  std::filesystem::current_path(before);
  EXPECT_EQ(dot.exit_code, kExitOk);
  EXPECT_EQ(named.exit_code, kExitOk);
  EXPECT_EQ(named.out, dot.out);
  EXPECT_NE(dot.out.find(Line("Kung Fu Man", "kfm/kfm.def")), std::string::npos)
      << dot.out;
  EXPECT_EQ(Stored("dir1"), chars_.path());
  EXPECT_EQ(Stored("dir2"), "");
}

TEST_F(ScanCommandTest, UnwritableSettingsWarnButStillList) {
  // A directory in the place of the settings file makes writing fail even for root, which file
  // permissions would not.
  std::filesystem::create_directory(home_.Path("Config.ini"));
  CliRun run = Scan();
  EXPECT_EQ(run.exit_code, kExitOk);
  EXPECT_NE(run.out.find("Kung Fu Man"), std::string::npos);
  EXPECT_NE(run.err.find("warning:"), std::string::npos);
  EXPECT_NE(run.err.find(home_.Path("Config.ini")), std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace zendri
