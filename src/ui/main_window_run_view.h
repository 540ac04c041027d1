// What a patch or un-patch run tells the main window while it works: the
// status line and bar, the list's selection, the mismatch list and the
// cautions for select.def. Only main_window.cc makes one, for the length of
// a run.
#ifndef ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
#define ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/outcome.h"
#include "engine/run_observer.h"
#include "ui/main_window.h"
#include "ui/tag_def_window.h"

namespace zendri {

// What a run has told since the window last looked.
struct MainWindow::RunNews {
  std::optional<QString> status;
  struct Finished {
    size_t index;
    CharacterOutcome outcome;
    std::optional<TagDefWindow::Caution> caution;
    bool mismatched = false;
    bool missing_moves = false;
  };
  std::vector<Finished> finished;
  QStringList mismatches;
  struct Progress {
    int32_t done;
    int32_t total;
    std::string shown_name;
  };
  std::optional<Progress> progress;
};

// Every call comes on the run's own thread. What it says is gathered and
// handed to the window's thread in the order it came: one queued call
// takes everything that has gathered since the last one, so a fast run
// never floods the window with repaints, and the window stays live and
// shows the run as it goes. StopRequested reads the flag the Stop button
// sets.
class MainWindow::RunView : public RunObserver {
 public:
  class Mailbox {
   public:
    // Adds to what has gathered; true when the window must be told.
    template <typename Add>
    bool Put(Add add) {
      const std::lock_guard<std::mutex> lock(mutex_);
      add(news_);
      const bool first = !posted_;
      posted_ = true;
      return first;
    }
    RunNews Take() {
      const std::lock_guard<std::mutex> lock(mutex_);
      posted_ = false;
      return std::exchange(news_, RunNews());
    }

   private:
    std::mutex mutex_;
    RunNews news_;
    bool posted_ = false;
  };

  RunView(MainWindow& window, const std::atomic<bool>& stop)
      : window_(window), stop_(stop) {}

  void OnProgress(int32_t done, int32_t total,
                  std::string_view shown_name) override;
  void OnStatusText(std::string_view text) override;
  void OnCharacterDone(size_t index, const CharacterOutcome& outcome) override;
  void OnStateMismatch(std::string_view line) override;
  void OnTagDefFiles(std::string_view text) override;
  void OnMissingMoves(std::string_view report) override;
  bool StopRequested() override;

 private:
  template <typename Add>
  void Tell(Add add);

  MainWindow& window_;
  const std::atomic<bool>& stop_;
  // Shared with the calls queued for the window, which may come after this
  // view is gone.
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  // What the character in hand added: its Tag Def Files line, a mismatch.
  std::string tag_def_line_;
  bool mismatched_ = false;
  bool missing_moves_ = false;
};

}  // namespace zendri

#endif  // ZENDRI_UI_MAIN_WINDOW_RUN_VIEW_H_
