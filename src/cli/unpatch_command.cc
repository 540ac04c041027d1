// `unpatch`: an un-patch run over the characters of a character directory,
// all of them or those named, without the window's question.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_output.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "engine/batch_run.h"
#include "unpatch/unpatch_batch.h"

namespace zendri {

namespace {

// Offers un-patching as a command by joining two shared pieces: the batch command code, which
// takes the arguments and the context, and the un-patch run, which works on the character entries.
// Setup registers the batch arguments into a member, and Run hands that member on together with a
// callback. The callback's result goes back through the batch code, whose return value becomes the
// exit status.
class UnpatchCommand : public Command {
 public:
  std::string_view name() const override { return "unpatch"; }
  std::string_view description() const override {
    return "Remove the patched variants of the characters of a directory";
  }
  std::string_view example() const override {
    return "zendri-cli unpatch ~/mugen/chars kfm/kfm.def";
  }
  std::string_view notes() const override {
    return "Un-patches every character of CHARDIR, or those whose "
           "definitions are given as\nDEF (relative to CHARDIR, with /): "
           "deletes the tag definition and the files\npatching wrote into "
           "the tag folder, then the folder when nothing else is in\nit. "
           "Prints one line per character skipped (not patched) or failed, "
           "or un-patched\nwith a warning, and the summary; --json prints "
           "one JSON object instead.\n"
           "Exit status: 0 every character un-patched; 1 a character skipped "
           "or failed, a\nDEF that names no character, or no character "
           "selected; 2 CHARDIR is missing\nor cannot be listed, or another "
           "run "
           "is working on it; 3 stopped by Ctrl+C,\nSIGTERM or SIGHUP after "
           "the character in hand.";
  }

  // True since a run deletes files, and at times the tag folder, inside the character folders.
  bool ChangesFolders() const override { return true; }

  void Setup(CommandOptions& command) override {
    AddBatchArguments(command, args_);
  }

  int Run(CommandContext& context) override {
    // The callback captures by reference, so it may be called only while this call to Run lasts.
    return RunBatchCommand(
        context, args_,
        [&](std::vector<CharacterEntry>& entries, RunObserver& progress) {
          return RunUnpatchBatch(context.fs, entries, progress);
        });
  }

 private:
  BatchArguments args_;
};

}  // namespace

std::unique_ptr<Command> MakeUnpatchCommand() {
  return std::make_unique<UnpatchCommand>();
}

}  // namespace zendri
