#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "trial/engine_process.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace zendri {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Waits up to `wait` for the child to end; true when it did.
bool Reaped(pid_t child, int& status, milliseconds wait) {
  const auto deadline = steady_clock::now() + wait;
  while (true) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// Asks the whole group to end, then kills what is left of it.
void EndGroup(pid_t child, int& status) {
  kill(-child, SIGTERM);
  if (!Reaped(child, status, milliseconds(2000))) {
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
  }
  // Anything of the group still alive once the engine itself has gone.
  kill(-child, SIGKILL);
}

}  // namespace

EngineRun RunEngine(const EngineCommand& command,
                    const std::function<bool()>& keep_going) {
  EngineRun run;
  const int output = open(command.output_path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    run.problem = command.output_path + ": cannot write it";
    return run;
  }
  std::vector<std::string> argv_text = {command.program};
  argv_text.insert(argv_text.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(output);
    run.problem = "cannot start " + command.program;
    return run;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);  // the trial died meanwhile
#else
    (void)parent;
#endif
    dup2(output, 1);
    dup2(output, 2);
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) dup2(none, 0);
    if (chdir(command.working_folder.c_str()) != 0) _exit(126);
    execv(command.program.c_str(), argv.data());
    _exit(127);
  }
  // Also from this side, so the group exists before any signal is sent.
  setpgid(child, child);
  close(output);
  run.started = true;
  const auto deadline =
      steady_clock::now() + std::chrono::seconds(command.timeout_seconds);
  int status = 0;
  while (!Reaped(child, status, milliseconds(100))) {
    if (steady_clock::now() >= deadline) {
      run.timed_out = true;
    } else if (keep_going && !keep_going()) {
      run.ended_early = true;
    } else {
      continue;
    }
    EndGroup(child, status);
    return run;
  }
  // The engine has ended; what it left running in its group goes with it.
  kill(-child, SIGKILL);
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
    if (run.exit_code == 127) run.problem = "cannot run " + command.program;
    if (run.exit_code == 126) {
      run.problem = "cannot enter " + command.working_folder;
    }
  }
  return run;
}

}  // namespace zendri
