#include "cli/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include "foundation/windows_api.h"
#endif

namespace zendri {

namespace {

// Set from the signal handler, so lock-free.
std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The second one ends the process as it would have.
      if (stop_requested.exchange(true)) return FALSE;
      return TRUE;
    default:
      // Closing the console ends the process whatever a handler answers.
      return FALSE;
  }
}
#else
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];

void OnStopSignal(int /*signal*/) { stop_requested.store(true); }
#endif

}  // namespace

StopOnSignals::StopOnSignals() {
  stop_requested.store(false);
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way go on; the handler is used once, so a second signal
  // ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &previous[i]);
#endif
}

StopOnSignals::~StopOnSignals() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
#endif
}

bool StopOnSignals::Requested() { return stop_requested.load(); }

}  // namespace zendri
