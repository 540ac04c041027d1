// How a zendri-cli command describes its options and positional arguments.
// The commands see only this small interface; the command-line library
// behind it is compiled in one file (app.cc, which builds the parser and
// implements these classes), not in every command's.
#ifndef ZENDRI_CLI_COMMAND_OPTIONS_H_
#define ZENDRI_CLI_COMMAND_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zendri {

// One option or positional argument, as added by CommandOptions::Add; each
// call returns it again so the calls chain.
class OptionSpec {
 public:
  explicit OptionSpec(CLI::Option& option) : option_(&option) {}

  // The command line must give it.
  OptionSpec& Required();
  // The word help shows for its value, e.g. "DIR".
  OptionSpec& TypeName(std::string_view name);
  // Help shows the value it held when added as its default.
  OptionSpec& ShowDefault();
  // Only a number above zero is taken.
  OptionSpec& Positive();
  // Only a whole number from `low` to `high` is taken.
  OptionSpec& Within(int low, int high);

 private:
  CLI::Option* option_;
};

// The options of one command, or of one of its subcommands. A name that
// starts with "--" is an option, any other a positional argument, listed in
// help in the order added. Values are stored in the variables given, which
// must outlive the parse.
class CommandOptions {
 public:
  // Refers to no command until assigned one.
  CommandOptions() = default;
  explicit CommandOptions(CLI::App& app) : app_(&app) {}

  OptionSpec Add(std::string_view name, std::string& value,
                 std::string_view help);
  // Takes every value given for it.
  OptionSpec Add(std::string_view name, std::vector<std::string>& values,
                 std::string_view help);
  OptionSpec Add(std::string_view name, int& value, std::string_view help);
  // An option without a value: set when given.
  void AddFlag(std::string_view name, bool& value, std::string_view help);

  // A subcommand of this one, e.g. `select add`.
  CommandOptions AddSubcommand(std::string_view name,
                               std::string_view description);
  // The command line must name exactly one of the subcommands.
  void RequireSubcommand();
  // After the parse: whether the command line named this (sub)command.
  bool Given() const;

 private:
  CLI::App* app_ = nullptr;
};

}  // namespace zendri

#endif  // ZENDRI_CLI_COMMAND_OPTIONS_H_
