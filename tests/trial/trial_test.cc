#include "trial/trial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "support/test_support.h"
#include "trial/stand_in.h"

namespace zendri {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

// A load failure is recorded as a test failure but still yields an empty patch, because value()
// may be taken only from a result that is ok.
LoadedPatch BundledPatch() {
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  EXPECT_TRUE(patch.ok()) << patch.status().ToString();
  return patch.ok() ? std::move(patch).value() : LoadedPatch{};
}

// Options for a trial of the stand-in game (MakeStandInGame) following
// `plan`.
TrialOptions GameWithStandIn(const TempDir& dir, const std::string& plan) {
  // Also points ZENDRI_STAND_IN at this plan, so it must run before RunTrial starts a process; a
  // later call in the same test process replaces the plan.
  MakeStandInGame(dir, plan);
  TrialOptions options;
  options.engine = StandInEngine();
  options.game_folder = dir.Path("game");
  options.defs = {dir.Path("game/chars/ember/ember.def")};
  options.scratch_folder = dir.Path("scratch");
  options.timeout_seconds = 20;
  return options;
}

// Keeps what the trial tells, and stops it when told to.
class Recorder : public TrialObserver {
 public:
  void OnMatchStart(const MatchPlan& plan) override {
    // Checked before the title is stored: with two matches started already, the next must be
    // number 3.
    EXPECT_EQ(plan.number, static_cast<int>(started.size()) + 1);
    // The total stays 6 even in tests that stop after the first match.
    EXPECT_EQ(plan.of, 6);
    started.push_back(plan.title);
    match_started = std::chrono::steady_clock::now();
  }
  void OnMatchDone(const MatchResult& result) override {
    done.push_back(result.plan.number);
  }
  // Two independent triggers: a count of finished matches, or time spent inside a given match.
  // With the default values neither fires and the trial runs to its end.
  bool StopRequested() override {
    if (stop_after_matches >= 0 &&
        static_cast<int>(done.size()) >= stop_after_matches) {
      return true;
    }
    return stop_in_match > 0 &&
           static_cast<int>(started.size()) >= stop_in_match &&
           std::chrono::steady_clock::now() - match_started >
               std::chrono::milliseconds(700);
  }

