// `trial`: a patch checked in a real engine (trial/trial.h). This file only
// reads the command line and prints what the trial tells.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "cli/stop_signals.h"
#include "engine/patch_character.h"
#include "patches/patch_catalogue.h"
#include "trial/trial.h"
#include "trial/trial_report.h"

namespace zendri {

namespace {

// Tries one patch in a real engine from the command line: checks the input, loads the patch, has
// the trial run and turns its result into an exit status. Setup ties the options to the command's
// members, and Run reads them, resolving the title to a file and the file to a loaded patch before
// RunTrial gets it. While the matches play, an observer prints their news and passes on stop
// requests, which reach it through the process-wide flag that StopOnSignals sets.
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

// Prints each match as it starts and ends.
class PrintingObserver : public TrialObserver {
 public:
  // Keeps only a reference, so the stream must outlive the observer; Run passes the context's own
  // stream.
  explicit PrintingObserver(std::ostream& out) : out_(out) {}

  void OnScratchFolder(const std::string& path) override {
    out_ << ScratchFolderText(path);
  }
  void OnWarning(const std::string& text) override {
    out_ << WarningText(text);
  }
  void OnMatchStart(const MatchPlan& plan) override {
    out_ << MatchStartText(plan);
    // A match can take long, and a buffered stream, such as one going to a pipe, could hold this
    // line back until well after the match began.
    out_.flush();
  }
  void OnMatchDone(const MatchResult& match) override {
    out_ << MatchResultText(match);
    out_.flush();
  }
  // The flag is cleared and the signals are caught only once a StopOnSignals is made, so Run makes
  // one before the trial can ask here.
  bool StopRequested() override { return StopOnSignals::Requested(); }

 private:
  std::ostream& out_;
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
           "one in the temporary folder),\npatches the copies, and runs "
           "Simul matches, one per scenario:\n  1 plain Simul, nobody "
           "patched, to read the others against;\n  2 the patched pair "
           "against the unpatched pair;\n  3 patched against patched;\n  4 "
           "an unpatched point with a patched partner (should fight as plain "
           "Simul);\n  5 a team of three;\n  6 player 1 human and idle, its "
           "partner AI.\nTwo DEFs make partners of two different characters; "
           "one DEF a pair of the\nsame character. Per match it prints "
           "whether every character loaded cleanly\n(the engine's errors "
           "and warnings quoted; an error ends the match at once),\nwhether "
           "a round ended, the tag-outs, tag-ins, assists and knock-out "
           "entries,\nthe ticks partners stood on the field together, "
           "re-entries after the round,\nthe share of idle ticks opponents "
           "faced away from every fighter, and the\npath of a timeline "
           "picture (SVG). Matches play --speed times faster than real\n"
           "time. The game folder and the characters are only read. Ctrl+C "
           "ends the\nengine and prints what was seen. Without a display, "
           "run it under xvfb-run.\n"
           "Exit status: 0 every match passed; 1 a match failed (or the "
           "partners' tag\nstates differ); 2 refused before any match "
           "(missing engine, game folder or\ncharacter, unknown patch, a "
           "character that could not be patched); 3 stopped\nby Ctrl+C, "
           "SIGTERM or SIGHUP.";
  }

  // The ranges given here are the only limits this command sets on the numbers; Run passes them on
  // without a check of its own. The title goes to a member outside the trial's options because
  // RunTrial takes the loaded patch, not its title.
  void Setup(CommandOptions& command) override {
    command
        .Add("--patch", title_,
             "The title of the patch (as `zendri-cli patches` lists it)")
        .TypeName("TITLE");
    command.Add("--engine", options_.engine, "The engine's program")
        .TypeName("PROGRAM");
    command.Add("--game", options_.game_folder, "The engine's game folder")
        .TypeName("DIR");
    command
        .Add("--scratch", options_.scratch_folder,
             "A new folder for the trial's files (must not exist)")
        .TypeName("DIR");
    command
        .Add("--timeout", options_.timeout_seconds, "Seconds a match may take")
        .ShowDefault()
        .Positive();
    command.Add("--rounds", options_.rounds, "Rounds a team needs to win")
        .ShowDefault()
        .Within(1, 9);
    command.Add("--ai", options_.ai_level, "The AI level of AI players")
        .ShowDefault()
        .Within(1, 8);
    command
        .Add("--speed", options_.speed,
             "Times faster than real time the engine plays")
        .ShowDefault()
        .Within(1, 8);
    command.Add("--stage", options_.stage,
                "The stage (as the engine's -s takes it)");
    command.Add("DEF", options_.defs, "One or two character definitions");
  }

  int Run(CommandContext& context) override {
    // Checked by hand so that one message explains all the needed inputs together. With --patch
    // and --engine given but no --game, for instance, the full list is printed and the command is
    // refused before a patch is looked up.
    if (options_.engine.empty() || options_.game_folder.empty() ||
        options_.defs.empty() || title_.empty()) {
      context.err << kNeedsEngine << '\n';
      return kExitRefused;
    }
    Result<std::string> patch_path =
        FindPatchFile(context.fs, context.program_folder, title_);
    if (!patch_path.ok()) {
      PrintFailure(context.err, patch_path.status());
      return kExitRefused;
    }
    // Loading comes before the signals are caught and before RunTrial, so a patch that cannot be
    // read is refused without the engine being involved.
    Result<LoadedPatch> patch = LoadPatch(context.fs, patch_path.value());
    if (!patch.ok()) {
      PrintFailure(context.err, patch.status());
      return kExitRefused;
    }
    // Must stay in scope until the result is printed. Up to this line Ctrl+C ends the process as
    // usual; from here the first one only sets the flag, which the trial sees through the
    // observer. Each way out of Run below destroys it and so restores the earlier handling.
    StopOnSignals stop;
    PrintingObserver observer(context.out);
    Result<TrialResult> trial =
        RunTrial(context.fs, patch.value(), options_, observer);
    // An error here means the trial gave no result at all. Matches that were played and failed
    // come back as a result whose passed() is false, and end in kExitProblem instead.
    if (!trial.ok()) {
      PrintFailure(context.err, trial.status());
      return kExitRefused;
    }
    context.out << TrialEndText(*trial);
    // Tested before passed(), so a trial cut short reports kExitStopped whatever its matches
    // showed: with two matches passed and then Ctrl+C, the status is neither kExitOk nor
    // kExitProblem.
    if (trial->stopped) return kExitStopped;
    return trial->passed() ? kExitOk : kExitProblem;
  }

 private:
  std::string title_;
  TrialOptions options_;
};

}  // namespace

// The class sits in an unnamed namespace, so other files can get one only through this function.
std::unique_ptr<Command> MakeTrialCommand() {
  return std::make_unique<TrialCommand>();
}

}  // namespace zendri
