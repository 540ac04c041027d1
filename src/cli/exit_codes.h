// The exit statuses of zendri-cli, named once so every command means the
// same by them.
#ifndef ZENDRI_CLI_EXIT_CODES_H_
#define ZENDRI_CLI_EXIT_CODES_H_

#include "foundation/status.h"

namespace zendri {

// Everything asked for was done.
inline constexpr int kExitOk = 0;
// The command ran, but its answer is "no" or some character was not done:
// nothing found, a character skipped or failed, "Unsupported", lint
// problems.
inline constexpr int kExitProblem = 1;
// Refused before anything was touched: a usage error, a missing or
// unreadable input file, an unknown patch title, a malformed patch.
inline constexpr int kExitRefused = 2;
// A run over a character directory was stopped by Ctrl+C, SIGTERM or
// SIGHUP: the characters before were done (see the printed report), the
// rest not touched.
inline constexpr int kExitStopped = 3;

// The exit status of a run that refused before touching anything: with no
// character selected the answer is "no" (kExitProblem); every other refusal
// (no patch chosen, an unknown title, a patch that cannot be used) is
// kExitRefused.
inline int RefusedRunExit(const Status& refusal) {
  return refusal.IsNothingSelected() ? kExitProblem : kExitRefused;
}

}  // namespace zendri

#endif  // ZENDRI_CLI_EXIT_CODES_H_
