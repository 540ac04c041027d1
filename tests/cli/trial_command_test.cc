#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "foundation/paths.h"
#include "support/test_support.h"
#include "trial/stand_in.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;
using testing::TempDir;

std::string PatchesFolder() {
  return testing::SourceDir() + "/examples/patches";
}

// The rows also fix which complaint wins. The third names an engine that does not exist and gives
// no game, and the missing option is what gets reported.
TEST(TrialCommandTest, SaysWhatItNeedsWithoutAnEngine) {
  TempDir dir;
  dir.Write("game/data/system.def", "x");
  dir.Write("chars/kfm/kfm.def", "[Info]\nname = kfm\n");
  // This file also serves as the engine in later rows: it exists, so the refusal has to come from
  // another argument.
  const std::string def = dir.Path("chars/kfm/kfm.def");
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{}, "--engine PROGRAM"},
      {{"--game", dir.Path("game"), def}, "--engine PROGRAM"},
      {{"--engine", dir.Path("none"), def}, "--game DIR"},
      {{"--engine", dir.Path("none"), "--game", dir.Path("game"), def},
       "no such program"},
      {{"--engine", def, "--game", dir.Path("nothing"), def},
       "no such game folder"},
      {{"--engine", def, "--game", dir.Path("game"), dir.Path("x.def")},
       "no such character definition"},
      {{"--engine", def, "--game", dir.Path("game"), def, def, def},
       "one or two characters"},
      {{"--patch", "No Such Patch", "--engine", def, "--game", dir.Path("game"),
        def},
       "No Such Patch"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--home", PatchesFolder(), "trial"};
    // A row that tests the patch itself must put `--patch` first, since only the first argument is
    // looked at. The other rows get a title that exists, so the patch is not what they are refused
    // for.
    if (c.args.empty() || c.args.front() != "--patch") {
      args.insert(args.end(), {"--patch", "Zendri Tag"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun run = RunCliForTest(args);
    EXPECT_EQ(run.exit_code, kExitRefused) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The refusal goes to the error output alone.
    EXPECT_EQ(run.out, "");
  }
}

// The one definition at the end is enough for all the matches: the command makes pairs and threes
// by repeating it, as the report test's expected lines show.
std::vector<std::string> TrialArgs(const TempDir& dir,
                                   const std::string& timeout) {
  return {"--home",
          PatchesFolder(),
          "trial",
          "--patch",
          "Zendri Tag",
          "--engine",
          StandInEngine(),
          "--game",
          dir.Path("game"),
          "--scratch",
          dir.Path("scratch"),
          "--timeout",
          timeout,
          dir.Path("game/chars/ember/ember.def")};
}

// Every scenario is reported on its own, with its counts and the path of
// its timeline; the probe never seeing a player fails the match.
TEST(TrialCommandTest, ReportsEachMatchOnItsOwn) {
  TempDir dir;
  // The script's warning is what makes the trial fail: the round still ends, but the report quotes
  // the line and says the characters did not load cleanly.
  MakeStandInGame(dir, "say WARNING: stand-in engine\nmatch\n");
  CliRun run = RunCliForTest(TrialArgs(dir, "20"));
  EXPECT_EQ(run.exit_code, kExitProblem) << run.out << run.err;
  // Each piece is looked for on its own in the whole output, so their order is not checked. The
  // text breaks off after "facing away: " and resumes at " idle ticks", which leaves the measured
  // share between them open.
  for (const char* line :
       {"match 1: plain Simul for reference (unpatched pair vs unpatched "
        "pair) (ember/ember.def + ember/ember.def vs ember/ember.def + "
        "ember/ember.def)\n",
        "match 2: patched pair vs unpatched pair (ember/ember_tag.def + "
        "ember/ember_tag.def vs ember/ember.def + ember/ember.def)\n",
        "match 5: team of three vs unpatched three (ember/ember_tag.def + "
        "ember/ember_tag.def + ember/ember_tag.def vs ember/ember.def + "
        "ember/ember.def + ember/ember.def)\n",
        "match 6: human point (idle) with an AI partner vs unpatched pair",
        "  loaded cleanly: no\n  engine: \"WARNING: stand-in engine\"\n",
        "  round ended: yes (1 round)\n"
        "  tag-outs: 1 (super 0), tag-ins: 1, assists: 0, knock-out "
        "entries: 0\n"
        "  partners on the field together: 0 ticks, re-entries after the "
        "round: 0, opponents facing away: ",
        " idle ticks (plain Simul: 25.0%)\n",
        "  failed: not every character loaded cleanly\n",
        "  note: played with LoseSimul off. Your game has it on",
        "trial failed\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  const std::string timeline =
      "  timeline: " + JoinPath(dir.Path("scratch"), "match2_timeline.svg") +
      "\n";
  EXPECT_NE(run.out.find(timeline), std::string::npos) << run.out;
}

// A match still running at the time limit is stopped and fails the trial,
// but it is not reported as a character that failed to load: every player
// was seen and the engine said nothing wrong.
TEST(TrialCommandTest, AMatchStoppedAtTheTimeLimitIsToldApartFromLoading) {
  TempDir dir;
  // The sleep of 60 far outlasts the limit of "1", so the match can end only by being stopped.
  MakeStandInGame(dir, "match\nsleep 60\n");
  CliRun run = RunCliForTest(TrialArgs(dir, "1"));
  EXPECT_EQ(run.exit_code, kExitProblem) << run.out << run.err;
  // Both lines are searched for as one string, so the stop has to be told directly below the clean
  // load of the same match.
  EXPECT_NE(run.out.find("  loaded cleanly: yes\n  stopped: the match was "
                         "still running after the time limit"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("loaded cleanly: no"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("trial failed"), std::string::npos);
}

// A real match, when an engine is named: ZENDRI_TRIAL_ENGINE (its program)
// and ZENDRI_TRIAL_GAME (its game folder, with chars/kfm/kfm.def).
TEST(TrialCommandTest, TagsInARealEngine) {
  const char* engine = std::getenv("ZENDRI_TRIAL_ENGINE");
  const char* game = std::getenv("ZENDRI_TRIAL_GAME");
  // Both variables are needed; with either one unset the test is skipped, not failed.
  if (engine == nullptr || game == nullptr) {
    GTEST_SKIP() << "set ZENDRI_TRIAL_ENGINE (the engine's program) and "
                    "ZENDRI_TRIAL_GAME (its game folder) to run a real match";
  }
  TempDir dir;
  CliRun run = RunCliForTest({"--home", PatchesFolder(), "trial", "--patch",
                              "Zendri Tag", "--engine", engine, "--game", game,
                              "--scratch", dir.Path("scratch"), "--rounds", "1",
                              std::string(game) + "/chars/kfm/kfm.def"});
  EXPECT_EQ(run.exit_code, kExitOk) << run.out << run.err;
  EXPECT_NE(run.out.find("trial passed"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zendri
