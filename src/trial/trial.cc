/*
 * Plays a series of engine matches in a scratch copy of the game and judges each one. RunTrial
 * checks the options, builds the scratch game, copies and patches the characters inside it, and
 * then gives the plans from PlanMatches one by one to a MatchRunner. For each plan the runner
 * writes a config, runs the engine, and gathers its messages and the probe's log into a
 * MatchResult, from which the failures are drawn. Trouble in the preparation comes back as an
 * error status, while a match that goes badly is recorded in its result and the next one still
 * runs. The steps build on each other: folder names are needed for the select list, and the tag
 * states exist only after patching.
 */
#include "trial/trial.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "characters/tag_names.h"
#include "engine/character_files.h"
#include "engine/state_numbers.h"
#include "foundation/paths.h"
#include "trial/engine_messages.h"
#include "trial/engine_process.h"
#include "trial/probe.h"
#include "trial/scratch_game.h"
#include "trial/tag_states.h"
#include "trial/timeline_picture.h"

namespace zendri {

namespace {

namespace stdfs = std::filesystem;

// Names both the file the engine writes in the game folder and the end of the kept copy's name,
// such as "match2_Ikemen.log".
constexpr char kEngineLogName[] = "Ikemen.log";

// A character of the trial as it lies in the scratch game.
struct Fighter {
  std::string source_folder;  // the character's own folder
  std::string folder_name;    // in the scratch's chars
  std::string def_name;       // the character's own definition file name
  // Empty, like the unset numbers in states, until PatchFighters has run.
  std::string tag_def_name;
  TagStates states;

