// Runs zendri-cli's frame in-process with string streams, for the command
// tests.
#ifndef ZENDRI_TESTS_CLI_CLI_RUNNER_H_
#define ZENDRI_TESTS_CLI_CLI_RUNNER_H_

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "foundation/file_system.h"

namespace zendri::testing {

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `zendri-cli args...` with `input` as standard input.
inline CliRun RunCliForTest(const std::vector<std::string>& args,
                            FileSystem& fs = FileSystem::Default(),
                            const std::string& input = "") {
  std::vector<const char*> argv = {"zendri-cli"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  std::istringstream in(input);
  CliRun run;
  run.exit_code =
      RunCli(static_cast<int>(argv.size()), argv.data(), out, err, in, fs);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_CLI_CLI_RUNNER_H_
