/*
 * Drives the patch command in process and checks what a caller can observe: the exit status, the
 * text or JSON on standard output, the messages on standard error, the files in the character
 * directory and the stored patch choice. Each test builds a character directory from demo
 * characters, damages or extends some files where it needs a special case, and then runs the
 * command against a temporary home that holds the patch. Expected lines are spelled out in full,
 * so order, spacing and wording are part of the contract. Tests that expect no change take a
 * snapshot of the character tree before the run and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "engine/batch_run.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::CliRun;
using testing::RunCliForTest;

// Splits at \n only, so a \r would stay at the end of its line and make an exact comparison fail.
// A missing final newline goes unnoticed, because getline returns the last piece either way.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// googletest builds a new fixture for every test, so each one starts with its own two directories,
// no characters and no Config.ini.
class PatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                home_.Path("zendri_tag.ini"));
  }

  // `folder` gets the files of the demo character `example`, its definition
  // renamed after the folder.
  void AddCharacter(const std::string& folder, const std::string& example) {
    const stdfs::path to = stdfs::path(chars_.path()) / folder;
    // The recursive copy creates the target folder itself and takes subfolders along.
    stdfs::copy(stdfs::path(testing::SourceDir()) / "examples/chars" / example,
                to, stdfs::copy_options::recursive);
    // Only the definition gets the folder's name; the other files keep the example's, which is why
    // tests edit a_crowded/ember.cns and not a_crowded/a_crowded.cns. When folder and example are
    // the same, the rename changes nothing.
    stdfs::rename(to / (example + ".def"), to / (folder + ".def"));
  }
  std::string Def(const std::string& folder) const {
    return chars_.Path(folder + "/" + folder + ".def");
  }

  // The extra arguments follow the title, so they carry the character directory, any definitions
  // to pick and flags such as --json. No directory is added here; a test has to pass it.
  CliRun Patch(std::vector<std::string> extra = {},
               const std::string& title = "Zendri Tag") {
    std::vector<std::string> args = {"--home", home_.path(), "patch", "--patch",
                                     title};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCliForTest(args);
  }
  // Reads the settings file the command leaves in the home directory. The stored value is the path
  // of the patch file, not its title.
  std::string StoredPatch() const {
    return ReadIniValue(FileSystem::Default(), home_.Path("Config.ini"),
                        "Options", "patch");
  }
  std::string Chars() const { return testing::SnapshotTree(chars_.path()); }

  testing::TempDir home_, chars_;
};

// Every seventh state number from 4507 on: no block of the patch's eight
// tag states is free in the character, so each character of the run gets
// numbers of its own, and this one's are listed.
std::string CrowdedStates() {
  std::string states;
  // A step of seven leaves gaps of six free numbers, such as 4508 to 4513, so eight in a row
  // always hit a used one. The usual block 4501 to 4508 is blocked by 4507 itself.
  for (int n = 4507; n <= 4999; n += 7) {
    states += "\r\n[Statedef " + std::to_string(n) + "]\r\n";
  }
  return states;
}

// The folder prefixes a_ to d_ fix the order of the characters, so every report line can be
// checked by its index. The four cover own state numbers, a skip, missing moves and a warning in a
// single run.
TEST_F(PatchCommandTest, PrintsTheReportsInOrderAndTheSummaryLast) {
  AddCharacter("a_crowded", "ember");
  chars_.Write("a_crowded/ember.cns",
               chars_.Read("a_crowded/ember.cns") + CrowdedStates());
  AddCharacter("b_broken", "ember");
  // Without its animation file the character is skipped, which gives the 3/4 in the summary and
  // the problem status, while the others are still patched.
  stdfs::remove(chars_.Path("b_broken/ember.air"));
  AddCharacter("c_moss", "moss");
  AddCharacter("d_headless", "ember");
  // Replaces the whole command file with one that lacks [Statedef -1]. That is a warning and not a
  // skip, so d_headless still appears among the tag definitions.
  chars_.Write("d_headless/ember.cmd", "[Command]\r\nname = \"x\"\r\n");

  CliRun run = Patch({chars_.path()});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines = Lines(run.out);
  // One heading, three tag definitions, one state number line, three missing moves, one skip, one
  // warning and the summary make 11. ASSERT ends the test here, since the indexing below would run
  // past a shorter list.
  ASSERT_EQ(lines.size(), 11u) << run.out;
  EXPECT_EQ(lines[0], ";Tag def files...ctrl + c to copy");
  EXPECT_EQ(lines[1], "a_crowded/a_crowded_tag.def");
  EXPECT_EQ(lines[2], "c_moss/c_moss_tag.def");
  EXPECT_EQ(lines[3], "d_headless/d_headless_tag.def");
  EXPECT_EQ(lines[4], "(" + Def("a_crowded") + ") Highest State #(4509)");
  EXPECT_EQ(lines[5], "Moss - is missing the following move: Assist       (" +
                          Def("c_moss") + ")");
  EXPECT_EQ(lines[6], "Moss - is missing the following move: Hyper        (" +
                          Def("c_moss") + ")");
  // Without a command file of its own the character knows no hyper either.
  EXPECT_EQ(lines[7], "Ember - is missing the following move: Hyper        (" +
                          Def("d_headless") + ")");
  EXPECT_EQ(lines[8], "skipped: " + Def("b_broken") + ": " +
                          chars_.Path("b_broken/ember.air") +
                          ": the animation file is missing or empty");
  EXPECT_EQ(lines[9], "warning: " + Def("d_headless") + ": " +
                          chars_.Path("d_headless/ember.cmd") +
                          ": has no [Statedef -1] header, so the patched "
                          "character has no tag commands");
  EXPECT_TRUE(
      lines[10].starts_with("Patching Completed: Patched 3/4 characters in "))
      << lines[10];
  // The choice is remembered although one character was skipped.
  EXPECT_EQ(StoredPatch(), home_.Path("zendri_tag.ini"));
}

// When a character already uses part of the usual block but another block is free for all, the
// whole run moves to that block and says so before anything else.
TEST_F(PatchCommandTest, TellsTheRunsTagStatesFirst) {
  AddCharacter("a", "ember");
  AddCharacter("b", "moss");
  // 4505 lies inside 4501 to 4508, so the run takes the next eight numbers, 4506 to 4513.
  chars_.Write("b/moss.cns",
               chars_.Read("b/moss.cns") + "\r\n[Statedef 4505]\r\n");
  const std::string line =
      "Tag states of this run: 4506 to 4513 (4501 to 4508 are used by Moss); "
      "characters patched in other runs with other numbers cannot tag with "
      "these.";

  CliRun text = Patch({chars_.path()});
  std::vector<std::string> lines = Lines(text.out);
  ASSERT_GE(lines.size(), 2u) << text.out;
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], ";Tag def files...ctrl + c to copy");
  // The notice belongs to the run, so two patched characters must not print it twice.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);

  CliRun run = Patch({"--json", chars_.path()});
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.out);
  // Both characters share the moved block, so neither has numbers of its own to report, unlike the
  // crowded character above.
  EXPECT_EQ(json["mismatches"], nlohmann::ordered_json::array());
  // A braced list of name and value pairs becomes a JSON object, while {"Moss"} becomes an array
  // of one string. The outer parentheses keep the commas from splitting the macro's arguments.
  EXPECT_EQ(json["tagStates"], (nlohmann::ordered_json{{"first", 4506},
                                                       {"last", 4513},
                                                       {"usedBy", {"Moss"}},
                                                       {"line", line}}));
}

TEST_F(PatchCommandTest, JsonIsOneObjectInTheDocumentedShape) {
  AddCharacter("ember", "ember");
  AddCharacter("Zo\xE9", "moss");  // a Latin-1 folder name
  CliRun run = Patch({"--json", chars_.path()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(run.out);
  std::vector<std::string> keys;
  // ordered_json keeps the keys as they stood in the output, so the comparison below also checks
  // their order. The plain json type would sort them.
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"summary", "tagDefFiles",
                                            "mismatches", "missingMoves",
                                            "characters", "tagStates"}));
  EXPECT_TRUE(json["summary"].get<std::string>().starts_with(
      "Patching Completed: Patched 2/2 characters in "));
#ifdef _WIN32
  // Windows keeps names in Unicode: the folder made from the Latin-1 name
  // is listed back, and shown, as UTF-8.
  const std::string shown = "Zo\xC3\xA9";
#else
  // These three bytes are U+FFFD, the replacement character, since JSON text has to be valid
  // UTF-8.
  const std::string shown = "Zo\xEF\xBF\xBD";  // the byte is no UTF-8
#endif
  const std::string zoe_def = chars_.Path(shown + "/" + shown + ".def");
  // The lists meant for copying are single strings joined with \r\n and have no line break at the
  // end, unlike the text output, whose lines end in a bare \n.
  EXPECT_EQ(json["tagDefFiles"],
            ";Tag def files...ctrl + c to copy\r\nember/ember_tag.def\r\n" +
                shown + "/" + shown + "_tag.def");
  EXPECT_EQ(json["mismatches"], nlohmann::ordered_json::array());
  EXPECT_EQ(json["missingMoves"],
            "Moss - is missing the following move: Assist       (" + zoe_def +
                ")\r\nMoss - is missing the following "
                "move: Hyper        (" +
                zoe_def + ")");
  ASSERT_EQ(json["characters"].size(), 2u);
  EXPECT_EQ(
      json["characters"][0],
      (nlohmann::ordered_json{
          {"defPath", Def("ember")}, {"outcome", "patched"}, {"reason", ""}}));
  EXPECT_EQ(json["characters"][1]["defPath"], zoe_def);
  // With the usual block free for everyone, the numbers are still given, but usedBy and line stay
  // empty. array() is needed here because an empty {} would become null.
  EXPECT_EQ(json["tagStates"],
            (nlohmann::ordered_json{{"first", 4501},
                                    {"last", 4508},
                                    {"usedBy", nlohmann::ordered_json::array()},
                                    {"line", ""}}));
  // The files themselves keep their bytes.
  EXPECT_TRUE(chars_.Exists("Zo\xE9/Zo\xE9_tag.def"));
}

// A definition that matches nothing is reported and turns the status into a problem, but the ones
// that do match are still patched.
TEST_F(PatchCommandTest, DefArgumentsChooseTheCharacters) {
  AddCharacter("ember", "ember");
  AddCharacter("moss", "moss");
  CliRun run = Patch({chars_.path(), "moss/moss.def", "nobody/x.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.err, "nobody/x.def: no character of " + chars_.path() +
                         " has this definition\n");
  EXPECT_TRUE(chars_.Exists("moss/moss_tag.def"));
  EXPECT_FALSE(chars_.Exists("ember/ember_tag.def"));

  // The second run picks only ember and has no unmatched argument, so the status is good again.
  run = Patch({chars_.path(), "ember/ember.def"});
  EXPECT_EQ(run.exit_code, kExitOk) << run.err;
  EXPECT_TRUE(chars_.Exists("ember/ember_tag.def"));
}

// A definition whose base name is 236 bytes: its tag definition's name
// (244 bytes) fits the file system, so it is patched and un-patched.
TEST_F(PatchCommandTest, TheLongestBaseNameThatFitsIsPatched) {
  const std::string name(236, 'k');
  AddCharacter(name, "ember");
  // Taken after the character is added and before it is patched, so the final comparison shows
  // that un-patching brings the tree back.
  const std::string before = Chars();
  CliRun run = Patch({chars_.path()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.out << run.err;
  EXPECT_TRUE(chars_.Exists(name + "/" + name + "_tag.def"));
  run = RunCliForTest({"--home", home_.path(), "unpatch", chars_.path()});
  EXPECT_EQ(run.exit_code, kExitOk) << run.out << run.err;
  EXPECT_EQ(Chars(), before);
}

TEST_F(PatchCommandTest, NothingSelectedEndsWithTheRefusalText) {
  AddCharacter("ember", "ember");
  const std::string before = Chars();
  CliRun run = Patch({chars_.path(), "nobody/x.def"});
  EXPECT_EQ(run.exit_code, kExitProblem);
  // Standard error may also hold the message about nobody/x.def, so this only searches for the
  // text; the empty directory below must give that text and nothing more.
  EXPECT_NE(run.err.find(std::string(kNoCharactersToPatch) + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Chars(), before);

  testing::TempDir empty;
  run = RunCliForTest(
      {"--home", home_.path(), "patch", "--patch", "Zendri Tag", empty.path()});
  EXPECT_EQ(run.exit_code, kExitProblem);
  EXPECT_EQ(run.err, std::string(kNoCharactersToPatch) + "\n");
}

// These are stopped before the run starts: the status is refused and not problem, standard output
// stays empty, and no settings file is created.
TEST_F(PatchCommandTest, RefusalsBeforeAnyCharacterIsTouched) {
  AddCharacter("ember", "ember");
  std::string broken = home_.Read("zendri_tag.ini");
  // The new title lets --patch Broken select this copy and not the intact patch beside it. If the
  // searched text were gone from the example, find would return npos and replace would throw, so
  // the test could not pass by accident.
  broken.replace(broken.find("title = Zendri Tag"), 18, "title = Broken");
  // Removes one start marker, all 19 characters of it, so the patch can be found by title but is
  // refused, with its path in the message.
  broken.erase(broken.find("(/start statedef 3)"), 19);
  home_.Write("broken.ini", broken);
  const std::string before = Chars();
  struct Case {
    std::vector<std::string> args;
    std::string err_part;
  };
  // In order: an unknown title, a damaged patch, an empty title, a missing character directory,
  // and no --patch option at all.
  const Case cases[] = {
      {{"--home", home_.path(), "patch", "--patch", "Nobody", chars_.path()},
       "No patch has the title 'Nobody'"},
      {{"--home", home_.path(), "patch", "--patch", "Broken", chars_.path()},
       home_.Path("broken.ini") + ": "},
      {{"--home", home_.path(), "patch", "--patch", "", chars_.path()},
       kNoPatchSelected},
      {{"--home", home_.path(), "patch", "--patch", "Zendri Tag",
        chars_.Path("missing")},
       chars_.Path("missing")},
      {{"--home", home_.path(), "patch", chars_.path()}, "--patch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err_part);
    CliRun run = RunCliForTest(c.args);
    EXPECT_EQ(run.exit_code, kExitRefused);
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Chars(), before);
    EXPECT_FALSE(home_.Exists("Config.ini"));
  }
}

// A well-formed patch of the wrong type is not refused like a damaged one: the run goes ahead,
// skips each character with the reason and ends as a problem.
TEST_F(PatchCommandTest, APatchOfAnotherTypeSkipsEveryCharacter) {
  std::string patch = home_.Read("zendri_tag.ini");
  patch.replace(patch.find("title = Zendri Tag"), 18, "title = Three");
  patch.replace(patch.find("type = 4"), 8, "type = 3");
  home_.Write("three.ini", patch);
  AddCharacter("ember", "ember");
  const std::string before = Chars();
  CliRun run = Patch({chars_.path()}, "Three");
  EXPECT_EQ(run.exit_code, kExitProblem);
  std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "skipped: " + Def("ember") + ": " +
                          home_.Path("three.ini") +
                          ": the patch's type is 3; only patches of type 4 "
                          "change characters");
  EXPECT_EQ(Chars(), before);
  // The chosen patch is remembered even when it changed no character.
  EXPECT_EQ(StoredPatch(), home_.Path("three.ini"));
}

TEST_F(PatchCommandTest, ProgressLineOnlyOnATerminal) {
  AddCharacter("ember", "ember");
  // The pointers in argv point into these strings, so args has to outlive both runs.
  const std::vector<std::string> args = {"zendri-cli", "--home",  home_.path(),
                                         "patch",      "--patch", "Zendri Tag",
                                         chars_.path()};
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  // The second pass patches a character the first has already patched, and that must succeed as
  // well.
  for (bool terminal : {false, true}) {
    std::ostringstream out, err;
    std::istringstream in;
    Terminals terminals;
    terminals.stderr_is_terminal = terminal;
    EXPECT_EQ(RunCli(static_cast<int>(argv.size()), argv.data(), out, err, in,
                     FileSystem::Default(), terminals),
              kExitOk);
    if (terminal) {
      EXPECT_NE(err.str().find("[100%] Status: Patching (Ember)"),
                std::string::npos)
          << err.str();
      // A carriage return followed by the erase-to-end-of-line sequence wipes the progress line,
      // so nothing of it is left on the terminal.
      EXPECT_TRUE(err.str().ends_with("\r\x1b[K"));
    } else {
      EXPECT_EQ(err.str(), "");
    }
    // Escape sequences must stay out of standard output in both cases, since it may be piped or
    // saved.
    EXPECT_EQ(out.str().find("\x1b"), std::string::npos);
  }
}

}  // namespace
}  // namespace zendri
