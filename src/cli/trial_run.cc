/*
 * Prepares a scratch game, runs an engine in it and turns the probe's log into counts of tag
 * moves. MakeScratchGame comes first, as it makes the chars folder that CopyCharacterFolder can
 * fill; ProbeScript and TrialConfig only return text, which the caller has to put in place before
 * RunEngine. Afterwards ParseProbeLog turns the log into samples, ReadTagStates finds the state
 * number of each role, and CountMatch combines the two. The functions share no mutable state and
 * pass everything on as values or files.
 */
#include "cli/trial_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "foundation/text.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zendri {

namespace {

namespace fs = std::filesystem;

// One line per player and tick: "zendri-probe" and nine fields, the name
// last as it may hold blanks. The log file's name comes in as the global
// zendri_probe_log, set by the config entry that runs this file.
constexpr char kProbeScript[] =
    R"lua(-- Zendri's trial probe: one line per player and tick.
local log = io.open(zendri_probe_log, 'a')
if log ~= nil then
  local tick = gametime()
  for p = 1, 8 do
    if player(p) then
      log:write(string.format('zendri-probe %d %d %d %d %d %d %d %d %s\n',
        tick, p, roundno(), roundstate(), stateno(), ctrl() and 1 or 0,
        life(), alive() and 1 or 0, name()))
    end
  end
  log:close()
end
)lua";

// Must match the start of the script's format string, the closing blank included; otherwise
// ParseProbeLog counts the probe's own lines as foreign.
constexpr std::string_view kProbeWord = "zendri-probe ";

// Makes a single-quoted Lua literal, with a backslash put before each backslash and quote: C:\it's
// becomes 'C:\\it\'s'. Without this a Windows path would be read as escape sequences.
std::string LuaQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// The engine's console output and the probe's lines are trimmed of every
// kind of space.
std::string_view TrimSpaces(std::string_view text) {
  return TrimBlanks(text, kAsciiSpaces);
}

// The numbers of the "[Statedef X]" headers of `text`, X as written.
std::vector<std::string> StatedefHeads(std::string_view text) {
  std::vector<std::string> heads;
  for (std::string_view line : SplitLines(text)) {
    line = TrimSpaces(line);
    if (!StartsWithIgnoreCase(line, "[statedef ")) continue;
    // The prefix matched above is 10 characters long. Cutting at the first comma or bracket turns
    // "[Statedef 5900, 1]" into "5900".
    std::string_view rest = line.substr(10);
    rest = rest.substr(0, rest.find_first_of(",]"));
    heads.emplace_back(TrimSpaces(rest));
  }
  return heads;
}