  // The path below chars, which serves as the select list entry and as the name in messages.
  std::string Shown() const { return folder_name + "/" + def_name; }
};

// A file that cannot be read counts as empty text. The polling in MatchRunner relies on this,
// since the engine may not have written its files yet. Where a missing file must be told from an
// empty one, call ReadFile directly, as KeepEngineLog does.
std::string ReadText(FileSystem& fs, const std::string& path) {
  Result<std::string> bytes = fs.ReadFile(path);
  return bytes.ok() ? std::move(bytes).value() : std::string();
}

// Runs before anything is created, so a wrong option leaves no scratch folder behind.
Status CheckOptions(FileSystem& fs, const TrialOptions& options) {
  if (options.defs.empty() || options.defs.size() > 2) {
    return Status::Malformed("trial", "takes one or two characters, not " +
                                          std::to_string(options.defs.size()));
  }
  if (fs.StatFollow(options.engine).kind != FileKind::kFile) {
    return Status::NotFound(options.engine, "no such program");
  }
  if (!DirectoryExists(fs, options.game_folder)) {
    return Status::NotFound(options.game_folder, "no such game folder");
  }
  for (const std::string& def : options.defs) {
    if (fs.StatFollow(def).kind != FileKind::kFile) {
      return Status::NotFound(def, "no such character definition");
    }
  }
  return Status::Ok();
}

// The trial's own folder: the one asked for (new or empty), else a new one
// in the system's temporary folder. Absolute.
Result<std::string> MakeScratchRoot(FileSystem& fs, const std::string& asked) {
  std::error_code error;
  if (!asked.empty()) {
    const FileInfo info = fs.Stat(asked);
    if (info.kind != FileKind::kMissing) {
      Result<std::vector<DirEntry>> entries = fs.ListDirectory(asked);
      // Anything but a readable, empty directory is refused, so files already there are never
      // mixed with the trial's. The entries may be looked at only after the ok() check, which the
      // order of the conditions ensures.
      if (info.kind != FileKind::kDirectory || !entries.ok() ||
          !entries->empty()) {
        return Status::Unsafe(asked, "the scratch folder must be new or empty");
      }
    } else {
      Status made = fs.MakeDirectory(asked);
      if (!made.ok()) return made;
    }
    // The engine runs with the scratch game as its working folder, so a relative path handed to it
    // would point somewhere else.
    return stdfs::absolute(asked, error).string();
  }
  std::random_device random;
  const stdfs::path base = stdfs::temp_directory_path(error);
  // Ends early when there is no usable temporary folder, because the error is then already set
  // before the first try.
  for (int attempt = 0; attempt < 100 && !error; ++attempt) {
    const stdfs::path candidate =
        base / ("zendri-trial-" + std::to_string(random() % 1000000));
    // A name already taken gives false without an error, and the loop tries another number; a real
    // error ends the loop.
    if (stdfs::create_directory(candidate, error)) return candidate.string();
  }
  return Status::IOError(base.string(), "cannot make a scratch folder there");
}

// The trial's characters, each with a folder name of its own in the
// scratch's chars (two folders that share a name get two).
std::vector<Fighter> NameFighters(const std::vector<std::string>& defs) {
  std::vector<Fighter> fighters;
  std::vector<std::string> folders;
  for (const std::string& def : defs) {
    std::error_code error;
    // Made absolute before it is split, because a bare "kfm.def" has no parent folder to copy
    // from.
    const stdfs::path path = stdfs::absolute(def, error);
    Fighter fighter;
    fighter.source_folder = path.parent_path().string();
    fighter.def_name = path.filename().string();
    // Kept in step with fighters, since names[i] is given to fighters[i] below.
    folders.push_back(fighter.source_folder);
    fighters.push_back(std::move(fighter));
  }
  const std::vector<std::string> names = ScratchFolderNames(folders);
  for (size_t i = 0; i < fighters.size(); ++i) {
    fighters[i].folder_name = names[i];
  }
  return fighters;
}

// The numbers a patch run would give these characters' tag states: one
// block for all of them where there is one, so partners tag (none when the
// patch numbers no states or no block is free: each then gets its own).
std::vector<int32_t> SharedStateNumbers(
    FileSystem& fs, const LoadedPatch& patch,
    const std::vector<std::pair<std::string, std::string>>& characters) {
  const int32_t replace = patch.definition.replace;
  // No states to number means an empty list, the same answer as when no free block is found.
  if (replace <= 0) return {};
  DefinedStates all;
  for (const auto& [folder, def] : characters) {
    Result<std::vector<std::shared_ptr<const std::string>>> texts =
        ReadStateScanTexts(fs, folder, def);
    if (!texts.ok()) continue;  // patching it fails and says why
    // The views borrow from the strings held by texts, which live until the end of this turn of
    // the loop.
    std::vector<std::string_view> views;
    for (const std::shared_ptr<const std::string>& text : *texts) {
      views.push_back(*text);
    }
    // Collecting the states of all characters before the search is what makes the block free in
    // each of them, not just in one.
    all.Add(DefinedStates(views));
  }
  const std::optional<int32_t> first =
      FindSharedStateBlock(all, patch.settings.statescan, replace);
  std::vector<int32_t> numbers;
  // The test of first guards the dereference: without a block the loop does not run and the list
  // stays empty. A block at 4501 with replace 7 gives 4501 to 4507.
  for (int32_t i = 0; first && i < replace; ++i) numbers.push_back(*first + i);
  return numbers;
}

// Copies each character's folder into the scratch's chars and patches the
// copies that have no tag variant yet, together as one patch run would;
// reads the tag states each has.
Status PatchFighters(FileSystem& fs, const LoadedPatch& patch,
                     const std::string& chars, std::vector<Fighter>& fighters,
                     TrialObserver& observer) {
  // Two passes are needed: the shared numbers depend on the files of every character still to be
  // patched, so all copies must be in place before the first one is patched.
  std::vector<std::pair<std::string, std::string>> to_patch;
  for (const Fighter& fighter : fighters) {
    const std::string folder = JoinPath(chars, fighter.folder_name);
    // A folder that is already there is left as it is, so fighters that share a folder name are
    // copied once.
    if (!DirectoryExists(fs, folder)) {
      Status copied = CopyFolder(fs, fighter.source_folder, folder);
      if (!copied.ok()) return copied;
    }
    const std::string def = JoinPath(folder, fighter.def_name);
    // A character that brings its own tag variant is not patched again and keeps the numbers it
    // came with.
    if (!FileExists(fs, TagFileNames(folder, def).tag_definition)) {
      to_patch.emplace_back(folder, def);
    }
  }
  // The numbers go into a copy, since the caller's patch is const and must stay free of this run's
  // choice.
  LoadedPatch run_patch = patch;
  run_patch.run_state_numbers = SharedStateNumbers(fs, patch, to_patch);
  for (Fighter& fighter : fighters) {
    const std::string folder = JoinPath(chars, fighter.folder_name);
    const std::string def = JoinPath(folder, fighter.def_name);
    const TagFiles tag = TagFileNames(folder, def);
    // Tested again here, because patching an earlier fighter may have written this file when both
    // use the same definition.
    if (!FileExists(fs, tag.tag_definition)) {
      const CharacterPatchResult result =
          PatchCharacter(fs, run_patch, folder, def);
      if (!result.outcome.done()) {
        return Status::Malformed(fighter.Shown(),
                                 std::string(OutcomeName(result.outcome.kind)) +
                                     ": " + result.outcome.reason);
      }
      // A patch can succeed and still give a reason, which is passed on as a warning and does not
      // end the trial.
      if (!result.outcome.reason.empty()) {
        observer.OnWarning(fighter.Shown() + ": " + result.outcome.reason);
      }
    }
    fighter.tag_def_name = FileNameOfPath(tag.tag_definition);
    // The numbers are read back from the character's files and not taken from run_patch, since a
    // character that came with a tag variant, or one patched without a shared block, has numbers
    // of its own.
    Result<TagStates> states =
        ReadTagStates(patch.blocks.cns, ReadText(fs, tag.tag_system_file),
                      tag.tag_system_file);
    if (!states.ok()) return states.status();
    fighter.states = states.value();
  }
  return Status::Ok();
}

// Partners find each other through their tag state numbers.
std::string PartnersProblem(const Fighter& first, const Fighter& second) {
  if (first.states == second.states) return {};
  return "partners " + first.Shown() + " (tag states " +
         first.states.Describe() + ") and " + second.Shown() + " (tag states " +
         second.states.Describe() +
         ") cannot tag each other: their tag state numbers differ; patch "
         "them together in one run so they share one set";
}

std::vector<std::string> EngineArgs(const MatchPlan& plan,
                                    const TrialOptions& options) {
  // A relative path, which the engine finds from its working folder; WriteConfig puts the file at
  // the same path in the scratch game.
  std::vector<std::string> args = {"-config", kTrialConfigPath};
  for (size_t p = 0; p < plan.players.size(); ++p) {
    const std::string flag = "-p" + std::to_string(p + 1);
    args.insert(args.end(), {flag, plan.players[p]});
    // A player without the .ai flag is left to human control. The ai list must be as long as
    // players, which PlanMatches sees to.
    if (plan.ai[p]) {
      args.insert(args.end(), {flag + ".ai", std::to_string(options.ai_level)});
    }
  }
  args.insert(args.end(), {"-tmode1", "1", "-tmode2", "1", "-rounds",
                           std::to_string(options.rounds), "-nosound", "-nojoy",
                           "-windowed"});
  if (!options.stage.empty()) args.insert(args.end(), {"-s", options.stage});
  return args;
}

// Odd players come first, then even ones: a match of four gives the rows 1, 3, 2, 4.
std::vector<TimelineRow> RowsOf(const MatchPlan& plan) {
  std::vector<TimelineRow> rows;
  // Team 1 above team 2.
  for (int side : {1, 0}) {
    for (size_t i = 0; i < plan.players.size(); ++i) {
      const int player = static_cast<int>(i) + 1;
      if (player % 2 != side) continue;
      const auto role = plan.teams.find(player);
      const bool patched = role != plan.teams.end() && role->second.patched;
      // "kfm/kfm.def" is shortened to its folder, giving labels such as "P1 kfm (tag)". Without a
      // slash, find returns npos and substr keeps the whole name.
      rows.push_back(
          {player, "P" + std::to_string(player) + " " +
                       plan.players[i].substr(0, plan.players[i].find('/')) +
                       (patched ? " (tag)" : "") +
                       (plan.ai[i] ? "" : " (human)")});
    }
  }
  return rows;
}

// The failures of a match that ran, from what the engine said and the
// probe saw.
void JudgeMatch(MatchResult& result, int timeout_seconds) {
  // Needs the errors, counts and plan to be filled in already. The checks are separate, so one
  // match can collect several failures.
  std::vector<std::string>& failures = result.failures;
  const MatchCounts& counts = result.counts;
  if (!result.errors.empty()) {
    failures.push_back(result.ended_on_error
                           ? "the engine reported an error; the match was "
                             "ended at once"
                           : "the engine reported an error");
  }
  // LoadedCleanly is also false when there are errors, which are reported above. What remains here
  // are warnings, a number of players seen that differs from the plan, or a bad exit code.
  if (!result.LoadedCleanly() && result.errors.empty()) {
    failures.push_back("not every character loaded cleanly");
  }
  if (result.stopped) failures.push_back("stopped before the match ended");
  if (result.timed_out) {
    failures.push_back("the match was still running after " +
                       std::to_string(timeout_seconds) + " seconds");
  }
  // A match cut short may not have reached its first tag, so it is not blamed for that; one that
  // ran into the time limit is. Either half missing is enough to fail.
  if (result.plan.expects_tags && !result.stopped && !result.ended_on_error &&
      (counts.tag_outs == 0 || counts.tag_ins == 0)) {
    failures.push_back("no tag-out and tag-in seen");
  }
  if (counts.both_on_field_ticks > 0) {
    failures.push_back("partners stood on the field together for " +
                       std::to_string(counts.both_on_field_ticks) + " ticks");
  }
  if (counts.hidden_ticks > 0) {
    failures.push_back(
        "a patched character beside an unpatched partner hid for " +
        std::to_string(counts.hidden_ticks) +
        " ticks (such a team should fight as in plain Simul)");
  }
  if (result.plan.human_point_hands_over) {
    // The 1 is the human-controlled player, the one PlanMatches leaves without AI.
    const int unanswered = KnockOutsLeftUnanswered(counts, 1);
    if (unanswered > 0) {
      failures.push_back(
          "the human point was knocked out " + std::to_string(unanswered) +
          (unanswered == 1 ? " time" : " times") + " and no partner came in");
    }
  }
  if (counts.re_entries > 0) {
    failures.push_back("partners came in again after the round was over " +
                       std::to_string(counts.re_entries) + " times");
  }
}

// Runs one match at a time: each engine run writes the same config and log paths in the scratch
// game, so runs must not overlap. The file system, options and observer are held by reference and
// must outlive the runner, while the strings are its own.
class MatchRunner {
 public:
  MatchRunner(FileSystem& fs, const TrialOptions& options, std::string scratch,
              std::string game, std::string game_config,
              TrialObserver& observer)
      : fs_(fs),
        options_(options),
        scratch_(std::move(scratch)),
        game_(std::move(game)),
        game_config_(std::move(game_config)),
        observer_(observer) {}