  std::vector<std::string> started;
  std::vector<int> done;
  // Negative turns this trigger off; 0 would ask for a stop before any match is done.
  int stop_after_matches = -1;
  int stop_in_match = 0;  // stops 0.7 seconds into that match
  std::chrono::steady_clock::time_point match_started;
};

TEST(TrialTest, PlaysEveryScenarioOnAPatchedScratchCopy) {
  TempDir dir;
  TrialOptions options =
      GameWithStandIn(dir, "args " + dir.Path("calls.txt") + "\nmatch\n");
  options.stage = "stage0";
  // Taken after the game is built and before the trial, so that any change the trial made to the
  // user's own folder would show.
  const std::string before = testing::SnapshotTree(dir.Path("game"));
  Recorder recorder;
  Result<TrialResult> trial =
      RunTrial(FileSystem::Default(), BundledPatch(), options, recorder);
  ASSERT_OK(trial);
  EXPECT_EQ(testing::SnapshotTree(dir.Path("game")), before);
  EXPECT_TRUE(dir.Exists("scratch/game/chars/ember/ember_tag.def"));
  EXPECT_TRUE(dir.Exists("scratch/game/zendri_probe.lua"));
  ASSERT_EQ(trial->matches.size(), 6u);
  for (const MatchResult& match : trial->matches) {
    EXPECT_TRUE(match.passed())
        << match.plan.title << ": "
        << (match.failures.empty() ? "" : match.failures.front());
    EXPECT_TRUE(match.LoadedCleanly()) << match.plan.title;
    EXPECT_TRUE(stdfs::exists(match.picture_path)) << match.plan.title;
  }
  EXPECT_TRUE(trial->passed());
  EXPECT_EQ(trial->matches[0].counts.tag_outs, 0);  // nobody patched
  EXPECT_EQ(trial->matches[1].counts.tag_outs, 1);
  EXPECT_EQ(trial->matches[2].counts.tag_outs, 2);  // both teams patched
  // The plain Simul match is what the others are read against.
  EXPECT_LT(trial->matches[0].reference_facing_percent, 0);
  EXPECT_GT(trial->matches[0].counts.idle_ticks, 0);
  // The reference is the first match's own percentage carried over; the first match has nothing to
  // be read against and holds a negative value instead.
  EXPECT_DOUBLE_EQ(trial->matches[1].reference_facing_percent,
                   trial->matches[0].counts.FacingAwayPercent());
  // The game has no config of its own: with the engine's default LoseSimul
  // a fallen human point loses the round, and the trial says what to set.
  ASSERT_EQ(trial->matches[5].notes.size(), 1u);
  EXPECT_NE(trial->matches[5].notes[0].find("\"LoseSimul\": false"),
            std::string::npos);
  // That match itself is played with LoseSimul off, so the knocked-out
  // human point's partner can come in; it is the last config written.
  EXPECT_NE(
      dir.Read("scratch/game/save/config.json").find("\"LoseSimul\": false"),
      std::string::npos);

  const std::string call_text = dir.Read("calls.txt");
  std::vector<std::string> calls;
  for (std::string_view line : SplitLines(call_text)) {
    if (!line.empty()) calls.emplace_back(line);
  }
  ASSERT_EQ(calls.size(), 6u);
  const std::string game = stdfs::canonical(dir.Path("scratch/game")).string();
  const std::string tail =
      " -tmode1 1 -tmode2 1 -rounds 2 -nosound -nojoy -windowed -s stage0";
  // Odd numbers are the team under trial. In order: nobody patched, team 1 patched, both teams
  // patched, only the partner (player 3) patched, three a side, and an idle human point.
  const std::string expected[] = {
      game +
          " -config save/config.json -p1 ember/ember.def -p1.ai 8 -p2 "
          "ember/ember.def -p2.ai 8 -p3 ember/ember.def -p3.ai 8 -p4 "
          "ember/ember.def -p4.ai 8" +
          tail,
      game +
          " -config save/config.json -p1 ember/ember_tag.def -p1.ai 8 -p2 "
          "ember/ember.def -p2.ai 8 -p3 ember/ember_tag.def -p3.ai 8 -p4 "
          "ember/ember.def -p4.ai 8" +
          tail,
      game +
          " -config save/config.json -p1 ember/ember_tag.def -p1.ai 8 -p2 "
          "ember/ember_tag.def -p2.ai 8 -p3 ember/ember_tag.def -p3.ai 8 "
          "-p4 ember/ember_tag.def -p4.ai 8" +
          tail,
      game +
          " -config save/config.json -p1 ember/ember.def -p1.ai 8 -p2 "
          "ember/ember.def -p2.ai 8 -p3 ember/ember_tag.def -p3.ai 8 -p4 "
          "ember/ember.def -p4.ai 8" +
          tail,
      game +
          " -config save/config.json -p1 ember/ember_tag.def -p1.ai 8 -p2 "
          "ember/ember.def -p2.ai 8 -p3 ember/ember_tag.def -p3.ai 8 -p4 "
          "ember/ember.def -p4.ai 8 -p5 ember/ember_tag.def -p5.ai 8 -p6 "
          "ember/ember.def -p6.ai 8" +
          tail,
      // Player 1 has no AI: it stands idle.
      game +
          " -config save/config.json -p1 ember/ember_tag.def -p2 "
          "ember/ember.def -p2.ai 8 -p3 ember/ember_tag.def -p3.ai 8 -p4 "
          "ember/ember.def -p4.ai 8" +
          tail,
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], expected[i]) << "match " << i + 1;
  }
}

