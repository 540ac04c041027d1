// `lint PATCHFILE`: what a patch run would refuse in a patch file, and what
// would keep characters from being patched with it.
#include <memory>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "patches/patch_lint.h"

namespace zendri {

namespace {

class LintCommand : public Command {
 public:
  std::string_view name() const override { return "lint"; }
  std::string_view description() const override {
    return "Check a patch file before a run uses it";
  }
  std::string_view example() const override {
    return "zendri-cli lint ~/zendri/zendri_tag.ini";
  }
  std::string_view notes() const override {
    return "Prints one line per problem: what a patch run would refuse (no "
           "title, a type,\nvar, aicheck or statescan that is not a number, "
           "code block markers missing or\nout of order) and values every "
           "character needs that are missing or not numbers.\nLines starting "
           "with warning: name values only some characters need and other\n"
           "things worth a look; they do not change the exit status.\n"
           "Exit status: 0 no problem; 1 problems found; 2 PATCHFILE is "
           "missing or cannot\nbe read.";
  }

  void Setup(CommandOptions& command) override {
    command.Add("PATCHFILE", path_, "The patch definition file (.ini)")
        .Required();
  }

  int Run(CommandContext& context) override {
    // A file that is not there is a wrong argument rather than a fault of
    // the patch.
    Result<std::string> bytes = context.fs.ReadFile(path_);
    if (!bytes.ok()) {
      PrintFailure(context.err, bytes.status());
      return kExitRefused;
    }
    const LintReport report = LintPatch(context.fs, path_);
    for (const std::string& problem : report.problems) {
      context.out << problem << '\n';
    }
    for (const std::string& warning : report.warnings) {
      context.out << "warning: " << warning << '\n';
    }
    return report.ok() ? kExitOk : kExitProblem;
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<Command> MakeLintCommand() {
  return std::make_unique<LintCommand>();
}

}  // namespace zendri