  // Returns an error status only when the config cannot be made or written. An engine that fails
  // to run still gives a result, with the reason among its failures.
  Result<MatchResult> Run(const MatchPlan& plan) {
    MatchResult result;
    result.plan = plan;
    // Plan numbers differ within a trial, so this prefix keeps the files of each match apart in
    // the one scratch folder.
    const std::string tag = "match" + std::to_string(plan.number);
    const std::string probe_log = JoinPath(scratch_, tag + "_probe.log");
    result.engine_output = JoinPath(scratch_, tag + "_engine.txt");
    Status configured = WriteConfig(plan, probe_log);
    if (!configured.ok()) return configured;
    // An old log must go before the engine starts: an error left in it would be found by the
    // polling below and end this match for something it did not do.
    const std::string engine_log = JoinPath(game_, kEngineLogName);
    (void)fs_.RemoveFile(engine_log);  // a log of an earlier match

    std::error_code error;
    EngineCommand command;
    // Resolved here against our own working folder, because the engine is started in another one.
    command.program = stdfs::absolute(options_.engine, error).string();
    command.args = EngineArgs(plan, options_);
    command.working_folder = game_;
    command.output_path = result.engine_output;
    command.timeout_seconds = options_.timeout_seconds;
    int polls = 0;
    // Called again and again while the engine runs; returning false ends the match. It notes in
    // result which of the two reasons applied, so JudgeMatch can tell them apart.
    const EngineRun run = RunEngine(command, [&] {
      // Asked on every poll, so a stop is answered faster than an error, which is looked for only
      // on polls 5, 10, 15 and so on.
      if (observer_.StopRequested()) {
        result.stopped = true;
        return false;
      }
      // The console output and the log are read twice a second: an error
      // there ends the match at once.
      if (++polls % 5 != 0) return true;
      // Both files are read whole each time, so an error is found even if its line was only half
      // written at the previous look.
      if (!SortEngineMessages(ReadText(fs_, result.engine_output))
               .errors.empty() ||
          !SortEngineMessages(ReadText(fs_, engine_log)).errors.empty()) {
        result.ended_on_error = true;
        return false;
      }
      return true;
    });
    result.started = run.started && run.problem.empty();
    result.problem = run.problem;
    result.timed_out = run.timed_out;
    result.exit_code = run.exit_code;
    // Nothing was played, so there are no messages or samples to judge, and the return skips those
    // steps.
    if (!result.started) {
      result.failures.push_back("the engine did not run: " + run.problem);
      return result;
    }
    // Must come before the log is read below, because it sets result.engine_log.
    KeepEngineLog(engine_log, tag, result);
    // Sorted once more after the run, since the engine may have written messages after the last
    // poll.
    EngineMessages messages =
        SortEngineMessages(ReadText(fs_, result.engine_output));
    const EngineMessages logged =
        SortEngineMessages(ReadText(fs_, result.engine_log));
    messages.errors.insert(messages.errors.end(), logged.errors.begin(),
                           logged.errors.end());
    messages.warnings.insert(messages.warnings.end(), logged.warnings.begin(),
                             logged.warnings.end());
    result.errors = std::move(messages.errors);
    result.warnings = std::move(messages.warnings);
    // The timeline and the verdict both work from these counts, so they have to come first. The
    // plan's teams tell the counting which players are patched and with which state numbers.
    result.counts =
        CountMatch(ParseProbeLog(ReadText(fs_, probe_log)).samples, plan.teams);
    DrawTimeline(tag, result);
    JudgeMatch(result, options_.timeout_seconds);
    AddHumanPointNote(result);
    return result;
  }

