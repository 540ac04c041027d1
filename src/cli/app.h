// The zendri-cli frame: builds the command line from the command list,
// handles --home, --help and --version, reports usage errors, and runs the
// chosen command. main() only hands it the process's streams.
#ifndef ZENDRI_CLI_APP_H_
#define ZENDRI_CLI_APP_H_

#include <iosfwd>

#include "foundation/file_system.h"

namespace zendri {

struct Terminals {
  bool stdin_is_terminal = false;
  bool stderr_is_terminal = false;
};

// Parses `argv` and runs the command it names, printing to `out` and `err`
// and reading `in`. Returns the exit status: the command's own, 0 for
// --help and --version, 2 (with the reason on `err`) for a usage error such
// as an unknown command or option or a missing argument. Touches the disk
// only through `fs` and only as the command does.
int RunCli(int argc, const char* const* argv, std::ostream& out,
           std::ostream& err, std::istream& in, FileSystem& fs,
           Terminals terminals = {});

}  // namespace zendri

#endif  // ZENDRI_CLI_APP_H_
