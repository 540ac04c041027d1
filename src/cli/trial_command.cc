// `trial`: a patch checked in a real engine. The chosen characters are
// copied into a scratch game folder and patched there, and Simul matches with
// the engine's AI on every player are run from the engine's command line,
// Zendri's probe watching every player each tick.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "characters/tag_names.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "cli/trial_run.h"
#include "engine/patch_character.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "patches/patch_catalogue.h"

namespace zendri {

namespace {

namespace fs = std::filesystem;

constexpr char kNeedsEngine[] =
    "trial runs matches in an engine you already have, and needs:\n"
    "  --patch TITLE     the patch to try, e.g. \"Zendri Tag\"\n"
    "  --engine PROGRAM  the engine's program (Ikemen GO), e.g. "
    "~/ikemen/Ikemen_GO\n"
    "  --game DIR        its game folder, with data, font, stages and "
    "external\n"
    "  DEF ...           one or two character definitions, e.g. "
    "~/ikemen/chars/kfm/kfm.def\n"
    "Without a display, run it under xvfb-run.";

std::string ReadText(const std::string& path) {
  Result<std::string> bytes = FileSystem::Default().ReadFile(path);
  return bytes.ok() ? bytes.value() : std::string();
}

// A new folder for this trial's files under the system's temporary folder.
std::string NewScratchFolder() {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        base / ("zendri-trial-" + std::to_string(random() % 1000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) return candidate.string();
  }
  return {};
}

struct Fighter {
  std::string source_folder;  // the character's own folder
  std::string folder_name;    // in chars
  std::string def_name;       // the character's own definition file name
  std::string tag_def_name;
  TagStates states;
};

class TrialCommand : public Command {
 public:
  std::string_view name() const override { return "trial"; }
  std::string_view description() const override {
    return "Try a patch in Simul matches in your own engine";
  }
  std::string_view example() const override {
    return "zendri-cli trial --patch \"Zendri Tag\" --engine "
           "~/ikemen/Ikemen_GO --game ~/ikemen ~/ikemen/chars/kfm/kfm.def";
  }
  std::string_view notes() const override {
    return "Copies the game folder's files a match needs (linked) and the "
           "characters DEF\nnames into a new scratch folder (--scratch, else "
           "one in the temporary folder),\npatches the copies, and runs two "
           "Simul matches with AI on all four players:\nthe patched pair "
           "against the unpatched pair, then patched against patched.\nOne "
           "DEF makes a pair of the same character. Per match it prints "
           "whether\nevery character loaded cleanly (the engine's messages "
           "quoted), whether a\nround ended, and the tag-outs, tag-ins, "
           "assists and knock-out entries seen.\nThe game folder and the "
           "characters are only read. Without a display, run it\nunder "
           "xvfb-run.\n"
           "Exit status: 0 every character loaded and every match ran to "
           "its end with a\ntag-out and a tag-in; 1 a match failed that; 2 "
           "refused before any match\n(missing engine, game folder or "
           "character, unknown patch, a character that\ncould not be "
           "patched).";
  }

  void Setup(CommandOptions& command) override {
    command
        .Add("--patch", title_,
             "The title of the patch (as `zendri-cli patches` lists it)")
        .TypeName("TITLE");
    command.Add("--engine", engine_, "The engine's program")
        .TypeName("PROGRAM");
    command.Add("--game", game_, "The engine's game folder").TypeName("DIR");
    command
        .Add("--scratch", scratch_,
             "A new folder for the trial's files (must not exist)")
        .TypeName("DIR");
    command.Add("--timeout", timeout_, "Seconds a match may take")
        .ShowDefault()
        .Positive();
    command.Add("--rounds", rounds_, "Rounds a team needs to win")
        .ShowDefault()
        .Within(1, 9);
    command.Add("--ai", ai_, "The AI level of every player")
        .ShowDefault()
        .Within(1, 8);
    command.Add("--stage", stage_, "The stage (as the engine's -s takes it)");
    command.Add("DEF", defs_, "One or two character definitions");
  }

