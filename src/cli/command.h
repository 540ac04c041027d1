// One zendri-cli command: its name, help and example, the options it adds to
// its command line, and the run that turns them into an exit status.
// Commands print only to the streams of their context, so tests can capture
// what they say.
#ifndef ZENDRI_CLI_COMMAND_H_
#define ZENDRI_CLI_COMMAND_H_

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_options.h"
#include "foundation/file_system.h"
#include "foundation/status.h"

namespace zendri {

// What a command runs with: the file layer, the program folder (from
// --home, else $ZENDRI_HOME, else the executable's folder) and the streams.
struct CommandContext {
  FileSystem& fs;
  std::string program_folder;
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  // Whether stderr (for progress lines) and stdin (for password prompts)
  // are terminals.
  bool stderr_is_terminal = false;
  bool stdin_is_terminal = false;

  // program_folder + Config.ini.
  std::string ConfigPath() const;
};

class Command {
 public:
  virtual ~Command() = default;

  // The subcommand's name, e.g. "scan".
  virtual std::string_view name() const = 0;
  // One line for the list of commands in --help.
  virtual std::string_view description() const = 0;
  // A whole command line that shows typical use, listed in --help and in
  // the command's own help.
  virtual std::string_view example() const = 0;
  // Shown in the command's own help above the example: what the output is
  // and what each exit status means. Empty for none.
  virtual std::string_view notes() const { return {}; }

  // Adds the options and positional arguments to `command`, the subcommand
  // the frame made with name() and description(); they are bound to this
  // object, which outlives the parse and the run.
  virtual void Setup(CommandOptions& command) = 0;
  // True for a command that changes a folder (a character directory,
  // select.def's, Config.ini's) and so takes that folder's lock: it gets
  // the --no-lock option.
  virtual bool ChangesFolders() const { return false; }
  // Runs with the parsed options; returns the exit status (exit_codes.h).
  virtual int Run(CommandContext& context) = 0;
};

// Every command, in the order --help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

// Prints a failure's message (file first, problem second) as one line on
// the error stream.
void PrintFailure(std::ostream& err, const Status& status);

}  // namespace zendri

#endif  // ZENDRI_CLI_COMMAND_H_