 private:
  // Starts from the user's own config text for each match and writes only to the scratch game, so
  // no setting carries over from one match to the next.
  Status WriteConfig(const MatchPlan& plan, const std::string& probe_log) {
    TrialEngineSettings settings;
    settings.speed = options_.speed;
    settings.players = static_cast<int>(plan.players.size());
    // Only the match with a human point changes this setting; the others keep the default of
    // TrialEngineSettings.
    if (plan.human_point_hands_over) settings.lose_simul = 0;
    Result<std::string> config = TrialConfig(
        game_config_, JoinPath(options_.game_folder, kTrialConfigPath),
        JoinPath(game_, kProbeScriptName), probe_log, settings);
    if (!config.ok()) return config.status();
    return fs_.WriteFileAtomic(JoinPath(game_, kTrialConfigPath),
                               config.value());
  }

  // The engine writes its log into the game folder, where the next match
  // would replace it: it is kept beside the match's other files.
  void KeepEngineLog(const std::string& engine_log, const std::string& tag,
                     MatchResult& result) {
    Result<std::string> log = fs_.ReadFile(engine_log);
    if (!log.ok()) return;
    const std::string kept = JoinPath(scratch_, tag + "_" + kEngineLogName);
    // The original is removed only once the copy is written. If that fails, the result points to
    // the engine's own file, so its messages are still read.
    if (fs_.WriteFileAtomic(kept, log.value()).ok()) {
      result.engine_log = kept;
      (void)fs_.RemoveFile(engine_log);
    } else {
      result.engine_log = engine_log;
    }
  }

