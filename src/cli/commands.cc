// The one list of zendri-cli's commands. Each command's own file defines its
// maker; add a command by declaring its maker here and putting it in its
// place in AllCommands.
#include <memory>
#include <ostream>
#include <vector>

#include "cli/command.h"
#include "foundation/program_folder.h"

namespace zendri {

// Makers, one per command file (patches_command.cc, scan_command.cc, ...).
std::unique_ptr<Command> MakePatchesCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeScanCommand();
std::unique_ptr<Command> MakePatchCommand();
std::unique_ptr<Command> MakeUnpatchCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeLintCommand();
std::unique_ptr<Command> MakeSelectCommand();
std::unique_ptr<Command> MakeSetPasswordCommand();
std::unique_ptr<Command> MakeTrialCommand();

std::vector<std::unique_ptr<Command>> AllCommands() {
  std::vector<std::unique_ptr<Command>> commands;
  // In help order: patches, info, scan, patch, unpatch, check, lint,
  // select, set-password, trial.
  commands.push_back(MakePatchesCommand());
  commands.push_back(MakeInfoCommand());
  commands.push_back(MakeScanCommand());
  commands.push_back(MakePatchCommand());
  commands.push_back(MakeUnpatchCommand());
  commands.push_back(MakeCheckCommand());
  commands.push_back(MakeLintCommand());
  commands.push_back(MakeSelectCommand());
  commands.push_back(MakeSetPasswordCommand());
  commands.push_back(MakeTrialCommand());
  return commands;
}

std::string CommandContext::ConfigPath() const {
  return ::zendri::ConfigPath(program_folder);
}

void PrintFailure(std::ostream& err, const Status& status) {
  err << status.message() << '\n';
}

}  // namespace zendri
