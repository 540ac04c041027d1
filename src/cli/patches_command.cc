// `patches`: the titles the patch chooser offers, one a line.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "patches/patch_catalogue.h"

namespace zendri {

namespace {

// Lists patch titles on standard output and keeps warnings on standard error, so the list can be
// piped on. Run reads the catalogue once and walks it with two flags, one for a title printed and
// one for a file that could not be read; together they choose the closing message and the exit
// status. It takes no arguments, so Setup is empty.
class PatchesCommand : public Command {
 public:
  std::string_view name() const override { return "patches"; }
  std::string_view description() const override {
    return "List the titles of the patches in the program folder";
  }
  std::string_view example() const override {
    return "zendri-cli --home ~/zendri patches";
  }
  std::string_view notes() const override {
    return "Prints the title of every *.ini file of the program folder that "
           "has one, in file\nname order; two files with one title give two "
           "lines. Titles are printed as the\nfiles hold them, so a line can "
           "be handed back to info or patch --patch.\n"
           "Exit status: 0 titles listed; 1 the folder offers no patch, or it "
           "or "
           "a file\nof it cannot be read (each named on standard error).";
  }

  void Setup(CommandOptions&) override {}

  int Run(CommandContext& context) override {
    Result<std::vector<CatalogueFile>> catalogue =
        ReadCatalogue(context.fs, context.program_folder);
    // NotFound is let through on purpose: it becomes an empty catalogue below and ends in the "no
    // patches" message.
    if (!catalogue.ok() && !catalogue.status().IsNotFound()) {
      PrintFailure(context.err, catalogue.status());
      return kExitProblem;
    }
    bool listed = false;
    bool unreadable = false;
    for (const CatalogueFile& file :
         catalogue.value_or(std::vector<CatalogueFile>{})) {
      // A problem file does not stop the listing, and a file with neither problem nor title is
      // passed over silently.
      if (!file.problem.empty()) {
        context.err << "warning: " << file.problem << '\n';
        unreadable = true;
      } else if (!file.title.empty()) {
        context.out << file.title << '\n';
        listed = true;
      }
    }
    if (!listed && !unreadable) {
      context.err << context.program_folder << ": no patches\n";
    }
    // Two titles and one unreadable file print both titles and a warning, yet still return
    // kExitProblem.
    return listed && !unreadable ? kExitOk : kExitProblem;
  }
};

}  // namespace

std::unique_ptr<Command> MakePatchesCommand() {
  return std::make_unique<PatchesCommand>();
}

}  // namespace zendri
