/*
 * Covers both ends of the probe: the config that makes the engine load it, and the log it writes.
 * TrialConfig takes the game's own JSON and returns a changed copy, whose `CommonLua` sets the log
 * path and runs the script. ParseProbeLog turns the resulting lines into samples. The last test
 * joins script and parser, running the real script under a Lua interpreter with engine functions
 * written in Lua, so a change to the line format has to be made on both sides.
 */
#include "trial/probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zendri {
namespace {

using testing::TempDir;

// The input starts with a UTF-8 byte order mark, which must not stop it being parsed. Keys the
// trial has no use for, such as `Motif`, come through as they were.
TEST(TrialConfigTest, AddsTheProbeAfterTheGamesOwnLua) {
  Result<std::string> config = TrialConfig(
      "\xEF\xBB\xBF{\"Motif\": \"data/mine/system.def\", "
      "\"CommonLua\": [\"loop()\", \"mine()\"], \"FirstRun\": true}",
      "save/config.json", "/s/zendri_probe.lua", "/s/it's.log");
  ASSERT_OK(config);
  const nlohmann::json json = nlohmann::json::parse(config.value());
  EXPECT_EQ(json["Motif"], "data/mine/system.def");
  EXPECT_EQ(json["FirstRun"], false);
  // The log path stands in a single-quoted Lua string, so the quote in `it's.log` has to be
  // written `\'` or it would end the string early. The path is set before `dofile`, so that the
  // script finds it when it runs.
  EXPECT_EQ(json["CommonLua"],
            (nlohmann::json{"loop()", "mine()",
                            "zendri_probe_log = '/s/it\\'s.log'; "
                            "dofile('/s/zendri_probe.lua')"}));
  // At real speed and with four players the game's own settings stay.
  EXPECT_FALSE(json.contains("GameFramerate"));
  EXPECT_FALSE(json.contains("Players"));
  EXPECT_FALSE(json.contains("LoseSimul"));

  // With no config of the game's own, the engine's match loop stays.
  config = TrialConfig("", "save/config.json", "p.lua", "l.log");
  ASSERT_OK(config);
  EXPECT_EQ(nlohmann::json::parse(config.value())["CommonLua"][0], "loop()");

  // Valid JSON that is not an object is refused, and the message names the config path passed in.
  config = TrialConfig("[1, 2]", "/g/save/config.json", "p.lua", "l.log");
  ASSERT_FALSE(config.ok());
  EXPECT_NE(config.status().message().find("/g/save/config.json"),
            std::string::npos);
}

TEST(TrialConfigTest, PlaysFasterAndMakesRoomForEveryPlayer) {
  TrialEngineSettings settings;
  settings.speed = 4;
  settings.players = 6;
  // 0 asks for false; left at its default, as in the test above, the key is not written at all.
  settings.lose_simul = 0;
  Result<std::string> config =
      TrialConfig("{\"GameFramerate\": 60, \"Players\": 4, \"VRetrace\": 1}",
                  "save/config.json", "p.lua", "l.log", settings);
  ASSERT_OK(config);
  const nlohmann::json json = nlohmann::json::parse(config.value());
  // 60 frames a second at speed 4 gives 240, and VRetrace goes to 0 so that the display's refresh
  // does not hold the engine back.
  EXPECT_EQ(json["GameFramerate"], 240);
  EXPECT_EQ(json["Framerate"], 240);
  EXPECT_EQ(json["VRetrace"], 0);
  EXPECT_EQ(json["Players"], 6);
  // Six players make two teams of three, so the upper bound of a Simul team has to be 3.
  EXPECT_EQ(json["NumSimul"], (nlohmann::json{2, 3}));
  EXPECT_EQ(json["LoseSimul"], false);

  // A game that allows more players than the match needs keeps its number.
  settings = {};
  settings.players = 4;
  config = TrialConfig("{\"Players\": 8}", "c", "p.lua", "l.log", settings);
  ASSERT_OK(config);
  EXPECT_EQ(nlohmann::json::parse(config.value())["Players"], 8);
}

TEST(TrialConfigTest, ReadsTheGamesLoseSimul) {
  struct Case {
    const char* config;
    bool loses;
  };
  // Only a real JSON false turns the rule off. A string such as "no", an empty config or text that
  // does not parse falls back to true.
  const Case cases[] = {
      {"", true},  // the engine's default
      {"{\"LoseSimul\": false}", false},
      {"{\"LoseSimul\": true}", true},
      {"{\"LoseSimul\": \"no\"}", true},
      {"not json", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameLosesSimulOnHumanKnockOut(c.config), c.loses) << c.config;
  }
}

TEST(ProbeLogTest, ReadsEveryPlayersLineAndSkipsTheRest) {
  const ProbeLog log = ParseProbeLog(
      "zendri-probe 6 1 1 0 191 0 1000 1 -12.5 0.0 1 1 Kung Fu Man\r\n"
      "garbage\n"
      "zendri-probe 7 3 1 2 4502 1 999 0 40.0 -300.0 -1 0 Rook\n"
      "zendri-probe 7 9 1 2 0 1 1000 1 0.0 0.0 1 1 out of range\n"
      "zendri-probe 8 2 1\n"
      "zendri-probe 8 2 1 2 0 1 1000 1 Old Line Without Position\n"
      "\n");
  ASSERT_EQ(log.samples.size(), 2u);
  // The four are the garbage, the player number 9, the line cut short and the old line without a
  // position. The empty line at the end is not counted.
  EXPECT_EQ(log.other_lines, 4);
  const ProbeSample& first = log.samples[0];
  EXPECT_EQ(first.tick, 6);
  EXPECT_EQ(first.player, 1);
  EXPECT_EQ(first.state, 191);
  EXPECT_FALSE(first.ctrl);
  EXPECT_TRUE(first.alive);
  EXPECT_DOUBLE_EQ(first.x, -12.5);
  EXPECT_EQ(first.facing, 1);
  EXPECT_TRUE(first.visible);
  // The name is the last field and takes the rest of the line, spaces included, but not the `\r`.
  EXPECT_EQ(first.name, "Kung Fu Man");
  const ProbeSample& second = log.samples[1];
  EXPECT_EQ(second.round_state, 2);
  EXPECT_TRUE(second.ctrl);
  EXPECT_EQ(second.life, 999);
  EXPECT_FALSE(second.alive);
  EXPECT_DOUBLE_EQ(second.y, -300.0);
  EXPECT_EQ(second.facing, -1);
  EXPECT_FALSE(second.visible);
}

// The Lua interpreter on the path, as the engine's Lua is 5.1.
std::string LuaInterpreter() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    // The last entry has no ':' after it, so `find` gives npos and the length is used instead. For
    // "/a:/b" the entries end at 2 and 5; `start` then becomes 6, past the size of 5, and the loop
    // ends.
    const size_t end = std::min(all.find(':', start), all.size());
    for (const char* name : {"lua5.1", "luajit", "lua"}) {
      const std::filesystem::path candidate =
          std::filesystem::path(all.substr(start, end - start)) / name;
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error)) {
        return candidate.string();
      }
    }
    start = end + 1;
  }
  return {};
}

