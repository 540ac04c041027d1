// Zendri's probe: a small Lua script the engine runs every tick through its
// CommonLua setting, writing one line per player to a log, and the engine's
// config that runs it. ParseProbeLog reads the lines back.
#ifndef ZENDRI_TRIAL_PROBE_H_
#define ZENDRI_TRIAL_PROBE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

namespace zendri {

// The probe script, as it is written into the scratch game folder. It reads
// the log's path from the global `zendri_probe_log`.
std::string_view ProbeScript();

// The file names inside the scratch game folder.
inline constexpr char kProbeScriptName[] = "zendri_probe.lua";
inline constexpr char kTrialConfigPath[] = "save/config.json";

// What the trial changes in the engine's own settings.
struct TrialEngineSettings {
  // How many times faster than real time the engine plays: its logic and
  // drawing frame rates are raised this many times over 60, so the probe
  // still sees every tick. 1 leaves them as the game has them.
  int speed = 1;
  // Players the engine loads at most (a team of three needs six).
  int players = 4;
  // The engine's LoseSimul: whether a Simul team loses the round when its
  // human-controlled player is knocked out. Left as the game has it when
  // unset (-1); 0 or 1 sets it.
  int lose_simul = -1;
};

// The engine's config for a trial: `game_config` (the game's own
// save/config.json text, "" for none) with CommonLua running the probe
// after the game's own entries, writing its lines to `log_path`, FirstRun
// off so the engine asks nothing, and `settings` applied. Malformed naming
// `config_name` when `game_config` is not a JSON object. Pure.
Result<std::string> TrialConfig(std::string_view game_config,
                                std::string_view config_name,
                                std::string_view probe_path,
                                std::string_view log_path,
                                const TrialEngineSettings& settings = {});

// The game's own LoseSimul setting in `game_config` (the engine's default,
// true, when the text does not set it or is not JSON). Pure.
bool GameLosesSimulOnHumanKnockOut(std::string_view game_config);

// One line of the probe's log: one player at one tick.
struct ProbeSample {
  int64_t tick = 0;
  int player = 0;  // 1..8; odd players are team 1, even ones team 2
  int round = 0;
  int round_state = 0;  // 0 before the intro .. 2 fighting, 3 over, 4 poses
  int state = 0;
  bool ctrl = false;
  int64_t life = 0;
  bool alive = false;
  double x = 0;         // across the stage, from the camera's middle
  double y = 0;         // up is negative
  int facing = 1;       // 1 right, -1 left
  bool visible = true;  // not made invisible by the character's code
  std::string name;
};

// Parses the log; lines that are not the probe's are left out and counted.
struct ProbeLog {
  std::vector<ProbeSample> samples;
  int64_t other_lines = 0;
};
ProbeLog ParseProbeLog(std::string_view text);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_PROBE_H_
