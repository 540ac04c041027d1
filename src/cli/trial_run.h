// The pieces of `trial` that are not about the command line: the scratch
// game folder a match runs in, the engine's config for it with Zendri's
// probe, the engine's run, and what the probe's log says about each match.
// The probe is a small Lua script of Zendri's own that the engine runs every
// tick through its CommonLua setting; it writes one line per player.
#ifndef ZENDRI_CLI_TRIAL_RUN_H_
#define ZENDRI_CLI_TRIAL_RUN_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

namespace zendri {

// The probe script, as it is written into the scratch game folder.
std::string_view ProbeScript();

// The file names inside the scratch game folder.
inline constexpr char kProbeScriptName[] = "zendri_probe.lua";
inline constexpr char kTrialConfigPath[] = "save/config.json";

// The engine's config for a trial: `game_config` (the game's own
// save/config.json text, "" for none) with CommonLua running the probe
// after the game's own entries, writing its lines to `log_path`, and
// FirstRun off so the engine asks nothing. Malformed naming `config_name`
// when `game_config` is not a JSON object. Pure.
Result<std::string> TrialConfig(std::string_view game_config,
                                std::string_view config_name,
                                std::string_view probe_path,
                                std::string_view log_path);

// One line of the probe's log: one player at one tick.
struct ProbeSample {
  int64_t tick = 0;
  int player = 0;  // 1..8; odd players are team 1, even ones team 2
  int round = 0;
  int round_state = 0;
  int state = 0;
  bool ctrl = false;
  int64_t life = 0;
  bool alive = false;
  std::string name;
};

// Parses the log; lines that are not the probe's are left out and counted.
struct ProbeLog {
  std::vector<ProbeSample> samples;
  int64_t other_lines = 0;
};
ProbeLog ParseProbeLog(std::string_view text);

// The tag system's states in one character's patched files, by their role.
struct TagStates {
  int tag_out = -1;
  int wait = -1;
  int tag_in = -1;
  int call_assist = -1;
  int assist = -1;
  int super_tag_out = -1;
  int super_tag_in = -1;
};

// Reads the numbers from the patch's state block (the `[Statedef
// !StateNum<i>!]` headers) and the character's tag_system.cns written from
// it (the same headers with numbers), pairing them in order. The roles are
// those of the bundled patch: 1 tag out, 2 wait, 3 tag in, 4 calling the
// assist, 5 the assist run, 6 super tag out, 7 super tag in. Malformed
// naming `system_name` when the two do not pair up. Pure.
Result<TagStates> ReadTagStates(std::string_view patch_state_block,
                                std::string_view tag_system,
                                std::string_view system_name);

// What happened in one match, counted from the probe's samples:
//   tag-out          a player enters the tag-out or super tag-out state;
//   tag-in           it enters the tag-in state from the wait while its
//                    partner is alive in a running round, or the super
//                    tag-in state;
//   assist           it enters the assist run;
//   knock-out entry  it enters the tag-in state while its partner has been
//                    knocked out.
// Players without TagStates (not patched) count nothing.
struct MatchCounts {
  int tag_outs = 0;
  int super_tag_outs = 0;  // among tag_outs
  int tag_ins = 0;
  int assists = 0;
  int knockout_entries = 0;
  int waits = 0;                  // entries into the wait state
  std::vector<int> players_seen;  // ascending
  int rounds_ended = 0;  // rounds seen in round state 3 (the round is over)
  int last_round_state = -1;
};
MatchCounts CountMatch(const std::vector<ProbeSample>& samples,
                       const std::map<int, TagStates>& states_by_player);

// The lines of the engine's console output and log that report a problem
// (an error, a warning, a failure, a panic), trimmed, the sound system's
// complaints about a missing sound card left out. Pure.
std::vector<std::string> EngineMessages(std::string_view output);

// Makes `scratch_game`, a game folder for the engine's quick matches: every
// entry of `game_folder` except chars, save and the engine's own logs,
// linked (copied where links cannot be made); an empty chars folder and
// save folder; data/select.def written fresh listing `character_defs`
// (relative to chars, with /) when the game has a data folder. Never
// writes inside `game_folder`. Requires: `scratch_game` does not exist.
Status MakeScratchGame(const std::string& game_folder,
                       const std::string& scratch_game,
                       const std::vector<std::string>& character_defs);

// Copies the character folder `folder` into `chars` (as chars/<name>).
Status CopyCharacterFolder(const std::string& folder, const std::string& chars);

// Runs `program` with `args` in `working_folder`, its output and error
// streams into `output_path`; ends it after `timeout_seconds`.
struct EngineRun {
  bool started = false;
  bool timed_out = false;
  int exit_code = -1;   // -1 when ended by a signal or not started
  std::string problem;  // why it could not start
};
EngineRun RunEngine(const std::string& program,
                    const std::vector<std::string>& args,
                    const std::string& working_folder,
                    const std::string& output_path, int timeout_seconds);

}  // namespace zendri

#endif  // ZENDRI_CLI_TRIAL_RUN_H_