// The probe run by a real Lua interpreter, the engine's functions stood in
// for: two players present, each with values the parser must give back.
TEST(ProbeLogTest, ProbeWritesTheLinesTheParserReads) {
  const std::string lua = LuaInterpreter();
  if (lua.empty()) {
    GTEST_SKIP() << "no Lua interpreter (Debian's lua5.1) on the path";
  }
  TempDir dir;
  dir.Write("zendri_probe.lua", std::string(ProbeScript()));
  // `player(p)` picks who the other functions speak of, and returns false for absent numbers such
  // as 2. Each `dofile` of the probe stands for one tick, and the second must add to the log
  // rather than replace it.
  dir.Write(
      "engine.lua",
      "local players = {\n"
      "  [1] = {state = 4502, ctrl = false, life = 1000, alive = true,\n"
      "         x = -12.25, y = -240, facing = -1, hidden = true,\n"
      "         name = 'Kung Fu Man'},\n"
      "  [3] = {state = 0, ctrl = true, life = 0, alive = false,\n"
      "         x = 80, y = 0, facing = 1, hidden = false, name = 'Rook'},\n"
      "}\n"
      "local current = nil\n"
      "function player(p) current = players[p]; return current ~= nil end\n"
      "function gametime() return 77 end\n"
      "function roundno() return 2 end\n"
      "function roundstate() return 2 end\n"
      "function stateno() return current.state end\n"
      "function ctrl() return current.ctrl end\n"
      "function life() return current.life end\n"
      "function alive() return current.alive end\n"
      "function posX() return current.x end\n"
      "function posY() return current.y end\n"
      "function facing() return current.facing end\n"
      "function name() return current.name end\n"
      "function isasserted(flag)\n"
      "  return flag == 'invisible' and current.hidden\n"
      "end\n"
      "zendri_probe_log = '" +
          dir.Path("probe.log") +
          "'\n"
          "dofile('" +
          dir.Path("zendri_probe.lua") +
          "')\n"
          "dofile('" +
          dir.Path("zendri_probe.lua") + "')\n");
  ASSERT_EQ(std::system((lua + " " + dir.Path("engine.lua")).c_str()), 0);

  const ProbeLog log = ParseProbeLog(dir.Read("probe.log"));
  EXPECT_EQ(log.other_lines, 0);
  ASSERT_EQ(log.samples.size(), 4u);  // two players, two ticks
  const ProbeSample& point = log.samples[0];
  // `gametime` is fixed at 77 here, so samples of both ticks carry the same number.
  EXPECT_EQ(point.tick, 77);
  EXPECT_EQ(point.player, 1);
  EXPECT_EQ(point.round, 2);
  EXPECT_EQ(point.round_state, 2);
  EXPECT_EQ(point.state, 4502);
  EXPECT_FALSE(point.ctrl);
  EXPECT_EQ(point.life, 1000);
  EXPECT_TRUE(point.alive);
  // The tolerance leaves room for the log to round x to fewer decimals; the whole number in y must
  // come back exactly.
  EXPECT_NEAR(point.x, -12.25, 0.1);
  EXPECT_DOUBLE_EQ(point.y, -240);
  EXPECT_EQ(point.facing, -1);
  EXPECT_FALSE(point.visible);
  EXPECT_EQ(point.name, "Kung Fu Man");
  const ProbeSample& partner = log.samples[1];
  EXPECT_EQ(partner.player, 3);
  EXPECT_TRUE(partner.ctrl);
  EXPECT_FALSE(partner.alive);
  EXPECT_EQ(partner.facing, 1);
  EXPECT_TRUE(partner.visible);
  EXPECT_EQ(partner.name, "Rook");
}

}  // namespace
}  // namespace zendri
