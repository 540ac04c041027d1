// Running the engine for one match: started with its own process group (a
// job object on Windows) so that ending it ends everything it started, and
// never left running after the trial: on Linux it is killed when the trial's
// process dies, however it dies; on Windows when the job's last handle, the
// trial's, is closed.
#ifndef ZENDRI_TRIAL_ENGINE_PROCESS_H_
#define ZENDRI_TRIAL_ENGINE_PROCESS_H_

#include <functional>
#include <string>
#include <vector>

namespace zendri {

struct EngineCommand {
  std::string program;
  std::vector<std::string> args;
  std::string working_folder;
  std::string output_path;  // the engine's console output and errors
  int timeout_seconds = 300;
};

struct EngineRun {
  bool started = false;
  bool timed_out = false;
  bool ended_early = false;  // `keep_going` answered false
  int exit_code = -1;        // -1 when ended by a signal or not started
  std::string problem;       // why it could not start
};

// Runs the engine and waits for it. `keep_going`, when given, is asked
// about ten times a second while it runs; when it answers false, and when
// the time is up, the engine and everything it started are ended (asked
// first, then killed).
EngineRun RunEngine(const EngineCommand& command,
                    const std::function<bool()>& keep_going = nullptr);

}  // namespace zendri

#endif  // ZENDRI_TRIAL_ENGINE_PROCESS_H_
