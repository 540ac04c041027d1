#include "trial/probe.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "foundation/text.h"

namespace zendri {

namespace {

// One line per player and tick: "zendri-probe" and thirteen fields, the
// name last as it may hold blanks. The log file's name comes in as the
// global zendri_probe_log, set by the config entry that runs this file.
// Engines without isasserted count every player as visible.
constexpr char kProbeScript[] =
    R"lua(-- Zendri's trial probe: one line per player and tick.
local log = io.open(zendri_probe_log, 'a')
if log ~= nil then
  local tick = gametime()
  for p = 1, 8 do
    if player(p) then
      local hidden = isasserted ~= nil and isasserted('invisible')
      log:write(string.format(
        'zendri-probe %d %d %d %d %d %d %d %d %.1f %.1f %d %d %s\n',
        tick, p, roundno(), roundstate(), stateno(), ctrl() and 1 or 0,
        life(), alive() and 1 or 0, posX(), posY(), facing(),
        hidden and 0 or 1, name()))
    end
  end
  log:close()
end
)lua";

constexpr std::string_view kProbeWord = "zendri-probe ";

std::string LuaQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string_view TrimSpaces(std::string_view text) {
  return TrimBlanks(text, kAsciiSpaces);
}

nlohmann::json ParsedConfig(std::string_view game_config) {
  std::string_view text = SkipBom(game_config);
  if (TrimSpaces(text).empty()) return nlohmann::json::object();
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::string_view ProbeScript() { return kProbeScript; }

Result<std::string> TrialConfig(std::string_view game_config,
                                std::string_view config_name,
                                std::string_view probe_path,
                                std::string_view log_path,
                                const TrialEngineSettings& settings) {
  nlohmann::json config = ParsedConfig(game_config);
  if (!config.is_object()) {
    return Status::Malformed(std::string(config_name) +
                             ": not a JSON object of settings");
  }
  nlohmann::json lua = nlohmann::json::array();
  if (config.contains("CommonLua") && config["CommonLua"].is_array()) {
    lua = config["CommonLua"];
  } else {
    lua.push_back("loop()");  // the engine's own match loop
  }
  lua.push_back("zendri_probe_log = " + LuaQuoted(log_path) + "; dofile(" +
                LuaQuoted(probe_path) + ")");
  config["CommonLua"] = lua;
  config["FirstRun"] = false;
  if (settings.speed > 1) {
    // The logic runs at GameFramerate ticks a second; drawing no slower, and
    // not held to the screen's refresh.
    config["GameFramerate"] = 60 * settings.speed;
    config["Framerate"] = 60 * settings.speed;
    config["VRetrace"] = 0;
  }
  const int players =
      config.contains("Players") && config["Players"].is_number()
          ? config["Players"].get<int>()
          : 4;
  if (settings.players > players) config["Players"] = settings.players;
  if (settings.players > 4) {
    // A Simul team of more than two needs the engine to allow it.
    config["NumSimul"] = nlohmann::json::array({2, (settings.players + 1) / 2});
  }
  if (settings.lose_simul >= 0) config["LoseSimul"] = settings.lose_simul != 0;
  return config.dump(2) + "\n";
}

bool GameLosesSimulOnHumanKnockOut(std::string_view game_config) {
  const nlohmann::json config = ParsedConfig(game_config);
  if (!config.is_object() || !config.contains("LoseSimul") ||
      !config["LoseSimul"].is_boolean()) {
    return true;
  }
  return config["LoseSimul"].get<bool>();
}

ProbeLog ParseProbeLog(std::string_view text) {
  ProbeLog log;
  for (std::string_view line : SplitLines(text)) {
    if (TrimSpaces(line).empty()) continue;
    if (!line.starts_with(kProbeWord)) {
      ++log.other_lines;
      continue;
    }
    std::istringstream fields{std::string(line.substr(kProbeWord.size()))};
    ProbeSample sample;
    int ctrl = 0, alive = 0, visible = 0;
    if (!(fields >> sample.tick >> sample.player >> sample.round >>
          sample.round_state >> sample.state >> ctrl >> sample.life >> alive >>
          sample.x >> sample.y >> sample.facing >> visible) ||
        sample.player < 1 || sample.player > 8) {
      ++log.other_lines;
      continue;
    }
    sample.ctrl = ctrl != 0;
    sample.alive = alive != 0;
    sample.visible = visible != 0;
    std::string name;
    std::getline(fields, name);
    sample.name = std::string(TrimSpaces(name));
    log.samples.push_back(std::move(sample));
  }
  return log;
}

}  // namespace zendri