  void DrawTimeline(const std::string& tag, MatchResult& result) {
    // Without any player seen there is nothing to draw, and picture_path stays unset.
    if (result.counts.players_seen.empty()) return;
    const std::string path = JoinPath(scratch_, tag + "_timeline.svg");
    const std::string svg =
        TimelineSvg("Match " + std::to_string(result.plan.number) + ": " +
                        result.plan.title,
                    RowsOf(result.plan), result.counts);
    // A picture that cannot be written is no failure of the match; the result simply names none.
    if (fs_.WriteFileAtomic(path, svg).ok()) result.picture_path = path;
  }

  void AddHumanPointNote(MatchResult& result) {
    // The match itself ran with the setting off, so its outcome alone would not show how the
    // user's game behaves. The note is added only if the user's config, not the scratch one, has
    // it on.
    if (!result.plan.human_point_hands_over ||
        !GameLosesSimulOnHumanKnockOut(game_config_)) {
      return;
    }
    result.notes.push_back(
        "played with LoseSimul off. Your game has it on (the engine's "
        "default): there a Simul team loses the round the moment its "
        "human-controlled player is knocked out, so the partner never comes "
        "in. To play on with the partner, set \"LoseSimul\": false in " +
        JoinPath(options_.game_folder, kTrialConfigPath));
  }

