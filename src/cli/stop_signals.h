// Ctrl+C, SIGTERM and SIGHUP during a run over a character directory: the
// run stops as the window's Stop stops it (the character in hand is
// finished, the report and summary are printed), instead of the process
// ending with nothing said. A second one ends the process as usual.
#ifndef ZENDRI_CLI_STOP_SIGNALS_H_
#define ZENDRI_CLI_STOP_SIGNALS_H_

namespace zendri {

// While one lives, the signals above (on Windows: Ctrl+C and Ctrl+Break)
// set the stop request instead of ending the process.
// The earlier handling comes back when it is destroyed. One at a time.
class StopOnSignals {
 public:
  StopOnSignals();
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // True once a signal came since this was made.
  static bool Requested();
};

}  // namespace zendri

#endif  // ZENDRI_CLI_STOP_SIGNALS_H_
