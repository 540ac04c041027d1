// `set-password`: stores the secret-area password, as a salted slow hash
// only, in Config.ini of the program folder.
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/exit_codes.h"
#include "foundation/password.h"

#ifdef _WIN32
#include "foundation/windows_api.h"
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace zendri {

namespace {

// Keeps what is typed on the terminal from being shown while it lives; the
// terminal is put back as it was however the command ends.
class HiddenTyping {
 public:
  HiddenTyping() {
#ifdef _WIN32
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    if (input_ != INVALID_HANDLE_VALUE && GetConsoleMode(input_, &mode_)) {
      active_ = SetConsoleMode(input_, mode_ & ~ENABLE_ECHO_INPUT) != 0;
    }
#else
    if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
#endif
  }
  ~HiddenTyping() {
    if (!active_) return;
#ifdef _WIN32
    SetConsoleMode(input_, mode_);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
  }
  HiddenTyping(const HiddenTyping&) = delete;
  HiddenTyping& operator=(const HiddenTyping&) = delete;

 private:
  bool active_ = false;
#ifdef _WIN32
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD mode_ = 0;
#else
  termios saved_{};
#endif
};

// One line of input without its line end ("" at the end of the input).
std::string ReadLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

class SetPasswordCommand : public Command {
 public:
  std::string_view name() const override { return "set-password"; }
  std::string_view description() const override {
    return "Set the password of the window's secret area";
  }
  std::string_view example() const override {
    return "zendri-cli set-password";
  }
  std::string_view notes() const override {
    return "Reads the password from the first line of standard input; on a "
           "terminal it asks\ntwice and does not show what is typed. Only a "
           "salted, deliberately slow hash\nof it is stored, in Config.ini "
           "of the program folder; while none is stored the\nwindow refuses "
           "every entry.\n"
           "Exit status: 0 stored; 2 the password is empty, the two entries "
           "differ, or it\ncould not be stored (Config.ini is then as it "
           "was).";
  }

  bool ChangesFolders() const override { return true; }

  void Setup(CommandOptions& /*command*/) override {}

  int Run(CommandContext& context) override {
    std::string password;
    if (context.stdin_is_terminal) {
      HiddenTyping hidden;
      context.err << "Password: " << std::flush;
      password = ReadLine(context.in);
      context.err << "\nRepeat the password: " << std::flush;
      const std::string again = ReadLine(context.in);
      context.err << '\n';
      if (again != password) {
        context.err << "The two entries differ; nothing was stored\n";
        return kExitRefused;
      }
    } else {
      password = ReadLine(context.in);
    }
    if (password.empty()) {
      context.err << "The password is empty; nothing was stored\n";
      return kExitRefused;
    }
    const Status stored =
        StorePassword(context.fs, context.program_folder, password);
    // The password's bytes are no longer needed; do not leave them about.
    password.assign(password.size(), '\0');
    if (!stored.ok()) {
      PrintFailure(context.err, stored);
      return kExitRefused;
    }
    context.out << "The secret-area password is set\n";
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeSetPasswordCommand() {
  return std::make_unique<SetPasswordCommand>();
}

}  // namespace zendri