  int Run(CommandContext& context) override {
    if (engine_.empty() || game_.empty() || defs_.empty() || title_.empty()) {
      context.err << kNeedsEngine << '\n';
      return kExitRefused;
    }
    if (defs_.size() > 2) {
      context.err << "trial takes one or two characters, not " << defs_.size()
                  << '\n';
      return kExitRefused;
    }
    std::error_code error;
    if (!fs::is_regular_file(engine_, error)) {
      context.err << engine_ << ": no such program\n";
      return kExitRefused;
    }
    if (!fs::is_directory(game_, error)) {
      context.err << game_ << ": no such game folder\n";
      return kExitRefused;
    }
    for (const std::string& def : defs_) {
      if (!fs::is_regular_file(def, error)) {
        context.err << def << ": no such character definition\n";
        return kExitRefused;
      }
    }
    Result<std::string> patch_path =
        FindPatchFile(context.fs, context.program_folder, title_);
    if (!patch_path.ok()) {
      PrintFailure(context.err, patch_path.status());
      return kExitRefused;
    }
    Result<LoadedPatch> patch = LoadPatch(context.fs, patch_path.value());
    if (!patch.ok()) {
      PrintFailure(context.err, patch.status());
      return kExitRefused;
    }

    if (scratch_.empty()) {
      scratch_ = NewScratchFolder();
    } else if (fs::exists(scratch_, error) &&
               !(fs::is_directory(scratch_, error) &&
                 fs::is_empty(scratch_, error))) {
      context.err << scratch_ << ": the scratch folder must be new or empty\n";
      return kExitRefused;
    }
    if (scratch_.empty()) {
      context.err << "cannot make a scratch folder in "
                  << fs::temp_directory_path(error).string() << '\n';
      return kExitRefused;
    }
    scratch_ = fs::absolute(scratch_, error).string();
    const std::string game = JoinPath(scratch_, "game");
    context.out << "scratch folder: " << scratch_ << '\n';

    std::vector<std::string> select;
    std::vector<Fighter> fighters;
    for (const std::string& def : defs_) {
      const fs::path path = fs::absolute(def, error);
      Fighter fighter;
      fighter.source_folder = path.parent_path().string();
      fighter.folder_name = path.parent_path().filename().string();
      fighter.def_name = path.filename().string();
      fighters.push_back(fighter);
      select.push_back(fighter.folder_name + "/" + fighter.def_name);
    }
    Status made = MakeScratchGame(game_, game, select);
    if (!made.ok()) {
      PrintFailure(context.err, made);
      return kExitRefused;
    }
    const std::string chars = JoinPath(game, "chars");
    for (const Fighter& fighter : fighters) {
      Status copied = CopyCharacterFolder(fighter.source_folder, chars);
      if (!copied.ok()) {
        PrintFailure(context.err, copied);
        return kExitRefused;
      }
    }
    for (Fighter& fighter : fighters) {
      const std::string folder = JoinPath(chars, fighter.folder_name);
      const std::string def = JoinPath(folder, fighter.def_name);
      const TagFiles names = TagFileNames(folder, def);
      if (!FileExists(context.fs, names.tag_definition)) {
        const CharacterPatchResult result =
            PatchCharacter(context.fs, patch.value(), folder, def);
        if (!result.outcome.done()) {
          context.err << OutcomeName(result.outcome.kind) << ": "
                      << fighter.folder_name << "/" << fighter.def_name << ": "
                      << result.outcome.reason << '\n';
          return kExitRefused;
        }
        if (!result.outcome.reason.empty()) {
          context.out << "warning: " << fighter.folder_name << "/"
                      << fighter.def_name << ": " << result.outcome.reason
                      << '\n';
        }
      }
      fighter.tag_def_name = fs::path(names.tag_definition).filename().string();
      Result<TagStates> states =
          ReadTagStates(patch->blocks.cns, ReadText(names.tag_system_file),
                        names.tag_system_file);
      if (!states.ok()) {
        PrintFailure(context.err, states.status());
        return kExitRefused;
      }
      fighter.states = states.value();
    }
    const std::string probe = JoinPath(game, kProbeScriptName);
    Status wrote = context.fs.WriteFileAtomic(probe, ProbeScript());
    if (!wrote.ok()) {
      PrintFailure(context.err, wrote);
      return kExitRefused;
    }

    const Fighter& first = fighters.front();
    const Fighter& second = fighters.back();
    struct Match {
      std::string title;
      bool team2_patched;
    };
    const Match matches[] = {{"patched pair vs unpatched pair", false},
                             {"patched pair vs patched pair", true}};
    const std::string game_config = ReadText(JoinPath(game_, kTrialConfigPath));
    bool all_good = true;
    int number = 0;
    for (const Match& match : matches) {
      ++number;
      const std::string tag = "match" + std::to_string(number);
      const std::string log = JoinPath(scratch_, tag + "_probe.log");
      const std::string output = JoinPath(scratch_, tag + "_engine.txt");
      const std::string config_path = JoinPath(game, kTrialConfigPath);
      Result<std::string> config = TrialConfig(
          game_config, JoinPath(game_, kTrialConfigPath), probe, log);
      if (!config.ok()) {
        PrintFailure(context.err, config.status());
        return kExitRefused;
      }
      Status stored = context.fs.WriteFileAtomic(config_path, config.value());
      if (!stored.ok()) {
        PrintFailure(context.err, stored);
        return kExitRefused;
      }
      // Players 1 and 3 are team 1, 2 and 4 team 2.
      auto def_of = [](const Fighter& f, bool patched) {
        return f.folder_name + "/" + (patched ? f.tag_def_name : f.def_name);
      };
      const std::vector<std::string> players = {
          def_of(first, true), def_of(first, match.team2_patched),
          def_of(second, true), def_of(second, match.team2_patched)};
      std::map<int, TagStates> states_by_player = {{1, first.states},
                                                   {3, second.states}};
      if (match.team2_patched) {
        states_by_player[2] = first.states;
        states_by_player[4] = second.states;
      }
      std::vector<std::string> args = {"-config", kTrialConfigPath};
      for (size_t p = 0; p < players.size(); ++p) {
        const std::string flag = "-p" + std::to_string(p + 1);
        args.insert(args.end(),
                    {flag, players[p], flag + ".ai", std::to_string(ai_)});
      }
      args.insert(args.end(),
                  {"-tmode1", "1", "-tmode2", "1", "-rounds",
                   std::to_string(rounds_), "-nosound", "-nojoy", "-windowed"});
      if (!stage_.empty()) args.insert(args.end(), {"-s", stage_});

      context.out << "match " << number << ": " << match.title << " ("
                  << players[0] << " + " << players[2] << " vs " << players[1]
                  << " + " << players[3] << ")\n";
      context.out.flush();
      const EngineRun run = RunEngine(fs::absolute(engine_, error).string(),
                                      args, game, output, timeout_);
      if (!run.started || !run.problem.empty()) {
        context.out << "  engine: did not run: " << run.problem << '\n';
        all_good = false;
        continue;
      }
      std::vector<std::string> messages = EngineMessages(ReadText(output));
      for (const std::string& line :
           EngineMessages(ReadText(JoinPath(game, "Ikemen.log")))) {
        messages.push_back(line);
      }
      fs::remove(JoinPath(game, "Ikemen.log"), error);
      const ProbeLog probe_log = ParseProbeLog(ReadText(log));
      const MatchCounts counts =
          CountMatch(probe_log.samples, states_by_player);
      const bool all_seen = counts.players_seen.size() == 4;
      // A match stopped at the time limit says nothing against loading: it
      // is reported on a line of its own, and still fails the trial.
      const bool clean =
          all_seen && messages.empty() && (run.timed_out || run.exit_code == 0);
      context.out << "  loaded cleanly: " << (clean ? "yes" : "no");
      if (!all_seen) {
        context.out << " (the probe saw " << counts.players_seen.size()
                    << " of 4 players)";
      }
      if (!run.timed_out && run.exit_code != 0) {
        context.out << " (the engine ended with status " << run.exit_code
                    << ")";
      }
      context.out << '\n';
      if (run.timed_out) {
        context.out << "  stopped: the match was still running after "
                    << timeout_ << " seconds (--timeout gives it longer)\n";
      }
      for (const std::string& line : messages) {
        context.out << "  engine: \"" << line << "\"\n";
      }
      context.out << "  round ended: "
                  << (counts.rounds_ended > 0 ? "yes" : "no") << " ("
                  << counts.rounds_ended
                  << (counts.rounds_ended == 1 ? " round" : " rounds") << ")\n";
      context.out << "  tag-outs: " << counts.tag_outs << " (super "
                  << counts.super_tag_outs << "), tag-ins: " << counts.tag_ins
                  << ", assists: " << counts.assists
                  << ", knock-out entries: " << counts.knockout_entries << '\n';
      if (!clean || run.timed_out || counts.tag_outs == 0 ||
          counts.tag_ins == 0) {
        all_good = false;
      }
    }
    context.out << (all_good ? "trial passed" : "trial failed") << '\n';
    return all_good ? kExitOk : kExitProblem;
  }

 private:
  std::string title_;
  std::string engine_;
  std::string game_;
  std::string scratch_;
  std::string stage_;
  int timeout_ = 300;
  int rounds_ = 2;
  int ai_ = 8;
  std::vector<std::string> defs_;
};

}  // namespace

std::unique_ptr<Command> MakeTrialCommand() {
  return std::make_unique<TrialCommand>();
}

}  // namespace zendri
