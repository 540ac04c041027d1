/*
 * Turns a command line into the run of one command and an exit status. RunCli makes a CLI11
 * subcommand for each entry of AllCommands, lets the command bind its options through
 * CommandOptions, parses, and then runs the command whose subcommand was parsed. OptionSpec and
 * CommandOptions are thin handles that forward to objects the local CLI::App owns, so they must
 * not be used once RunCli returns. Options are added before the parse, and the variables bound to
 * them hold the user's values after it.
 */
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_options.h"
#include "cli/exit_codes.h"
#include "foundation/folder_lock.h"
#include "foundation/program_folder.h"

namespace zendri {

namespace {

constexpr char kAbout[] =
    "zendri-cli: tag-team patches for MUGEN characters, from the command "
    "line.\nIt shares the program folder and Config.ini with the Zendri "
    "window.";

constexpr char kExitStatusNote[] =
    "Exit status: 0 done; 1 nothing found, a character not done, the "
    "answer is no,\nor the output could not be written (standard output "
    "closed or full);\n2 refused before anything was touched (usage, a missing "
    "file, an unknown patch, another run working on the folder);\n3 a run "
    "stopped "
    "by Ctrl+C, SIGTERM or SIGHUP.";

constexpr char kNoLockHelp[] =
    "Go on where the file system keeps no locks (some network shares), "
    "which otherwise stops the command. Use it only when no other Zendri "
    "run can work on the same folders meanwhile";

std::string MainFooter(const std::vector<std::unique_ptr<Command>>& commands) {
  std::string footer = "Examples:\n";
  for (const auto& command : commands) {
    footer += "  ";
    footer += command->example();
    footer += '\n';
  }
  footer += '\n';
  footer += kExitStatusNote;
  return footer;
}

// The blank line goes in only after notes that are not empty, so a command without notes has help
// that goes straight to its example.
std::string CommandFooter(const Command& command) {
  std::string footer(command.notes());
  if (!footer.empty()) footer += "\n\n";
  footer += "Example:\n  ";
  footer += command.example();
  return footer;
}

}  // namespace

OptionSpec& OptionSpec::Required() {
  option_->required();
  return *this;
}

OptionSpec& OptionSpec::TypeName(std::string_view name) {
  option_->type_name(std::string(name));
  return *this;
}

// CLI11 reads the bound variable at this call, so the variable must already hold its default.
OptionSpec& OptionSpec::ShowDefault() {
  option_->capture_default_str();
  return *this;
}

OptionSpec& OptionSpec::Positive() {
  option_->check(CLI::PositiveNumber);
  return *this;
}

// Both ends are accepted: Within(1, 9) takes 1 and 9 and refuses 0 and 10 while parsing, before
// any command runs.
OptionSpec& OptionSpec::Within(int low, int high) {
  option_->check(CLI::Range(low, high));
  return *this;
}

OptionSpec CommandOptions::Add(std::string_view name, std::string& value,
                               std::string_view help) {
  return OptionSpec(
      *app_->add_option(std::string(name), value, std::string(help)));
}

OptionSpec CommandOptions::Add(std::string_view name,
                               std::vector<std::string>& values,
                               std::string_view help) {
  return OptionSpec(
      *app_->add_option(std::string(name), values, std::string(help)));
}

OptionSpec CommandOptions::Add(std::string_view name, int& value,
                               std::string_view help) {
  return OptionSpec(
      *app_->add_option(std::string(name), value, std::string(help)));
}

// CLI11 leaves the variable alone when the flag is absent, so its initial value is what the
// command then sees.
void CommandOptions::AddFlag(std::string_view name, bool& value,
                             std::string_view help) {
  app_->add_flag(std::string(name), value, std::string(help));
}

CommandOptions CommandOptions::AddSubcommand(std::string_view name,
                                             std::string_view description) {
  return CommandOptions(
      *app_->add_subcommand(std::string(name), std::string(description)));
}

void CommandOptions::RequireSubcommand() { app_->require_subcommand(1); }

// Needs a handle that was bound to a command: on a default-constructed one app_ is null.
bool CommandOptions::Given() const { return app_->parsed(); }

int RunCli(int argc, const char* const* argv, std::ostream& out,
           std::ostream& err, std::istream& in, FileSystem& fs,
           Terminals terminals) {
  CLI::App app{kAbout, "zendri-cli"};
  app.set_version_flag("--version",
                       std::string("zendri-cli ") + ZENDRI_VERSION_TEXT);
  std::string home;
  app.add_option("--home", home,
                 "The program folder (patches, Config.ini); else "
                 "$ZENDRI_HOME; else the folder of zendri-cli")
      ->type_name("DIR");
  app.require_subcommand(1);
  // Options are spelt with dashes on Windows too: a path such as /chars
  // stays an argument. (Commands inherit this.)
  app.allow_windows_style_options(false);
  // --home may also be given after the command's name.
  app.fallthrough();

  // One variable can serve the --no-lock flag of several commands, because a command line names
  // just one of them.
  bool no_lock = false;
  std::vector<std::unique_ptr<Command>> commands = AllCommands();
  std::vector<CLI::App*> subcommands;
  // CLI11 copies the parent's settings when a subcommand is created, so the dash and fallthrough
  // settings above must come before this loop. The loop also keeps subcommands[i] in step with
  // commands[i], which the search after the parse relies on.
  for (const auto& command : commands) {
    CLI::App* sub = app.add_subcommand(std::string(command->name()),
                                       std::string(command->description()));
    sub->footer(CommandFooter(*command));
    CommandOptions options(*sub);
    command->Setup(options);
    if (command->ChangesFolders()) {
      options.AddFlag("--no-lock", no_lock, kNoLockHelp);
    }
    subcommands.push_back(sub);
  }
  app.footer(MainFooter(commands));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reads a word it does not know as a missing command; say which
    // word it was.
    const std::vector<std::string> rest = app.remaining();
    // For "scna chars" no subcommand was recognised and the first leftover word is scna, which is
    // named here. A leftover such as --foo starts with a dash and is left to CLI11's own message.
    if (app.get_subcommands().empty() && !rest.empty() &&
        !rest.front().starts_with('-')) {
      err << "zendri-cli: unknown command " << rest.front()
          << " (the commands are:";
      for (const auto& command : commands) err << ' ' << command->name();
      err << ")\nRun with --help for more information.\n";
      return kExitRefused;
    }
    // CLI11 reports --help and --version as parse errors with code 0. Its other codes are folded
    // into kExitRefused, so callers see only the documented statuses.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitRefused;
  }

  CommandContext context{
      .fs = fs,
      .program_folder = ResolveProgramFolder(home, argc > 0 ? argv[0] : ""),
      .out = out,
      .err = err,
      .in = in,
      .stderr_is_terminal = terminals.stderr_is_terminal,
      .stdin_is_terminal = terminals.stdin_is_terminal,
  };
  // Set before the command runs, since the command takes its folder locks during Run.
  AllowRunsWithoutRefusedLocks(no_lock);
  for (size_t i = 0; i < commands.size(); ++i) {
    if (!subcommands[i]->parsed()) continue;
    try {
      return commands[i]->Run(context);
    } catch (const std::bad_alloc&) {
      err << "zendri-cli: not enough memory to go on\n";
      return kExitProblem;
    } catch (const std::exception& e) {
      // Expected failures come back as values; this is a fault in Zendri
      // itself (or memory ran out), reported rather than crashing.
      err << "zendri-cli: internal error: " << e.what() << '\n';
      return kExitProblem;
    }
  }
  // A backstop: require_subcommand(1) already makes the parse fail when no command is named.
  err << "zendri-cli: no command given\n";
  return kExitRefused;
}

}  // namespace zendri