  FileSystem& fs_;
  const TrialOptions& options_;
  const std::string scratch_;
  const std::string game_;
  const std::string game_config_;
  TrialObserver& observer_;
};

}  // namespace

// A process that was ended from outside has no meaningful exit code, so the code counts only when
// the match was neither stopped nor timed out. Warnings count against a clean load just as errors
// do.
bool MatchResult::LoadedCleanly() const {
  const int expected = static_cast<int>(plan.players.size());
  return started && errors.empty() && warnings.empty() &&
         static_cast<int>(counts.players_seen.size()) == expected &&
         (timed_out || stopped || exit_code == 0);
}

// A trial without matches has not passed, nor has one that was stopped, even if each match it
// finished was good.
bool TrialResult::passed() const {
  if (!failures.empty() || stopped || matches.empty()) return false;
  for (const MatchResult& match : matches) {
    if (!match.passed()) return false;
  }
  return true;
}

// Makes six plans. Each player list is in player order, so entries alternate between the teams: in
// {first.tagged, first.plain, second.tagged, second.plain}, players 1 and 3 are the patched pair,
// one of each character.
std::vector<MatchPlan> PlanMatches(const TrialFighter& first,
                                   const TrialFighter& second) {
  const MatchPlayer a{true, first.states};
  const MatchPlayer b{true, second.states};
  std::vector<MatchPlan> plans;
  auto add = [&](std::string title, std::vector<std::string> players,
                 MatchTeams teams, bool expects_tags) {
    MatchPlan plan;
    // Counted from 1, because the plan itself is not in the list yet.
    plan.number = static_cast<int>(plans.size()) + 1;
    plan.title = std::move(title);
    // Must come before the move in the next line, after which players no longer has its size.
    plan.ai.assign(players.size(), true);
    plan.players = std::move(players);
    // Each player not named in teams gets the default role, so the counting finds an entry for
    // everyone. The keys are player numbers from 1, not list positions.
    for (size_t p = 1; p <= plan.players.size(); ++p) {
      const auto role = teams.find(static_cast<int>(p));
      if (role == teams.end()) teams[static_cast<int>(p)] = MatchPlayer{};
    }
    plan.teams = std::move(teams);
    plan.expects_tags = expects_tags;
    plans.push_back(std::move(plan));
  };
  // Players 1, 3 and 5 are team 1; 2, 4 and 6 team 2. First plain Simul,
  // nobody patched: how often opponents face away there is what the
  // patched matches are read against.
  add("plain Simul for reference (unpatched pair vs unpatched pair)",
      {first.plain, first.plain, second.plain, second.plain}, {}, false);
  add("patched pair vs unpatched pair",
      {first.tagged, first.plain, second.tagged, second.plain},
      {{1, a}, {3, b}}, true);
  // Here the roles follow the characters: players 1 and 2, on opposite sides, both use the first
  // one's states, and 3 and 4 the second one's.
  add("patched pair vs patched pair",
      {first.tagged, first.tagged, second.tagged, second.tagged},
      {{1, a}, {2, a}, {3, b}, {4, b}}, true);
  // An unpatched point with a patched partner: the pair should fight as in
  // plain Simul.
  add("mixed team (unpatched point, patched partner) vs unpatched pair",
      {first.plain, first.plain, second.tagged, second.plain}, {{3, b}}, false);
  add("team of three vs unpatched three",
      {first.tagged, first.plain, second.tagged, second.plain, first.tagged,
       first.plain},
      {{1, a}, {3, b}, {5, a}}, true);
  // Player 1 gets no AI and no input: it stands idle, as a human who has
  // put the pad down.
  add("human point (idle) with an AI partner vs unpatched pair",
      {first.tagged, first.plain, second.tagged, second.plain},
      {{1, a}, {3, b}}, false);
  // Changes the plan just added, so it must stay directly behind that call. This match expects no
  // tags and is judged by whether a partner comes in after a knock-out of the human point.
  plans.back().ai[0] = false;
  plans.back().human_point_hands_over = true;
  // The total is known only once all plans are added, so it is filled in last.
  for (MatchPlan& plan : plans) plan.of = static_cast<int>(plans.size());
  return plans;
}

Result<TrialResult> RunTrial(FileSystem& fs, const LoadedPatch& patch,
                             const TrialOptions& options,
                             TrialObserver& observer) {
  Status checked = CheckOptions(fs, options);
  if (!checked.ok()) return checked;
  Result<std::string> scratch = MakeScratchRoot(fs, options.scratch_folder);
  if (!scratch.ok()) return scratch.status();
  TrialResult trial;
  trial.scratch_folder = scratch.value();
  // Told before the long work starts, so the caller knows the folder even if a later step fails.
  observer.OnScratchFolder(trial.scratch_folder);

  const std::string game = JoinPath(trial.scratch_folder, "game");
  // The names have to be settled first, since both the select list and the copies in chars use
  // them.
  std::vector<Fighter> fighters = NameFighters(options.defs);
  // The select list names every character the matches load.
  std::vector<std::string> select;
  for (const Fighter& fighter : fighters) select.push_back(fighter.Shown());
  // Must come before PatchFighters, which puts the characters into this game's chars folder.
  Status made = MakeScratchGame(fs, options.game_folder, game, select);
  if (!made.ok()) return made;
  Status patched =
      PatchFighters(fs, patch, JoinPath(game, "chars"), fighters, observer);
  if (!patched.ok()) return patched;
  // The same path is given to TrialConfig for each match, so the script has to be there before the
  // first one.
  Status probe = fs.WriteFileAtomic(JoinPath(game, kProbeScriptName),
                                    std::string(ProbeScript()));
  if (!probe.ok()) return probe;

  // With one character, front and back are the same fighter: it partners itself, and the
  // comparison of states holds.
  const Fighter& first = fighters.front();
  const Fighter& second = fighters.back();
  const std::string partners = PartnersProblem(first, second);
  if (!partners.empty()) {
    // Partners that cannot tag would make the matches pointless, so none is played. This is a
    // finding of the trial and not an error, hence the normal result.
    trial.failures.push_back(partners);
    return trial;
  }
  auto fighter_of = [](const Fighter& f) {
    return TrialFighter{f.folder_name + "/" + f.def_name,
                        f.folder_name + "/" + f.tag_def_name, f.states};
  };
  // Read from the user's game folder, because WriteConfig replaces the scratch game's config with
  // each match.
  MatchRunner runner(
      fs, options, trial.scratch_folder, game,
      ReadText(fs, JoinPath(options.game_folder, kTrialConfigPath)), observer);
  for (const MatchPlan& plan :
       PlanMatches(fighter_of(first), fighter_of(second))) {
    if (observer.StopRequested()) {
      trial.stopped = true;
      break;
    }
    observer.OnMatchStart(plan);
    Result<MatchResult> match = runner.Run(plan);
    // An error here ends the trial and gives up the results of earlier matches as well.
    if (!match.ok()) return match.status();
    trial.stopped = match->stopped;
    // The first match is the unpatched reference, and its share is copied into each later result.
    // The list is still empty when the first one is done, so that one gets no reference, and
    // neither do the others if it had no idle ticks.
    if (!trial.matches.empty() && trial.matches.front().counts.idle_ticks > 0) {
      match->reference_facing_percent =
          trial.matches.front().counts.FacingAwayPercent();
    }
    // The result is moved into the list, so from here on it must be read through matches.back()
    // and not through match.
    trial.matches.push_back(std::move(match).value());
    observer.OnMatchDone(trial.matches.back());
    // Comes after the result is stored and reported, so the match that was stopped is still part
    // of the trial.
    if (trial.stopped) break;
  }
  return trial;
}

}  // namespace zendri