// Lines that say something is wrong end the match at once, quoted, and the
// engine's log is kept; lines about a missing sound server fail nothing.
TEST(TrialTest, AnEngineErrorEndsTheMatchAndSoundServersAreHarmless) {
  struct Case {
    const char* what;
    std::string plan;
    bool passes;
    std::string quoted;
  };
  const Case cases[] = {
      {"error on the console",
       "say chars/x/x.cns:263: Nothing assigned\nsleep 20\n", false,
       "chars/x/x.cns:263: Nothing assigned"},
      {"error in the engine's log",
       "log panic: kfm.zss:2540: Invalid data: ;\nsleep 20\n", false,
       "panic: kfm.zss:2540: Invalid data: ;"},
      {"sound servers",
       "say Cannot connect to server socket err = No such file or directory\n"
       "say jack server is not running or cannot be started\n"
       "say ALSA lib pcm.c:2666:(snd_pcm_open) Unknown PCM default\n"
       "log pa_context_connect() failed: Connection refused\nmatch\n",
       true, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const TrialOptions options = GameWithStandIn(dir, c.plan);
    Recorder recorder;
    // One match is enough to judge a case; the other five would repeat the same plan.
    recorder.stop_after_matches = 1;
    const auto started = std::chrono::steady_clock::now();
    Result<TrialResult> trial =
        RunTrial(FileSystem::Default(), BundledPatch(), options, recorder);
    ASSERT_OK(trial);
    ASSERT_EQ(trial->matches.size(), 1u) << c.what;
    const MatchResult& match = trial->matches[0];
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::seconds(10))
        << c.what;
    EXPECT_EQ(match.passed(), c.passes) << c.what;
    EXPECT_EQ(match.ended_on_error, !c.passes) << c.what;
    EXPECT_TRUE(match.warnings.empty()) << c.what;
    if (c.passes) {
      EXPECT_TRUE(match.errors.empty()) << c.what;
    } else {
      ASSERT_EQ(match.errors.size(), 1u) << c.what;
      EXPECT_EQ(match.errors[0], c.quoted);
    }
    // The console case writes no Ikemen.log, so the path is checked only where a log was kept. The
    // kept copy sits beside the scratch game and carries the match number.
    if (!match.engine_log.empty()) {
      EXPECT_EQ(match.engine_log, dir.Path("scratch/match1_Ikemen.log"));
      EXPECT_TRUE(dir.Exists("scratch/match1_Ikemen.log")) << c.what;
    }
  }
}

TEST(TrialTest, AStopEndsTheEngineAndKeepsWhatWasSeen) {
  TempDir dir;
  const TrialOptions options =
      GameWithStandIn(dir, "pid " + dir.Path("pids.txt") + "\nspawn " +
                               dir.Path("pids.txt") + "\nmatch\nsleep 30\n");
  Recorder recorder;
  recorder.stop_in_match = 1;
  Result<TrialResult> trial =
      RunTrial(FileSystem::Default(), BundledPatch(), options, recorder);
  ASSERT_OK(trial);
  EXPECT_TRUE(trial->stopped);
  EXPECT_FALSE(trial->passed());
  // Stopping during match 1 still leaves a result for it, with the counts and picture made from
  // the lines written so far.
  ASSERT_EQ(trial->matches.size(), 1u);
  EXPECT_TRUE(trial->matches[0].stopped);
  EXPECT_EQ(trial->matches[0].counts.rounds_ended, 1);
  EXPECT_EQ(trial->matches[0].counts.players_seen.size(), 4u);
  EXPECT_FALSE(trial->matches[0].picture_path.empty());
  // The child would sleep for 60 seconds and ProcessEnds waits about five, so an id passes only if
  // the process was ended early.
  for (long pid : ProcessIds(dir.Path("pids.txt"))) {
    EXPECT_TRUE(ProcessEnds(pid)) << pid;
  }
}

