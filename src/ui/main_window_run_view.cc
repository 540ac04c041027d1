#include "ui/main_window_run_view.h"

#include <QCoreApplication>
#include <QListWidget>

#include "ui/shown_text.h"
#include "ui/text_window.h"

namespace zendri {

void MainWindow::RunView::OnProgress(int32_t done, int32_t total,
                                     std::string_view shown_name) {
  window_.Progress(done, total, shown_name);
}

void MainWindow::RunView::OnStatusText(std::string_view text) {
  window_.SetStatus(Shown(text));
}

void MainWindow::RunView::OnCharacterDone(size_t index,
                                          const CharacterOutcome& /*outcome*/) {
  QListWidget& list = *window_.character_list_;
  if (index < static_cast<size_t>(list.count())) {
    window_.entries_[index].selected = false;
    list.item(static_cast<int>(index))->setSelected(false);
  }
  window_.UpdateCountLabel();
  emit window_.characterDone(static_cast<int>(index));
}

void MainWindow::RunView::OnStateMismatch(std::string_view line) {
  window_.mismatch_list_->addItem(Shown(line));
  window_.SetHeightTwips(kMismatchHeightTwips);
}

void MainWindow::RunView::OnMissingMoves(std::string_view report) {
  window_.text_window_->ShowText(Shown(report));
}

void MainWindow::RunView::Yield() { QCoreApplication::processEvents(); }

bool MainWindow::RunView::StopRequested() { return window_.stop_requested_; }

}  // namespace zendri
