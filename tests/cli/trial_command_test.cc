/*
 * These tests cover the `trial` command from its argument checks to whole runs, and the helpers it
 * is built from. The helpers prepare a scratch game folder and an engine config, then turn the
 * probe's log into samples and the samples into counts for a match. The whole runs use a shell
 * script in place of the engine, except for the last test, which plays a real match when the
 * environment names an engine. Several tests take a snapshot of the game folder first, because a
 * trial must not change it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "cli/trial_run.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::CliRun;
using testing::RunCliForTest;
using testing::TempDir;

// Used as the home folder, so that the command finds the patch named `Zendri Tag` there.
std::string PatchesFolder() {
  return testing::SourceDir() + "/examples/patches";
}

// Most cases supply a little more than the one before, so that the next check is the one that
// fails. No engine is started: `def` serves as the engine in the later cases only because an
// existing file gets past the program check.
TEST(TrialCommandTest, SaysWhatItNeedsWithoutAnEngine) {
  TempDir dir;
  dir.Write("game/data/system.def", "x");
  dir.Write("chars/kfm/kfm.def", "[Info]\nname = kfm\n");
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
    // The test for an empty list must come first, since `front()` on an empty vector is undefined.
    // A case that starts with its own `--patch` keeps it, which lets the last one name an unknown
    // patch.
    if (c.args.empty() || c.args.front() != "--patch") {
      args.insert(args.end(), {"--patch", "Zendri Tag"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun run = RunCliForTest(args);
    EXPECT_EQ(run.exit_code, kExitRefused) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The config starts with a byte order mark, which must not stop the parsing. Other settings such
// as `Motif` are kept, `FirstRun` is turned off, and the probe becomes one more entry at the end
// of `CommonLua`. The quote in `it's.log` has to be escaped, as the path lands inside a
// single-quoted Lua string.
TEST(TrialConfigTest, AddsTheProbeAfterTheGamesOwnLua) {
  Result<std::string> config = TrialConfig(
      "\xEF\xBB\xBF{\"Motif\": \"data/mine/system.def\", "
      "\"CommonLua\": [\"loop()\", \"mine()\"], \"FirstRun\": true}",
      "save/config.json", "/s/zendri_probe.lua", "/s/it's.log");
  ASSERT_OK(config);
  const nlohmann::json json = nlohmann::json::parse(config.value());
  EXPECT_EQ(json["Motif"], "data/mine/system.def");
  EXPECT_EQ(json["FirstRun"], false);
  EXPECT_EQ(json["CommonLua"],
            (nlohmann::json{"loop()", "mine()",
                            "zendri_probe_log = '/s/it\\'s.log'; "
                            "dofile('/s/zendri_probe.lua')"}));

  // With no config of the game's own, the engine's match loop stays.
  config = TrialConfig("", "save/config.json", "p.lua", "l.log");
  ASSERT_OK(config);
  EXPECT_EQ(nlohmann::json::parse(config.value())["CommonLua"][0], "loop()");

  // Valid JSON that is not an object is an error, and the message names the config file that the
  // caller passed in.
  config = TrialConfig("[1, 2]", "/g/save/config.json", "p.lua", "l.log");
  ASSERT_FALSE(config.ok());
  EXPECT_NE(config.status().message().find("/g/save/config.json"),
            std::string::npos);
}

// The fields are tick, player, round, round state, state, control, life, alive and name. The first
// line thus reads as tick 6, player 1, round 1, round state 0, state 191, no control, life 1000,
// alive. The name comes last and takes the rest of the line, so it may contain blanks, and the CR
// is dropped.
TEST(ProbeLogTest, ReadsEveryPlayersLineAndSkipsTheRest) {
  const ProbeLog log = ParseProbeLog(
      "zendri-probe 6 1 1 0 191 0 1000 1 Kung Fu Man\r\n"
      "garbage\n"
      "zendri-probe 7 3 1 2 4502 1 999 0 Rook\n"
      "zendri-probe 7 9 1 2 0 1 1000 1 out of range\n"
      "zendri-probe 8 2 1\n"
      "\n");
  ASSERT_EQ(log.samples.size(), 2u);
  // The three are the garbage line, the one with player 9 and the one cut short. The empty line is
  // not counted.
  EXPECT_EQ(log.other_lines, 3);
  const ProbeSample& first = log.samples[0];
  EXPECT_EQ(first.tick, 6);
  EXPECT_EQ(first.player, 1);
  EXPECT_EQ(first.state, 191);
  EXPECT_FALSE(first.ctrl);
  EXPECT_TRUE(first.alive);
  EXPECT_EQ(first.name, "Kung Fu Man");
  const ProbeSample& second = log.samples[1];
  EXPECT_EQ(second.round_state, 2);
  EXPECT_TRUE(second.ctrl);
  EXPECT_EQ(second.life, 999);
  EXPECT_FALSE(second.alive);
}

// The script and the parser share no code for the line format, so this test ties them together:
// eight numbers, then the name. A change to the format has to be made in both. `zendri_probe_log`
// is the Lua variable that `TrialConfig` sets before it loads the script.
TEST(ProbeLogTest, ProbeWritesTheLinesTheParserReads) {
  const std::string_view script = ProbeScript();
  EXPECT_NE(script.find("zendri-probe %d %d %d %d %d %d %d %d %s\\n"),
            std::string_view::npos);
  EXPECT_NE(script.find("zendri_probe_log"), std::string_view::npos);
}

// The `[State ...]` line is there to be passed over, as only `[Statedef ...]` headers take part in
// the pairing.
constexpr char kStateBlock[] =
    "[Statedef !StateNum1!]\n[State !StateNum1!, a]\n"
    "[Statedef !StateNum2!]\n[Statedef !StateNum3!]\n"
    "[Statedef !StateNum4!]\n[Statedef !StateNum5!]\n"
    "[Statedef !StateNum6!]\n[Statedef !StateNum7!]\n";
// The last header tests loose spelling, with a blank in front, small letters and a blank before
// the bracket. Its number breaks the run on purpose: counting up from 4501 would give 4507, not
// 4510.
constexpr char kTagSystem[] =
    "[Statedef 4501]\r\n[State 4501, a]\r\n[Statedef 4502]\r\n"
    "[Statedef 4503]\r\n[Statedef 4504]\r\n[Statedef 4505]\r\n"
    "[Statedef 4506]\r\n [statedef 4510 ]\r\n";

// The headers are paired by position: the first placeholder gets 4501, the third 4503 and the
// seventh 4510.
TEST(TagStatesTest, PairsThePatchsStatesWithTheWrittenNumbers) {
  Result<TagStates> states = ReadTagStates(kStateBlock, kTagSystem, "t.cns");
  ASSERT_OK(states);
  EXPECT_EQ(states->tag_out, 4501);
  EXPECT_EQ(states->wait, 4502);
  EXPECT_EQ(states->tag_in, 4503);
  EXPECT_EQ(states->assist, 4505);
  EXPECT_EQ(states->super_tag_in, 4510);

  // One header cannot fill seven placeholders, so the result is an error that names the file, not
  // a partly filled `TagStates`.
  Result<TagStates> short_file =
      ReadTagStates(kStateBlock, "[Statedef 4501]\n", "t.cns");
  ASSERT_FALSE(short_file.ok());
  EXPECT_NE(short_file.status().message().find("t.cns"), std::string::npos);
}

// A match as the probe sees it: player 3 waits while 1 fights, is tagged
// in, 1 calls 3's assist, 3 comes in after 1 is knocked out, and at the
// round's end the waiting partner comes in without it counting. Player 2
// is not patched: its states in the tag range count nothing.
TEST(CountMatchTest, CountsEachKindOfEntry) {
  // The seven numbers must differ, because a state number alone tells which kind of entry a sample
  // shows.
  TagStates tag;
  tag.tag_out = 4501;
  tag.wait = 4502;
  tag.tag_in = 4503;
  tag.call_assist = 4504;
  tag.assist = 4505;
  tag.super_tag_out = 4506;
  tag.super_tag_in = 4507;
  struct Step {
    int player, round, round_state, state;
    bool alive;
  };
  // Each row is one sample, and the order of the rows is the order in time. A knock-out entry
  // depends on it: player 3 enters 4503 right after player 1 is seen dead, so that entry is not an
  // ordinary tag-in.
  const Step steps[] = {
      {1, 1, 2, 0, true},    {3, 1, 2, 0, true},
      {2, 1, 2, 4501, true}, {3, 1, 2, 4502, true},  // wait
      {1, 1, 2, 4501, true},                         // tag-out
      {3, 1, 2, 4503, true},                         // tag-in
      {1, 1, 2, 4502, true}, {3, 1, 2, 0, true},
      {3, 1, 2, 4504, true}, {1, 1, 2, 4505, true},  // assist
      {1, 1, 2, 4502, true}, {3, 1, 2, 4506, true},  // super tag-out
      {1, 1, 2, 4507, true},                         // super tag-in
      {3, 1, 2, 4502, true}, {1, 1, 2, 5150, false},
      {3, 1, 2, 4503, true},  // knock-out entry
      {1, 2, 2, 0, true},    {3, 2, 2, 4502, true},
      {4, 2, 2, 0, true},    {3, 2, 3, 4503, true},  // round over
  };
  std::vector<ProbeSample> samples;
  int64_t tick = 0;
  for (const Step& step : steps) {
    ProbeSample sample;
    sample.tick = ++tick;
    sample.player = step.player;
    sample.round = step.round;
    sample.round_state = step.round_state;
    sample.state = step.state;
    sample.alive = step.alive;
    samples.push_back(sample);
  }
  // Only players 1 and 3 get a `TagStates`, which is why player 2 in state 4501 adds nothing to
  // the tag-outs.
  const MatchCounts counts = CountMatch(samples, {{1, tag}, {3, tag}});
  // A super tag-out counts as a tag-out too, so 4501 and 4506 make two. Likewise the two tag-ins
  // are the first 4503 and the 4507. The 4503 after the knock-out is counted apart, and the one in
  // round state 3 not at all.
  EXPECT_EQ(counts.tag_outs, 2);
  EXPECT_EQ(counts.super_tag_outs, 1);
  EXPECT_EQ(counts.tag_ins, 2);
  EXPECT_EQ(counts.assists, 1);
  EXPECT_EQ(counts.knockout_entries, 1);
  // Player 3 enters the wait state three times, the last in round 2, and player 1 twice.
  EXPECT_EQ(counts.waits, 5);
  // Players without tag states are listed as well, since this only says whom the probe saw.
  EXPECT_EQ(counts.players_seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(counts.rounds_ended, 1);
}

// Kept lines lose the blanks and the CR around them. Ordinary progress lines are dropped along
// with the sound library's complaint, so what remains points to a real problem.
TEST(EngineMessagesTest, KeepsProblemsAndDropsTheSoundCardsNoise) {
  EXPECT_EQ(
      EngineMessages("2026/12/26 Using OpenGL 3.3\n"
                     "ALSA lib pcm.c:2666:(snd_pcm_open) Unknown PCM default\n"
                     "  WARNING: Failed to compile new char states: kfm.def  \n"
                     "New char loaded: kfm.def\n"
                     "panic: kfm.zss:2540: Invalid data: ;\r\n"),
      (std::vector<std::string>{
          "WARNING: Failed to compile new char states: kfm.def",
          "panic: kfm.zss:2540: Invalid data: ;"}));
}

// Data, stages and scripts can be read through the scratch folder, while `chars` and `save` start
// out empty and the old log is not carried over. The new `select.def` lists just the characters
// passed in, so `mine` must not appear.
TEST(ScratchGameTest, LinksTheGameAndLeavesItAlone) {
  TempDir dir;
  dir.Write("game/data/system.def", "motif");
  dir.Write("game/data/select.def", "[Characters]\nmine/mine.def\n");
  dir.Write("game/stages/stage0.def", "stage");
  dir.Write("game/external/script/main.lua", "lua");
  dir.Write("game/chars/mine/mine.def", "[Info]\nname = mine\n");
  dir.Write("game/save/config.json", "{}");
  dir.Write("game/Ikemen.log", "old");
  const std::string before = testing::SnapshotTree(dir.Path("game"));
  ASSERT_OK(MakeScratchGame(dir.Path("game"), dir.Path("scratch"),
                            {"kfm/kfm.def", "kfm/kfm_tag.def"}));
  EXPECT_EQ(testing::SnapshotTree(dir.Path("game")), before);

  EXPECT_EQ(dir.Read("scratch/data/system.def"), "motif");
  EXPECT_EQ(dir.Read("scratch/stages/stage0.def"), "stage");
  EXPECT_EQ(dir.Read("scratch/external/script/main.lua"), "lua");
  const std::string select = dir.Read("scratch/data/select.def");
  EXPECT_NE(select.find("[Characters]\nkfm/kfm.def\nkfm/kfm_tag.def\n"),
            std::string::npos);
  EXPECT_EQ(select.find("mine"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("scratch/chars")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("scratch/save")));
  EXPECT_FALSE(dir.Exists("scratch/Ikemen.log"));
  // The scratch's own select.def is a file of its own, not the game's.
  EXPECT_FALSE(
      std::filesystem::is_symlink(dir.Path("scratch/data/select.def")));
}

#ifndef _WIN32
// The whole command with a stand-in for the engine that notes its command
// line and working folder, and a probe log it never writes: the characters
// are patched in the scratch folder, not where they came from, and a match
// whose players the probe never saw fails.
// A game folder in `dir`/game holding the demo character ember, and a
// stand-in engine `dir`/engine.sh running `script`.
void MakeGameAndStandInEngine(TempDir& dir, const std::string& script) {
  // The parent folder has to exist first, because a recursive `copy` creates the target folder
  // itself but not the folders above it.
  std::filesystem::create_directories(dir.Path("game/chars"));
  std::filesystem::copy(testing::SourceDir() + "/examples/chars/ember",
                        dir.Path("game/chars/ember"),
                        std::filesystem::copy_options::recursive);
  dir.Write("game/data/system.def", "motif");
  dir.Write("engine.sh", "#!/bin/sh\n" + script);
  // The script is started as a program, so it needs the execute permission as well as its `#!`
  // line.
  std::filesystem::permissions(dir.Path("engine.sh"),
                               std::filesystem::perms::owner_all);
}

// The script appends its working folder and arguments to `calls.txt`, prints one warning and exits
// with 0. It writes no probe log, so the trial must fail although the engine itself reported
// success.
TEST(TrialCommandTest, RunsTheEngineOnAPatchedScratchCopy) {
  TempDir dir;
  MakeGameAndStandInEngine(dir, "echo \"$PWD $*\" >> \"" +
                                    dir.Path("calls.txt") +
                                    "\"\necho 'WARNING: stand-in engine'\n"
                                    "exit 0\n");
  const std::string before = testing::SnapshotTree(dir.Path("game"));
  CliRun run = RunCliForTest(
      {"--home", PatchesFolder(), "trial", "--patch", "Zendri Tag", "--engine",
       dir.Path("engine.sh"), "--game", dir.Path("game"), "--scratch",
       dir.Path("scratch"), "--timeout", "20", "--stage", "stage0",
       dir.Path("game/chars/ember/ember.def")});
  EXPECT_EQ(run.exit_code, kExitProblem) << run.out << run.err;
  EXPECT_EQ(testing::SnapshotTree(dir.Path("game")), before);
  EXPECT_TRUE(dir.Exists("scratch/game/chars/ember/ember_tag.def"));
  EXPECT_TRUE(dir.Exists("scratch/game/zendri_probe.lua"));
  EXPECT_NE(dir.Read("scratch/game/save/config.json").find("zendri_probe"),
            std::string::npos);
  EXPECT_NE(run.out.find("loaded cleanly: no (the probe saw 0 of 4 players)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("engine: \"WARNING: stand-in engine\""),
            std::string::npos);
  EXPECT_NE(run.out.find("trial failed"), std::string::npos);

  const std::string calls = dir.Read("calls.txt");
  // Links in the temporary folder's path are resolved here so that it can match the folder the
  // shell prints.
  const std::string scratch_game =
      std::filesystem::canonical(dir.Path("scratch/game")).string();
  // In this match the patched character plays as 1 and 3 and the unpatched one as 2 and 4, so each
  // side has two players.
  EXPECT_NE(calls.find(scratch_game +
                       " -config save/config.json -p1 ember/ember_tag.def "
                       "-p1.ai 8 -p2 ember/ember.def -p2.ai 8 -p3 "
                       "ember/ember_tag.def -p3.ai 8 -p4 ember/ember.def "
                       "-p4.ai 8 -tmode1 1 -tmode2 1 -rounds 2"),
            std::string::npos)
      << calls;
  // The match above gives player 2 the unpatched definition, so this text can only come from
  // another match, with the patched character on the other side.
  EXPECT_NE(calls.find("-p2 ember/ember_tag.def"), std::string::npos);
  EXPECT_NE(calls.find("-s stage0"), std::string::npos);
}

// A match still running at the time limit is stopped and fails the trial,
// but it is not reported as a character that failed to load: every player
// was seen and the engine said nothing wrong.
TEST(TrialCommandTest, AMatchStoppedAtTheTimeLimitIsToldApartFromLoading) {
  TempDir dir;
  // Run in scratch/game; each match's probe log is scratch/matchN_probe.log.
  MakeGameAndStandInEngine(
      dir,
      "n=$(cat ../count 2>/dev/null || echo 0); n=$((n+1)); "
      "echo $n > ../count\n"
      "for p in 1 2 3 4; do\n"
      "  echo \"zendri-probe 1 $p 1 2 0 1 1000 1 Ember\" "
      ">> ../match${n}_probe.log\n"
      "done\n"
      "exec sleep 60\n");
  // The script counts its runs in `scratch/count`: the first finds no file, takes 0 and writes to
  // `match1_probe.log`. It logs one sample for each of the four players, then sleeps for 60
  // seconds, far beyond the limit of 1. Its `exec` puts the sleep in place of the shell, so
  // stopping the engine's process ends the sleep too and leaves no child behind.
  CliRun run =
      RunCliForTest({"--home", PatchesFolder(), "trial", "--patch",
                     "Zendri Tag", "--engine", dir.Path("engine.sh"), "--game",
                     dir.Path("game"), "--scratch", dir.Path("scratch"),
                     "--timeout", "1", dir.Path("game/chars/ember/ember.def")});
  EXPECT_EQ(run.exit_code, kExitProblem) << run.out << run.err;
  // The two lines are matched as one text, so the stop must be reported right after the clean load
  // of the same match.
  EXPECT_NE(run.out.find("  loaded cleanly: yes\n  stopped: the match was "
                         "still running after 1 seconds"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("loaded cleanly: no"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("trial failed"), std::string::npos);
}
#endif

// A real match, when an engine is named: ZENDRI_TRIAL_ENGINE (its program)
// and ZENDRI_TRIAL_GAME (its game folder, with chars/kfm/kfm.def).
TEST(TrialCommandTest, TagsInARealEngine) {
  const char* engine = std::getenv("ZENDRI_TRIAL_ENGINE");
  const char* game = std::getenv("ZENDRI_TRIAL_GAME");
  // Both variables are needed, and the check must come before `game` is made into a `std::string`,
  // which is undefined for a null pointer. The skip also leaves the test at once.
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