// Two characters whose folders share a name get a scratch folder each and,
// patched together, one block of tag state numbers; when one was patched
// elsewhere with other numbers, the trial fails naming both before any
// match.
TEST(TrialTest, PartnersMustShareTheirTagStates) {
  TempDir dir;
  TrialOptions options = GameWithStandIn(dir, "match\n");
  stdfs::create_directories(dir.Path("other"));
  stdfs::copy(testing::SourceDir() + "/examples/chars/ember",
              dir.Path("other/ember"), stdfs::copy_options::recursive);
  // The marker tells the two copies apart: it must turn up in ember-2, the folder given to the
  // second character, and not in ember.
  dir.Write("other/ember/marker.txt", "the other ember");
  // A state of its own where the patch's block would start: patched here
  // together, both get the next free block.
  const std::string own = dir.Read("other/ember/ember.cns");
  // 4503 lies inside 4501 to 4507, the block the first ember gets when nothing is in the way, so
  // that block can't serve both characters.
  dir.Write("other/ember/ember.cns", own + "\n[Statedef 4503]\ntype = S\n");
  options.defs.push_back(dir.Path("other/ember/ember.def"));
  {
    Recorder recorder;
    Result<TrialResult> trial =
        RunTrial(FileSystem::Default(), BundledPatch(), options, recorder);
    ASSERT_OK(trial);
    EXPECT_TRUE(trial->failures.empty());
    EXPECT_EQ(dir.Read("scratch/game/chars/ember-2/marker.txt"),
              "the other ember");
    EXPECT_FALSE(dir.Exists("scratch/game/chars/ember/marker.txt"));
    ASSERT_FALSE(trial->matches.empty());
    // players is indexed from 0, so index 2 is player 3, the partner of player 1. The teams map is
    // keyed by player number itself, hence at(1) and at(3) below.
    EXPECT_EQ(trial->matches[1].plan.players[2], "ember-2/ember_tag.def");
    const MatchTeams& teams = trial->matches[1].plan.teams;
    EXPECT_EQ(teams.at(1).states, teams.at(3).states);
    // The common block has to start beyond the state that only the second character owns.
    EXPECT_GT(teams.at(1).states.tag_out, 4503);
  }

  // The other ember's own tag variant, with numbers of its own.
  const std::string tag_system = "other/ember/ember_tag/tag_system.cns";
  // Patched in its own folder, alone, this ember keeps its state 4503 and the tag states step
  // around it, which is why the failure below lists 4702 and then 4704.
  ASSERT_TRUE(PatchCharacter(FileSystem::Default(), BundledPatch(),
                             dir.Path("other/ember"),
                             dir.Path("other/ember/ember.def"))
                  .outcome.done());
  std::string text = dir.Read(tag_system);
  // Rewrites the second digit of every "45" and resumes after the pair: 4501 becomes 4701. The
  // variant stays consistent in itself but no longer agrees with the first ember's numbers.
  for (size_t at = text.find("45"); at != std::string::npos;
       at = text.find("45", at + 2)) {
    text[at + 1] = '7';  // 45xx becomes 47xx
  }
  dir.Write(tag_system, text);
  // A trial accepts only a new or empty scratch folder, and the first one now holds the earlier
  // run.
  options.scratch_folder = dir.Path("scratch2");
  Recorder recorder;
  Result<TrialResult> trial =
      RunTrial(FileSystem::Default(), BundledPatch(), options, recorder);
  // Partners that disagree are a finding of the trial, not an error of RunTrial: the result is ok,
  // with no matches and one failure that names both characters.
  ASSERT_OK(trial);
  EXPECT_TRUE(trial->matches.empty());
  EXPECT_FALSE(trial->passed());
  ASSERT_EQ(trial->failures.size(), 1u);
  const std::string& failure = trial->failures[0];
  // Seven numbers without a gap are shown as a range; the other ember's have a gap and are listed
  // one by one.
  EXPECT_NE(failure.find("ember/ember.def (tag states 4501 to 4507)"),
            std::string::npos)
      << failure;
  EXPECT_NE(failure.find("ember-2/ember.def (tag states 4701, 4702, 4704,"),
            std::string::npos)
      << failure;
}

TEST(TrialTest, RefusesWhatItCannotRun) {
  TempDir dir;
  const TrialOptions good = GameWithStandIn(dir, "");
  dir.Write("scratch-used/file", "x");
  struct Case {
    const char* says;
    TrialOptions options;
  };
  std::vector<Case> cases;
  // Every case starts from the same good options and spoils a single one, so the message can be
  // traced to that option.
  cases.push_back({"no such program", good});
  cases.back().options.engine = dir.Path("none");
  cases.push_back({"no such game folder", good});
  cases.back().options.game_folder = dir.Path("none");
  cases.push_back({"no such character definition", good});
  cases.back().options.defs = {dir.Path("none.def")};
  cases.push_back({"one or two characters", good});
  // Repeating one valid definition three times makes the count the only thing wrong.
  cases.back().options.defs = {good.defs[0], good.defs[0], good.defs[0]};
  cases.push_back({"must be new or empty", good});
  cases.back().options.scratch_folder = dir.Path("scratch-used");
  for (const Case& c : cases) {
    Recorder recorder;
    Result<TrialResult> trial =
        RunTrial(FileSystem::Default(), BundledPatch(), c.options, recorder);
    // Here the call itself fails, and the empty record of started matches shows that the refusal
    // came before any engine was run.
    ASSERT_FALSE(trial.ok()) << c.says;
    EXPECT_NE(trial.status().message().find(c.says), std::string::npos)
        << trial.status().message();
    EXPECT_TRUE(recorder.started.empty());
  }
}

}  // namespace
}  // namespace zendri
