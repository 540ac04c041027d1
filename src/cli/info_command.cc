// `info TITLE`: the Patch Info text of every patch file with that title.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "foundation/text.h"
#include "patches/patch_catalogue.h"

namespace zendri {

namespace {

// The refusal the window shows when no patch is chosen.
constexpr char kNoPatchSelectedText[] = "No patch selected";

// Looks a title up in the patch files of the program folder and prints the texts found to standard
// output, while refusals go to standard error. Setup ties TITLE to title_, so Run relies on the
// arguments having been parsed into the same object. The first lookup yields texts and no status,
// so when it yields none Run makes a second one, whose status tells an unreadable folder or file
// from a title nobody uses.
class InfoCommand : public Command {
 public:
  std::string_view name() const override { return "info"; }
  std::string_view description() const override {
    return "Show the author, version and notes of a patch";
  }
  std::string_view example() const override {
    return "zendri-cli info \"Zendri Tag\"";
  }
  std::string_view notes() const override {
    return "Prints the Patch Info text of every patch file titled TITLE "
           "(exactly, letter case\ncounting), in file name order, the texts "
           "separated by one empty line.\n"
           "Exit status: 0 shown; 2 TITLE is empty (No patch selected) or no "
           "patch has it.";
  }

  void Setup(CommandOptions& command) override {
    // Not marked Required: Run itself refuses an empty title, with the window's own text.
    command.Add("TITLE", title_,
                "The patch's title, as the patches command lists it");
  }

  int Run(CommandContext& context) override {
    if (title_.empty()) {
      context.err << kNoPatchSelectedText << '\n';
      return kExitRefused;
    }
    const std::vector<std::string> texts =
        PatchInfoTexts(context.fs, context.program_folder, title_);
    if (texts.empty()) {
      // An unreadable folder or file is the reason, when there is one.
      Result<std::string> found =
          FindPatchFile(context.fs, context.program_folder, title_);
      // NotFound, or a lookup that succeeds after all, gives no cause to report, so both end in
      // the plain message below.
      if (!found.ok() && !found.status().IsNotFound()) {
        PrintFailure(context.err, found.status());
      } else {
        context.err << title_ << ": no patch in " << context.program_folder
                    << " has this title\n";
      }
      return kExitRefused;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      // The empty line goes before every text but the first: three texts get two separators and
      // none trails the last.
      if (i > 0) context.out << '\n';
      for (std::string_view line : SplitLines(texts[i])) {
        context.out << line << '\n';
      }
    }
    return kExitOk;
  }

 private:
  std::string title_;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() {
  return std::make_unique<InfoCommand>();
}

}  // namespace zendri
