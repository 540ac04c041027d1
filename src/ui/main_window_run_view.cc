/*
 * Carries the callbacks of a patch or un-patch run into the main window. For the character in
 * hand, the Tag Def Files and mismatch callbacks leave notes in tag_def_line_ and mismatched_.
 * OnCharacterDone turns these into an entry of run_cautions_ and clears them, so both must come
 * before it. Yield handles waiting clicks, and StopRequested then reads the flag that they may
 * have set.
 */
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
                                          const CharacterOutcome& outcome) {
  // A character the run warns about, or whose state numbers did not match
  // up, goes into select.def only when the user says so.
  if (outcome.done() && !tag_def_line_.empty()) {
    if (mismatched_) {
      window_.run_cautions_.push_back(
          {tag_def_line_, QStringLiteral("its state numbers did not match up "
                                         "(see the list in the main window)")});
    } else if (!outcome.reason.empty()) {
      window_.run_cautions_.push_back({tag_def_line_, Shown(outcome.reason)});
    }
  }
  // Cleared even when no caution was added, or the next character would inherit these notes.
  tag_def_line_.clear();
  mismatched_ = false;

  QListWidget& list = *window_.character_list_;
  if (index < static_cast<size_t>(list.count())) {
    // Cleared before the row, because setSelected emits itemSelectionChanged at once and
    // OnListSelectionChanged then runs inside this call.
    window_.entries_[index].selected = false;
    list.item(static_cast<int>(index))->setSelected(false);
  }
  window_.UpdateCountLabel();
  emit window_.characterDone(static_cast<int>(index));
}

void MainWindow::RunView::OnStateMismatch(std::string_view line) {
  window_.mismatch_list_->addItem(Shown(line));
  window_.ShowMismatchArea(true);
  mismatched_ = true;
}

void MainWindow::RunView::OnTagDefFiles(std::string_view text) {
  // The line just added is the last one.
  const size_t line_end = text.find_last_of("\r\n");
  // "a\r\nb" has its last break at 2, so "b" is kept; a text that ends in a break leaves "", which
  // adds no caution.
  tag_def_line_ = std::string(
      line_end == std::string_view::npos ? text : text.substr(line_end + 1));
}

void MainWindow::RunView::OnMissingMoves(std::string_view report) {
  window_.text_window_->ShowText(Shown(report),
                                 QString::fromLatin1(kRunReportTitle));
}

void MainWindow::RunView::Yield() { QCoreApplication::processEvents(); }

bool MainWindow::RunView::StopRequested() { return window_.stop_requested_; }

}  // namespace zendri
