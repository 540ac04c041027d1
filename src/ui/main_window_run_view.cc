#include "ui/main_window_run_view.h"

#include <QMetaObject>
#include <optional>
#include <utility>

#include "ui/shown_text.h"

namespace zendri {
namespace {

// Runs `call` on `window`'s thread after the calls posted before it.
template <typename Call>
void Post(MainWindow& window, Call call) {
  QMetaObject::invokeMethod(&window, std::move(call), Qt::QueuedConnection);
}

}  // namespace

void MainWindow::RunView::OnProgress(int32_t done, int32_t total,
                                     std::string_view shown_name) {
  Post(window_,
       [&window = window_, done, total, name = std::string(shown_name)] {
         window.Progress(done, total, name);
       });
}

void MainWindow::RunView::OnStatusText(std::string_view text) {
  Post(window_,
       [&window = window_, text = Shown(text)] { window.SetStatus(text); });
}

void MainWindow::RunView::OnCharacterDone(size_t index,
                                          const CharacterOutcome& outcome) {
  // A character the run warns about, or whose state numbers did not match
  // up, goes into select.def only when the user says so.
  std::optional<TagDefWindow::Caution> caution;
  if (outcome.done() && !tag_def_line_.empty()) {
    if (mismatched_) {
      caution = TagDefWindow::Caution{
          tag_def_line_, QStringLiteral("its state numbers did not match up "
                                        "(see the list in the main window)")};
    } else if (!outcome.reason.empty()) {
      caution = TagDefWindow::Caution{tag_def_line_, Shown(outcome.reason)};
    }
  }
  tag_def_line_.clear();
  mismatched_ = false;
  Post(window_, [&window = window_, index, outcome,
                 caution = std::move(caution)]() mutable {
    window.CharacterFinished(index, outcome, std::move(caution));
  });
}

void MainWindow::RunView::OnStateMismatch(std::string_view line) {
  mismatched_ = true;
  Post(window_,
       [&window = window_, line = Shown(line)] { window.AddMismatch(line); });
}

void MainWindow::RunView::OnTagDefFiles(std::string_view text) {
  // The line just added is the last one; the whole text comes with the
  // result at the end.
  const size_t line_end = text.find_last_of("\r\n");
  tag_def_line_ = std::string(
      line_end == std::string_view::npos ? text : text.substr(line_end + 1));
}

bool MainWindow::RunView::StopRequested() { return stop_.load(); }

}  // namespace zendri
