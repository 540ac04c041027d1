#include "ui/main_window_run_view.h"

#include <QMetaObject>
#include <utility>

#include "ui/shown_text.h"

namespace zendri {

template <typename Add>
void MainWindow::RunView::Tell(Add add) {
  if (!mailbox_->Put(std::move(add))) return;  // a call is on its way
  QMetaObject::invokeMethod(
      &window_,
      [&window = window_, mailbox = mailbox_] {
        window.ShowRunNews(mailbox->Take());
      },
      Qt::QueuedConnection);
}

void MainWindow::RunView::OnProgress(int32_t done, int32_t total,
                                     std::string_view shown_name) {
  Tell([&](RunNews& news) {
    news.progress = RunNews::Progress{done, total, std::string(shown_name)};
  });
}

void MainWindow::RunView::OnStatusText(std::string_view text) {
  Tell([&](RunNews& news) { news.status = Shown(text); });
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
  const bool mismatched = std::exchange(mismatched_, false);
  const bool missing_moves = std::exchange(missing_moves_, false);
  tag_def_line_.clear();
  Tell([&](RunNews& news) {
    news.finished.push_back(
        {index, outcome, std::move(caution), mismatched, missing_moves});
  });
}

void MainWindow::RunView::OnStateMismatch(std::string_view line) {
  mismatched_ = true;
  Tell([&](RunNews& news) { news.mismatches << Shown(line); });
}

void MainWindow::RunView::OnTagDefFiles(std::string_view text) {
  // The line just added is the last one; the whole text comes with the
  // result at the end.
  const size_t line_end = text.find_last_of("\r\n");
  // "a\r\nb" has its last break at 2, so "b" is kept; a text that ends in a break leaves "", which
  // adds no caution.
  tag_def_line_ = std::string(
      line_end == std::string_view::npos ? text : text.substr(line_end + 1));
}

void MainWindow::RunView::OnMissingMoves(std::string_view /*report*/) {
  // The report itself comes with the result at the end.
  missing_moves_ = true;
}

bool MainWindow::RunView::StopRequested() { return stop_.load(); }

}  // namespace zendri
