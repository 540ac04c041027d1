// `check`: the compatibility estimate of one character's command file.
#include <memory>
#include <ostream>
#include <string>

#include "characters/character_definition.h"
#include "characters/compatibility.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "foundation/ini.h"

namespace zendri {

namespace {

// Answers for one definition file, with the path kept in the object between Setup and Run. The
// parser fills it in through a reference, so the object must stay at one address until the parse
// is over; the unique_ptr that holds it sees to that.
class CheckCommand : public Command {
 public:
  std::string_view name() const override { return "check"; }
  std::string_view description() const override {
    return "Tell whether a character has room for a patch's commands";
  }
  std::string_view example() const override {
    return "zendri-cli check ~/mugen/chars/kfm/kfm.def";
  }
  std::string_view notes() const override {
    return "Counts the distinct command names before [Statedef -1] in the "
           "command file that\nthe definition's cmd key names and prints "
           "Supported (fewer than 119) or\nUnsupported. A command file that "
           "is missing or empty has no commands: Supported.\n"
           "A character whose states file (st) is a .zss file is "
           "Unsupported, the file named\non stderr: the tag code is CNS.\n"
           "Exit status: 0 Supported; 1 Unsupported; 2 when DEFPATH is "
           "missing, cannot be\nread or is not a character definition (its "
           "[Info] section names no character),\nor the command file cannot "
           "be read.";
  }

  void Setup(CommandOptions& command) override {
    command.Add("DEFPATH", def_path_, "The character's definition file (.def)")
        .Required();
  }

  // The checks go from cheap to specific: the file exists, can be read, names a character, and
  // only then is it judged. Each earlier failure returns kExitRefused, which leaves kExitProblem
  // to mean Unsupported alone.
  int Run(CommandContext& context) override {
    FileSystem& fs = context.fs;
    const FileInfo info = fs.StatFollow(def_path_);
    if (info.kind == FileKind::kMissing) {
      context.err << def_path_ << ": no such file\n";
      return kExitRefused;
    }
    Result<std::string> bytes = fs.ReadFile(def_path_);
    if (!bytes.ok()) {
      PrintFailure(context.err, bytes.status());
      return kExitRefused;
    }
    // Parsed once and used twice, for the test below and for the compatibility check.
    const IniFile definition(std::move(bytes).value());
    if (!IsCharacterDefinition(definition)) {
      context.err << def_path_
                  << ": not a character definition (its [Info] section "
                     "names no character)\n";
      return kExitRefused;
    }
    Result<CharacterCompatibility> answer =
        CheckCharacterCompatibility(fs, def_path_, definition);
    // A failed check is not a "no": it must not be reported as Unsupported.
    if (!answer.ok()) {
      PrintFailure(context.err, answer.status());
      return kExitRefused;
    }
    // Only the verdict goes to the output stream; the reason goes to the error stream, so a script
    // can compare a single line.
    context.out << (answer->supported ? kSupportedTitle : kUnsupportedTitle)
                << '\n';
    if (!answer->reason.empty()) context.err << answer->reason << '\n';
    return answer->supported ? kExitOk : kExitProblem;
  }

 private:
  std::string def_path_;
};

}  // namespace

// The class is local to this file, so this maker is how the command list gets one. The list
// declares it by hand, so a changed signature must be changed there too.
std::unique_ptr<Command> MakeCheckCommand() {
  return std::make_unique<CheckCommand>();
}

}  // namespace zendri