// Matches words anywhere in the line and in either case, so "0 errors" counts as a problem too.
// The ALSA test has to come first, since those lines can hold the same words.
bool ProblemLine(std::string_view line) {
  const std::string lower = ToLowerAscii(line);
  if (lower.starts_with("alsa lib")) return false;
  for (std::string_view word : {"error", "warning", "fail", "panic", "invalid",
                                "unable", "not found", "no such"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// `from` should be absolute: a symlink stores its target as given, and a relative one would be
// looked up from the link's own folder. Directories get their own call because Windows tells the
// two kinds of link apart.
Status LinkOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (fs::is_directory(from)) {
    fs::create_directory_symlink(from, to, error);
  } else {
    fs::create_symlink(from, to, error);
  }
  if (!error) return Status::Ok();
  error.clear();
  fs::copy(from, to, fs::copy_options::recursive, error);
  if (error) {
    return Status::IOError(to.string() + ": cannot link or copy " +
                           from.string() + ": " + error.message());
  }
  return Status::Ok();
}

}  // namespace

std::string_view ProbeScript() { return kProbeScript; }

Result<std::string> TrialConfig(std::string_view game_config,
                                std::string_view config_name,
                                std::string_view probe_path,
                                std::string_view log_path) {
  nlohmann::json config = nlohmann::json::object();
  std::string_view text = SkipBom(game_config);
  // Empty or blank text skips the parser, which would reject it, and leaves the empty object as
  // the starting point.
  if (!TrimSpaces(text).empty()) {
    config = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error yields a discarded value, which is no object either, so
    // this one test catches both bad JSON and a wrong top-level type.
    if (!config.is_object()) {
      return Status::Malformed(std::string(config_name) +
                               ": not a JSON object of settings");
    }
  }
  nlohmann::json lua = nlohmann::json::array();
  // The contains() test guards the lookup, as operator[] on a missing key would insert a null. A
  // CommonLua that is not an array is replaced, not kept.
  if (config.contains("CommonLua") && config["CommonLua"].is_array()) {
    lua = config["CommonLua"];
  } else {
    lua.push_back("loop()");  // the engine's own match loop
  }
  // One entry sets the global and then runs the script, so the name is there when the probe opens
  // its log. It reads like: zendri_probe_log = '/t/p.log'; dofile('/t/p.lua').
  lua.push_back("zendri_probe_log = " + LuaQuoted(log_path) + "; dofile(" +
                LuaQuoted(probe_path) + ")");
  config["CommonLua"] = lua;
  config["FirstRun"] = false;
  return config.dump(2) + "\n";
}

ProbeLog ParseProbeLog(std::string_view text) {
  ProbeLog log;
  for (std::string_view line : SplitLines(text)) {
    // Blank lines are dropped without being counted as foreign.
    if (TrimSpaces(line).empty()) continue;
    if (!line.starts_with(kProbeWord)) {
      ++log.other_lines;
      continue;
    }
    std::istringstream fields{std::string(line.substr(kProbeWord.size()))};
    ProbeSample sample;
    int ctrl = 0, alive = 0;
    // A line cut short or with a non-number in these eight fields fails the chain and is counted
    // as foreign, as is a player outside 1 to 8. "zendri-probe 120 3 1 2 0 1 1000 1 Kung Fu Man"
    // gives tick 120, player 3, round 1, round state 2, state 0, control, life 1000, alive.
    if (!(fields >> sample.tick >> sample.player >> sample.round >>
          sample.round_state >> sample.state >> ctrl >> sample.life >> alive) ||
        sample.player < 1 || sample.player > 8) {
      ++log.other_lines;
      continue;
    }
    sample.ctrl = ctrl != 0;
    sample.alive = alive != 0;
    std::string name;
    // Takes the rest of the line, so blanks inside the name survive; a missing name stays empty
    // and the sample is still kept.
    std::getline(fields, name);
    sample.name = std::string(TrimSpaces(name));
    log.samples.push_back(std::move(sample));
  }
  return log;
}

Result<TagStates> ReadTagStates(std::string_view patch_state_block,
                                std::string_view tag_system,
                                std::string_view system_name) {
  const std::vector<std::string> placeholders =
      StatedefHeads(patch_state_block);
  const std::vector<std::string> numbers = StatedefHeads(tag_system);
  // Pairing goes by position alone, so a header added or lost on either side would shift all later
  // roles; unequal counts are therefore refused.
  if (placeholders.size() != numbers.size()) {
    return Status::Malformed(
        std::string(system_name) + ": holds " + std::to_string(numbers.size()) +
        " states where the patch has " + std::to_string(placeholders.size()));
  }
  TagStates states;
  // Indexed by role number less one, so the order here must follow the patch's numbering, 1 to 7.
  int* const roles[] = {&states.tag_out,     &states.wait,
                        &states.tag_in,      &states.call_assist,
                        &states.assist,      &states.super_tag_out,
                        &states.super_tag_in};
  for (size_t i = 0; i < placeholders.size(); ++i) {
    const std::string& head = placeholders[i];
    if (!head.starts_with("!StateNum") || !head.ends_with("!")) continue;
    // Skips the 9 characters of "!StateNum" and drops the final "!": "!StateNum3!" has 11
    // characters, so one is kept, "3", and roles[2] is set. Roles without a header stay at -1.
    const std::optional<int> role =
        ParseWholeNumber(std::string_view(head).substr(9, head.size() - 10));
    const std::optional<int> number = ParseWholeNumber(numbers[i]);
    if (!number) {
      return Status::Malformed(std::string(system_name) + ": state '" +
                               numbers[i] + "' is not a number");
    }
    if (role && *role >= 1 && *role <= 7) *roles[*role - 1] = *number;
  }
  return states;
}

// Counts entries into states, not ticks spent there: a player seen in states 5, 5, 7 has entered
// twice, the first sample included. Samples must be in log order, since each is compared with the
// same player's previous one.
MatchCounts CountMatch(const std::vector<ProbeSample>& samples,
                       const std::map<int, TagStates>& states_by_player) {
  MatchCounts counts;
  std::map<int, int> last_state;
  std::map<int, bool> alive;  // as last seen
  std::set<int> seen;
  std::set<int> ended_rounds;
  for (const ProbeSample& sample : samples) {
    seen.insert(sample.player);
    counts.last_round_state = sample.round_state;
    // Kept as a set because a round stays in this state over many ticks but should count once.
    if (sample.round_state == 3) ended_rounds.insert(sample.round);
    const auto previous = last_state.find(sample.player);
    const bool entered =
        previous == last_state.end() || previous->second != sample.state;
    const int from = previous == last_state.end() ? -1 : previous->second;
    last_state[sample.player] = sample.state;
    alive[sample.player] = sample.alive;
    const auto states = states_by_player.find(sample.player);
    // The maps above are updated before this exit, so an unpatched player's knock-out is still
    // known to its partner.
    if (!entered || states == states_by_player.end()) continue;
    const TagStates& tag = states->second;
    bool partner_down = false;
    for (const auto& [other, other_alive] : alive) {
      // Teammates share parity, so 1 pairs with 3, 5 and 7. Their life status is the last one
      // logged: player 1's line precedes player 3's within a tick and so sees 3 as of the tick
      // before.
      if (other != sample.player && other % 2 == sample.player % 2 &&
          !other_alive) {
        partner_down = true;
      }
    }
    if (sample.state == tag.tag_out || sample.state == tag.super_tag_out) {
      ++counts.tag_outs;
      if (sample.state == tag.super_tag_out) ++counts.super_tag_outs;
    } else if (sample.state == tag.wait) {
      ++counts.waits;
    } else if (sample.state == tag.assist) {
      ++counts.assists;
    } else if (sample.state == tag.super_tag_in) {
      ++counts.tag_ins;
    } else if (sample.state == tag.tag_in) {
      // A fallen partner makes this a knock-out entry whatever the previous state or round state.
      // Otherwise only a move out of the wait in round state 2 counts, which leaves out, for
      // example, entries before the round runs.
      if (partner_down) {
        ++counts.knockout_entries;
      } else if (from == tag.wait && sample.round_state == 2) {
        ++counts.tag_ins;
      }
    }
  }
  counts.players_seen.assign(seen.begin(), seen.end());
  counts.rounds_ended = static_cast<int>(ended_rounds.size());
  return counts;
}

std::vector<std::string> EngineMessages(std::string_view output) {
  std::vector<std::string> messages;
  for (std::string_view line : SplitLines(output)) {
    line = TrimSpaces(line);
    if (!line.empty() && ProblemLine(line)) messages.emplace_back(line);
  }
  return messages;
}

Status MakeScratchGame(const std::string& game_folder,
                       const std::string& scratch_game,
                       const std::vector<std::string>& character_defs) {
  std::error_code error;
  fs::create_directories(fs::path(scratch_game) / "chars", error);
  if (!error) fs::create_directories(fs::path(scratch_game) / "save", error);
  if (error) {
    return Status::IOError(scratch_game +
                           ": cannot make it: " + error.message());
  }
  // Absolute, so that every entry path below, and with it each link target, holds from inside the
  // scratch folder.
  const fs::path game = fs::absolute(game_folder, error);
  // Compared in lower case. The chars and save folders were made above, so linking the game's own
  // would collide with them.
  const std::set<std::string> left_out = {"chars", "save", "ikemen.log",
                                          "debug"};
  fs::directory_iterator entries(game, error);
  if (error) {
    return Status::IOError(game_folder +
                           ": cannot list it: " + error.message());
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (left_out.count(ToLowerAscii(name)) > 0) continue;
    const fs::path to = fs::path(scratch_game) / name;
    if (ToLowerAscii(name) == "data" && entry.is_directory()) {
      // Linked entry by entry, so select.def can be the scratch's own.
      fs::create_directory(to, error);
      if (error) {
        return Status::IOError(to.string() +
                               ": cannot make it: " + error.message());
      }
      for (const fs::directory_entry& item : fs::directory_iterator(entry)) {
        // Must not be linked: the write below would follow the link and overwrite the game's own
        // select.def.
        if (ToLowerAscii(item.path().filename().string()) == "select.def") {
          continue;
        }
        Status linked = LinkOrCopy(item.path(), to / item.path().filename());
        if (!linked.ok()) return linked;
      }
      std::string select = "; Written by zendri-cli trial\n[Characters]\n";
      for (const std::string& def : character_defs) select += def + "\n";
      select += "\n[ExtraStages]\n\n[Options]\n";
      std::ofstream file(to / "select.def", std::ios::binary);
      file << select;
      // The flush forces buffered text out, so a full disk shows up here and not unnoticed in the
      // destructor.
      if (!file.flush()) {
        return Status::IOError((to / "select.def").string() +
                               ": cannot write it");
      }
      continue;
    }
    Status linked = LinkOrCopy(entry.path(), to);
    if (!linked.ok()) return linked;
  }
  return Status::Ok();
}

// A folder of that name already in `chars` counts as done and is left as it is, so calling again
// for the same character is harmless. It copies and never links, which keeps later changes away
// from the source.
Status CopyCharacterFolder(const std::string& folder,
                           const std::string& chars) {
  std::error_code error;
  const fs::path from(folder);
  const fs::path to = fs::path(chars) / from.filename();
  if (fs::exists(to)) return Status::Ok();
  fs::copy(from, to, fs::copy_options::recursive, error);
  if (error) {
    return Status::IOError(folder + ": cannot copy it to " + to.string() +
                           ": " + error.message());
  }
  return Status::Ok();
}

EngineRun RunEngine(const std::string& program,
                    const std::vector<std::string>& args,
                    const std::string& working_folder,
                    const std::string& output_path, int timeout_seconds) {
  EngineRun run;
#ifdef _WIN32
  (void)program;
  (void)args;
  (void)working_folder;
  (void)output_path;
  (void)timeout_seconds;
  run.problem = "running an engine is not yet supported on Windows";
#else
  // Opened before the fork, so a relative path is taken from the caller's folder, not
  // `working_folder`. Close-on-exec drops this descriptor in the engine, while the dup2 copies
  // stay open.
  const int output =
      open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    run.problem = output_path + ": cannot write it";
    return run;
  }
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_text, which must not change from here on. All allocation is done
  // before the fork, as it is not safe in the child of a threaded process.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(output);
    run.problem = "cannot start " + program;
    return run;
  }
  if (child == 0) {
    // Gives the engine its own process group, so the timeout can also end processes it has
    // started.
    setpgid(0, 0);
    dup2(output, 1);
    dup2(output, 2);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    // Comes before execv, so a relative `program` is looked up from `working_folder`. _exit skips
    // the exit handlers and stream buffers inherited from the parent.
    if (chdir(working_folder.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(output);
  // Says only that the fork worked; a failed chdir or execv shows up below as exit code 126 or
  // 127.
  run.started = true;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = 0;
  while (true) {
    // Polled before the deadline is checked, so an engine that has already ended is not reported
    // as timed out.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      run.timed_out = true;
      kill(-child, SIGKILL);
      // Covers a child that has not yet set up its group; the blocking waitpid then reaps it.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // After a timeout or a signal exit_code stays -1. An engine that itself exits with 126 or 127 is
  // reported as a failed start as well.
  if (!run.timed_out && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
    if (run.exit_code == 127) run.problem = "cannot run " + program;
    if (run.exit_code == 126) run.problem = "cannot enter " + working_folder;
  }
#endif
  return run;
}

}  // namespace zendri
