// What a patch or un-patch run shows in the main window while it works:
// the status line and bar, the list's selection, the mismatch list and the
// missing-move report. Only main_window.cc makes one, for the length of a
// run.
#ifndef ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
#define ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "ui/main_window.h"

namespace zendri {

// Every call comes on the window's thread, from inside the click that
// started the run; Yield lets the window repaint and take clicks (Stop among
// them) between characters.
class MainWindow::RunView : public RunObserver {
 public:
  explicit RunView(MainWindow& window) : window_(window) {}

  void OnProgress(int32_t done, int32_t total,
                  std::string_view shown_name) override;
  void OnStatusText(std::string_view text) override;
  void OnCharacterDone(size_t index, const CharacterOutcome& outcome) override;
  void OnStateMismatch(std::string_view line) override;
  void OnMissingMoves(std::string_view report) override;
  void OnTagDefFiles(std::string_view text) override;
  void Yield() override;
  bool StopRequested() override;

 private:
  MainWindow& window_;
  // What the character in hand added: its Tag Def Files line, a mismatch.
  std::string tag_def_line_;
  bool mismatched_ = false;
};

}  // namespace zendri

#endif  // ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
