// `patch`: a patch run over the characters of a character directory, all of
// them or those named.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_output.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "engine/batch_run.h"

namespace zendri {

namespace {

// Runs one patch over a batch of characters by joining two pieces: RunBatchCommand, which supplies
// the character entries and the progress observer, and RunPatchBatch, which does the patching.
// Setup ties the title and the shared batch arguments to members, and Run reads them, so both
// calls must be made on the same object, with parsing in between. The exit status is the one
// RunBatchCommand returns; no case is mapped here.
class PatchCommand : public Command {
 public:
  std::string_view name() const override { return "patch"; }
  std::string_view description() const override {
    return "Patch the characters of a character directory";
  }
  std::string_view example() const override {
    return "zendri-cli patch --patch \"Zendri Tag\" ~/mugen/chars kfm/kfm.def";
  }
  std::string_view notes() const override {
    return "Patches every character of CHARDIR, or those whose definitions are "
           "given as DEF\n(relative to CHARDIR, with /). All of them get one "
           "block of tag state numbers,\nso they tag with each other. Prints "
           "the line naming that block when a\ncharacter's own states moved "
           "it, the Tag Def Files text, the state-number\nmismatches (only "
           "when no block was free in all of them), the missing-move\nreport, "
           "one line per character skipped or failed or patched with a "
           "warning,\nand the summary; --json prints one JSON object instead "
           "(the block as\ntagStates).\nThe patch's file becomes Options/patch "
           "in Config.ini.\nExit status: 0 every character patched; 1 a "
           "character skipped or failed, a DEF\nthat names no character, or no "
           "character selected; 2 refused before any\ncharacter was touched "
           "(unknown title, malformed patch, missing CHARDIR, another run "
           "working on\nit); 3 stopped by Ctrl+C, SIGTERM or SIGHUP after the "
           "character in hand.";
  }

  bool ChangesFolders() const override { return true; }

  void Setup(CommandOptions& command) override {
    command
        .Add("--patch", title_,
             "The title of the patch (as `zendri-cli patches` lists it)")
        .Required()
        .TypeName("TITLE");
    // The batch arguments are registered by the shared helper, and Run must hand this same args_
    // to RunBatchCommand; --patch alone is declared here.
    AddBatchArguments(command, args_);
  }

  int Run(CommandContext& context) override {
    // The lambda holds context by reference and reaches title_ through this, so it must not be
    // kept beyond this call. The entries arrive as a mutable reference and are passed on without a
    // copy. The title goes on as typed, with no check here.
    return RunBatchCommand(
        context, args_,
        [&](std::vector<CharacterEntry>& entries, RunObserver& progress) {
          return RunPatchBatch(context.fs, context.program_folder, title_,
                               entries, progress);
        });
  }

 private:
  std::string title_;
  BatchArguments args_;
};

}  // namespace

std::unique_ptr<Command> MakePatchCommand() {
  return std::make_unique<PatchCommand>();
}

}  // namespace zendri
