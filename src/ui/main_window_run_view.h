// What a patch or un-patch run tells the main window while it works: the
// status line and bar, the list's selection, the mismatch list and the
// cautions for select.def. Only main_window.cc makes one, for the length of
// a run.
#ifndef ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
#define ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "ui/main_window.h"

namespace zendri {

// Every call comes on the run's own thread. Each is handed on to the
// window's thread in the order it came (queued calls), so the window stays
// live and shows the run as it goes; StopRequested reads the flag the Stop
// button sets.
class MainWindow::RunView : public RunObserver {
 public:
  RunView(MainWindow& window, const std::atomic<bool>& stop)
      : window_(window), stop_(stop) {}

  void OnProgress(int32_t done, int32_t total,
                  std::string_view shown_name) override;
  void OnStatusText(std::string_view text) override;
  void OnCharacterDone(size_t index, const CharacterOutcome& outcome) override;
  void OnStateMismatch(std::string_view line) override;
  void OnTagDefFiles(std::string_view text) override;
  bool StopRequested() override;

 private:
  MainWindow& window_;
  const std::atomic<bool>& stop_;
  // What the character in hand added: its Tag Def Files line, a mismatch.
  std::string tag_def_line_;
  bool mismatched_ = false;
};

}  // namespace zendri

#endif  // ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
