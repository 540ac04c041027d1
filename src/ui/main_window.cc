#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "characters/compatibility.h"
#include "characters/tag_names.h"
#include "controls/progressbar/progress_bar.h"
#include "controls/progressbar/twips.h"
#include "engine/character_files.h"
#include "engine/patch_character.h"
#include "engine/tag_definition.h"
#include "foundation/display_text.h"
#include "foundation/ini.h"
#include "foundation/password.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "patches/patch_catalogue.h"
#include "scrambler/scrambled_texts.h"
#include "ui/first_run_window.h"
#include "ui/main_window_run_view.h"
#include "ui/shown_text.h"
#include "ui/tag_def_window.h"
#include "ui/text_window.h"
#include "unpatch/unpatch_batch.h"
#include "unpatch/unpatch_character.h"

namespace zendri {
namespace {

// Where the secret-area prompt appears on the screen.
constexpr int kSecretPromptTwips = 5000;
// The dark blue of the bar's lines: red 0, green 0, blue 192.
constexpr uint32_t kBarLineColor = 0xC00000;

// A menu caption that shows `text` as it is: a single `&` would otherwise
// mark a shortcut letter.
QString MenuCaption(QString text) {
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString ReportLine(std::string_view kind, const std::string& def_path,
                   const std::string& text) {
  return QString::fromStdString(
      OutcomeReportLine(kind, DisplayText(def_path), DisplayText(text)));
}

}  // namespace

// A character that was done without a remark adds no line, so an empty list means there is nothing
// to report. Warnings count as lines too: the list can be non-empty although every character was
// done, which is why ShowRunResults counts the failures separately.
QStringList RunReportLines(const BatchResult& result) {
  QStringList lines;
  for (const CharacterOutcome& outcome : result.outcomes) {
    if (!outcome.done()) {
      lines << ReportLine(OutcomeName(outcome.kind), outcome.def_path,
                          outcome.reason);
    } else if (!outcome.reason.empty()) {
      lines << ReportLine("warning", outcome.def_path, outcome.reason);
    }
  }
  if (!result.patch_setting.ok()) {
    lines << QStringLiteral("warning: the chosen patch was not remembered: ") +
                 Shown(result.patch_setting.message());
  }
  return lines;
}

QString RunStatusText(const BatchResult& result, bool unpatch) {
  const QLocale english(QLocale::English);
  const auto number = [&](qsizetype n) {
    return english.toString(static_cast<qlonglong>(n));
  };
  qsizetype skipped = 0;
  qsizetype failed = 0;
  for (const CharacterOutcome& outcome : result.outcomes) {
    if (outcome.kind == OutcomeKind::kSkipped) ++skipped;
    if (outcome.kind == OutcomeKind::kFailed) ++failed;
  }
  QStringList not_done;
  if (skipped > 0)
    not_done << QStringLiteral("%1 skipped").arg(number(skipped));
  if (failed > 0) not_done << QStringLiteral("%1 failed").arg(number(failed));
  const QString done_word =
      unpatch ? QStringLiteral("un-patched") : QStringLiteral("patched");
  if (result.stopped) {
    const qsizetype not_reached =
        result.total - static_cast<qsizetype>(result.outcomes.size());
    not_done << QStringLiteral("%1 not reached").arg(number(not_reached));
    return QStringLiteral("Stopped: %1 of %2 %3, ")
               .arg(number(result.done), number(result.total), done_word) +
           not_done.join(QStringLiteral(", "));
  }
  QString text = Shown(result.summary);
  if (result.done == 0 && result.total > 0) {
    text = QStringLiteral("Nothing was %1: ").arg(done_word) +
           not_done.join(QStringLiteral(", ")) + QLatin1Char('\n') + text;
  }
  return text;
}

MainWindow::MainWindow(FileSystem& fs, Dialogs& dialogs,
                       std::string program_folder, std::string executable_path,
                       QWidget* parent)
    : QMainWindow(parent),
      fs_(fs),
      dialogs_(dialogs),
      program_folder_(std::move(program_folder)),
      config_path_(ConfigPath(program_folder_)) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QString::fromLatin1(kProgramName));
  BuildMenus();
  BuildWidgets();
  text_window_ = new TextWindow(this);
  text_window_->setObjectName(QStringLiteral("reportWindow"));
  readme_window_ = new TextWindow(this);
  readme_window_->setObjectName(QStringLiteral("readMeWindow"));
  tag_def_window_ = new TagDefWindow(fs_, dialogs_, this);
  first_run_window_ = new FirstRunWindow(this);

  // Start-up: every step runs even when one before it failed.
  setWindowTitle(QString::fromStdString(MainWindowCaption()));
  first_run_pending_ = !FileExists(fs_, config_path_);
  progress_bar_->SetLineColor(kBarLineColor);
  CheckPatches();
  SetNameDisplayOption(StoredNameDisplayOption(fs_, config_path_));
  RestoreGeometry();
  SmartStatus();
  // The location file is a courtesy for other tools; the program runs the
  // same without it.
  if (!executable_path.empty()) {
    (void)WriteLocationFile(fs_, executable_path);
  }
}

MainWindow::~MainWindow() {
  // A run still at work ends after the character in hand; what it would
  // still tell the window is dropped with the window.
  StopRunAndWait();
  // The list's model reads entries_, which goes before the child widgets
  // do: the list lets go of it first, so closing the widgets never asks a
  // model about entries that are gone.
  if (character_table_ != nullptr) character_table_->setModel(nullptr);
  delete proxy_;
  proxy_ = nullptr;
  delete model_;
  model_ = nullptr;
}

// --- Public operations -----------------------------------------------------

void MainWindow::CheckPatches() {
  // Combo item i stands for titles_[i]. ChosenTitle goes back from the index to the title, not
  // from the displayed text, so the two must be refilled together and in the same order.
  titles_ = ListPatchTitles(fs_, program_folder_);
  patch_combo_->clear();
  for (const std::string& title : titles_) patch_combo_->addItem(Shown(title));
  // The last run's patch when it is still offered, else the first title.
  const std::string chosen =
      PreselectedTitle(titles_, LastUsedPatchTitle(fs_, config_path_));
  // With no titles the index stays -1, which leaves the combo box without a current item;
  // ChosenTitle then returns an empty string and OnPatchClicked refuses to start.
  int index = titles_.empty() ? -1 : 0;
  for (size_t i = 0; i < titles_.size(); ++i) {
    if (titles_[i] == chosen) {
      index = static_cast<int>(i);
      break;
    }
  }
  patch_combo_->setCurrentIndex(index);
  patch_label_->setText(QStringLiteral("Available Patches (%1):")
                            .arg(static_cast<qsizetype>(titles_.size())));
}

void MainWindow::SmartStatus() {
  // The tests run from the weakest to the strongest, and a later one replaces the text of an
  // earlier one. With 12 entries, 3 of them selected, the text is kChooseRunStatus; if there are
  // no patches either, kNoPatchesStatus wins.
  const char* text = kNoCharactersLoadedStatus;
  if (!entries_.empty()) text = kSelectCharactersStatus;
  if (SelectedCount() > 0) text = kChooseRunStatus;
  if (titles_.empty()) text = kNoPatchesStatus;
  SetStatus(QString::fromLatin1(text));
}

void MainWindow::Progress(int32_t done, int32_t total,
                          std::string_view shown_name) {
  const QString doing = run_ == Run::kUnpatch ? QStringLiteral("Un-Patching")
                                              : QStringLiteral("Patching");
  SetStatus(QStringLiteral("Status: ") + doing + QStringLiteral(" (") +
            Shown(shown_name) + QStringLiteral(")"));
  progress_bar_->SetValue(ProgressPercent(done, total));
}

// --- Runs ------------------------------------------------------------------

void MainWindow::OnPatchClicked() {
  if (run_ == Run::kPatch) {
    RequestStop();
    return;
  }
  if (run_ != Run::kNone) return;  // runs never nest
  if (SelectedCount() == 0) {
    RefuseBeforeRun(kNoCharactersToPatch);
    return;
  }
  const std::string title = ChosenTitle();
  if (title.empty()) {
    RefuseBeforeRun(kNoPatchSelected);
    return;
  }
  StartRun(Run::kPatch, [this, title](std::vector<CharacterEntry>& entries,
                                      RunObserver& view) {
    return RunPatchBatch(fs_, program_folder_, title, entries, view);
  });
}

void MainWindow::OnUnpatchClicked() {
  if (run_ == Run::kUnpatch) {
    RequestStop();
    return;
  }
  if (run_ != Run::kNone) return;
  const int32_t selected = SelectedCount();
  if (selected == 0) {
    RefuseBeforeRun(kNoCharactersToUnpatch);
    return;
  }
  int32_t patched = 0;
  for (size_t i = 0; i < entries_.size() && i < tagged_.size(); ++i) {
    if (entries_[i].selected && tagged_[i]) ++patched;
  }
  const QLocale english(QLocale::English);
  if (!dialogs_.Question(
          kConfirmTitle,
          QStringLiteral("Un-patch %1 selected, %2 of them patched?\n\n"
                         "Their tag variants are deleted; the characters "
                         "themselves are left as they are.")
              .arg(english.toString(selected), english.toString(patched)))) {
    return;
  }
  StartRun(Run::kUnpatch,
           [this](std::vector<CharacterEntry>& entries, RunObserver& view) {
             return RunUnpatchBatch(fs_, entries, view);
           });
}

void MainWindow::RefuseBeforeRun(const char* reason) {
  dialogs_.Error(kErrorTitle, reason);
  SetStatus(QString::fromLatin1(reason));
}

void MainWindow::StartRun(Run run, RunWork work) {
  BeginRun(run);
  run_entries_ = entries_;
  stop_flag_.store(false);
  worker_ = std::thread([this, work = std::move(work)] {
    auto result = std::make_shared<Result<BatchResult>>(Status::Ok());
    {
      RunView view(*this, stop_flag_);
      *result = work(run_entries_, view);
    }
    QMetaObject::invokeMethod(
        this, [this, result] { FinishRun(std::move(*result)); },
        Qt::QueuedConnection);
  });
}

void MainWindow::FinishRun(Result<BatchResult> result) {
  if (worker_.joinable()) worker_.join();
  const Run run = run_;
  // The walk deselected what it did; the window's list follows.
  for (size_t i = 0; i < entries_.size() && i < run_entries_.size(); ++i) {
    entries_[i].selected = run_entries_[i].selected;
  }
  run_entries_.clear();
  EndRun();
  // "Problems only" shows this run's problems.
  if (proxy_->problems_only()) proxy_->SetProblemsOnly(true);
  SyncListSelection();
  if (!result.ok()) {
    ShowRunRefusal(result.status());
  } else if (run == Run::kPatch) {
    if (result->done > 0) {
      tag_def_window_->SetTagDefFiles(result->tag_def_files, directory_,
                                      std::move(run_cautions_));
      tag_def_window_->ShowWindow();
    }
    ShowRunResults(*result, Run::kPatch);
    // The results may have made the window larger, over the one just shown.
    if (result->done > 0) tag_def_window_->PlaceBesideOwner();
  } else {
    ShowRunResults(*result, Run::kUnpatch);
    // The game's select.def may still list the characters just un-patched.
    std::vector<std::string> unpatched;
    for (const CharacterOutcome& outcome : result->outcomes) {
      if (!outcome.done()) continue;
      const TagFiles names =
          TagFileNames(FolderOfPath(outcome.def_path), outcome.def_path);
      unpatched.push_back(
          TagDefEntry(names.folder_name, names.definition_base_name));
    }
    tag_def_window_->OfferRemoval(unpatched, directory_);
  }
  emit runFinished();
  if (close_when_run_ends_) close();
}

void MainWindow::ShowRunNews(RunNews news) {
  if (news.status) SetStatus(*news.status);
  if (!news.mismatches.isEmpty()) {
    mismatch_list_->addItems(news.mismatches);
    ShowMismatchArea(true);
  }
  if (news.progress) {
    Progress(news.progress->done, news.progress->total,
             news.progress->shown_name);
  }
  for (RunNews::Finished& finished : news.finished) {
    if (finished.caution) run_cautions_.push_back(std::move(*finished.caution));
    const size_t index = finished.index;
    if (index < entries_.size()) {
      entries_[index].selected = false;
      RowResult& result = results_[entries_[index].def_path];
      result = OutcomeOfRow(finished.outcome, finished.mismatched,
                            finished.missing_moves);
      if (static_cast<int>(index) < model_->size()) {
        CharacterRow& row = model_->mutable_row(static_cast<int>(index));
        row.outcome = result.text;
        row.problem = result.problem;
        model_->RowsChanged(static_cast<int>(index), static_cast<int>(index));
      }
    }
    emit characterDone(static_cast<int>(index));
  }
  if (!news.finished.empty()) UpdateCountLabel();
}

void MainWindow::SyncListSelection() {
  model_->RowsChanged(0, model_->size() - 1);
  UpdateCountLabel();
}

MainWindow::RowResult MainWindow::OutcomeOfRow(const CharacterOutcome& outcome,
                                               bool mismatched,
                                               bool missing_moves) {
  RowResult result;
  result.text = Shown(OutcomeName(outcome.kind));
  if (outcome.kind == OutcomeKind::kUnpatched) {
    result.text = QStringLiteral("un-patched");
  }
  result.problem =
      !outcome.done() || !outcome.reason.empty() || mismatched || missing_moves;
  if (mismatched) result.text += QStringLiteral(", state numbers moved");
  if (missing_moves) result.text += QStringLiteral(", a move missing");
  if (!outcome.reason.empty()) {
    result.text += QStringLiteral(": ") + Shown(outcome.reason);
  }
  return result;
}

void MainWindow::StopRunAndWait() {
  if (!worker_.joinable()) return;
  stop_flag_.store(true);
  worker_.join();
}

void MainWindow::BeginRun(Run run) {
  run_ = run;
  stop_requested_ = false;
  // The reports of the last run go, and its Tag Def Files with them (they
  // may name definitions this run removes); this run's start empty.
  run_cautions_.clear();
  ClearResultsArea();
  text_window_->close();
  tag_def_window_->close();
  progress_bar_->SetValue(0);
  QPushButton* own = run == Run::kPatch ? patch_button_ : unpatch_button_;
  QPushButton* other = run == Run::kPatch ? unpatch_button_ : patch_button_;
  own->setText(QString::fromLatin1(kStopButtonText));
  // Nothing that changes the list, the selection or the chosen patch acts
  // while a run walks them, and no second run can start inside this one.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           other, patch_combo_, directory_button_, select_all_button_,
           deselect_all_button_}) {
    widget->setEnabled(false);
  }
  // The list stays to look at, sort and filter; its ticks are the run's.
  model_->set_ticks_enabled(false);
}

void MainWindow::EndRun() {
  QPushButton* stopped = nullptr;
  if (stop_requested_) {
    stopped = run_ == Run::kPatch ? patch_button_ : unpatch_button_;
  }
  run_ = Run::kNone;
  stop_requested_ = false;
  patch_button_->setText(QString::fromLatin1(kPatchButtonText));
  unpatch_button_->setText(QString::fromLatin1(kUnpatchButtonText));
  for (QWidget* widget : std::initializer_list<QWidget*>{
           patch_button_, unpatch_button_, patch_combo_, directory_button_,
           select_all_button_, deselect_all_button_}) {
    widget->setEnabled(true);
  }
  model_->set_ticks_enabled(true);
  // A second click on Stop (a double click) must not start the next run.
  if (stopped != nullptr) {
    stopped->setEnabled(false);
    QTimer::singleShot(QApplication::doubleClickInterval(), stopped,
                       [this, stopped] {
                         if (run_ == Run::kNone) stopped->setEnabled(true);
                       });
  }
  UpdateRowTexts();
}

void MainWindow::RequestStop() {
  if (run_ == Run::kNone || stop_requested_) return;
  stop_requested_ = true;
  stop_flag_.store(true);
  // The button says so at once and takes no click until the character in
  // hand is finished and the run has ended.
  QPushButton* own = run_ == Run::kPatch ? patch_button_ : unpatch_button_;
  own->setText(QString::fromLatin1(kStoppingButtonText));
  own->setEnabled(false);
}

void MainWindow::ShowRunResults(const BatchResult& result, Run run) {
  const QStringList lines = RunReportLines(result);
  QString status = RunStatusText(result, run == Run::kUnpatch);
  int not_done = 0;
  int not_patched = 0;
  for (const CharacterOutcome& outcome : result.outcomes) {
    if (!outcome.done()) ++not_done;
    if (outcome.kind == OutcomeKind::kSkipped &&
        outcome.reason == kNotPatchedReason) {
      ++not_patched;
    }
  }
  const bool missing_moves =
      run == Run::kPatch && !result.missing_moves.empty();
  const QString tag_states = Shown(result.tag_states_line);
  if (!tag_states.isEmpty()) status += QStringLiteral("\n") + tag_states;
  if (not_done > not_patched || missing_moves || lines.size() > not_patched ||
      !tag_states.isEmpty()) {
    const QString what = run == Run::kPatch ? QStringLiteral("not patched")
                                            : QStringLiteral("not un-patched");
    status += QStringLiteral("\n");
    if (not_done > 0) {
      status += QStringLiteral("%1 %2, ").arg(not_done).arg(what);
    }
    status += QStringLiteral(
        "see Problems only, or Options > Last Run Report for details");
  }
  SetStatus(status);
  progress_bar_->SetValue(
      result.stopped
          ? ProgressPercent(static_cast<int32_t>(result.outcomes.size()),
                            result.total)
          : 100);

  // The area below the list shows the missing moves of a patch run.
  if (missing_moves) {
    for (std::string_view line : SplitLines(result.missing_moves)) {
      if (!line.empty()) missing_moves_list_->addItem(Shown(line));
    }
  }
  ShowMismatchArea(mismatch_list_->count() > 0 ||
                   missing_moves_list_->count() > 0);

  // The report, for Options > Last Run Report: the run's tag-states line,
  // every character that was not done, with its reason, and every warning,
  // the characters an un-patch found not patched as one count, then the
  // missing moves.
  QStringList characters;
  for (const QString& line : lines) {
    if (not_patched > 0 &&
        line.endsWith(QString::fromLatin1(kNotPatchedReason.data(),
                                          kNotPatchedReason.size()))) {
      continue;
    }
    characters << line;
  }
  if (not_patched > 0) {
    characters << QStringLiteral(
                      "%1 were not patched, so there was nothing to "
                      "un-patch")
                      .arg(QLocale(QLocale::English).toString(not_patched));
  }
  QStringList report;
  if (!tag_states.isEmpty()) report << tag_states;
  if (!characters.isEmpty()) report << characters.join(QLatin1Char('\n'));
  if (missing_moves) report << Shown(result.missing_moves);
  if (!report.isEmpty()) {
    last_report_ = WithNewlines(report.join(QStringLiteral("\n\n")));
  }
}

void MainWindow::ShowLastReport() {
  if (last_report_.isEmpty()) {
    dialogs_.Information(QString::fromLatin1(kRunReportTitle),
                         QStringLiteral("No run has made a report yet."));
    return;
  }
  text_window_->ShowText(last_report_, QString::fromLatin1(kRunReportTitle));
}

void MainWindow::SaveLastReport() {
  if (last_report_.isEmpty()) {
    // With nothing to save, this shows the "No run has made a report yet." box in place of the
    // file picker.
    ShowLastReport();
    return;
  }
  const std::optional<QString> path =
      dialogs_.PickSaveFile(QStringLiteral("Save the run report"),
                            QStringLiteral("zendri-report.txt"));
  if (!path || path->isEmpty()) return;
  QString text = last_report_;
  // Works on a copy, so last_report_ keeps its plain line feeds for the text window. A report
  // "a\nb" is written as "a\r\nb\r\n", the last line end being added in the write below.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const Status written =
      fs_.WriteFileAtomic(path->toStdString(), text.toStdString() + "\r\n");
  if (!written.ok()) {
    dialogs_.Error(kErrorTitle, QStringLiteral("The report was not saved.\n") +
                                    Shown(written.message()));
  }
}

void MainWindow::ShowMismatchArea(bool shown) {
  results_tabs_->setTabText(
      0,
      QStringLiteral("State numbers moved (%1)").arg(mismatch_list_->count()));
  results_tabs_->setTabText(
      1,
      QStringLiteral("Missing moves (%1)").arg(missing_moves_list_->count()));
  results_tabs_->setTabText(
      2, QStringLiteral("Cannot be read (%1)").arg(unreadable_list_->count()));
  // An area that has a tab with lines stays.
  shown = shown || unreadable_list_->count() > 0;
  if (shown) {
    // The first tab with lines comes to the front.
    const QListWidget* tabs[] = {mismatch_list_, missing_moves_list_,
                                 unreadable_list_};
    for (int tab = 0; tab < static_cast<int>(std::size(tabs)); ++tab) {
      if (tabs[tab]->count() == 0) continue;
      results_tabs_->setCurrentIndex(tab);
      break;
    }
  }
  if (mismatch_panel_->isVisibleTo(this) == shown) return;
  const int before = height();
  const int wanted =
      TwipsToPixelsY(*this, kMismatchHeightTwips - kNormalHeightTwips);
  mismatch_panel_->setVisible(shown);
  // The window's smallest size follows at once, not at the next repaint
  // (the divider works its sizes out on a posted event).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  centralWidget()->layout()->activate();
  layout()->activate();
  // The window grows to show the area, never past the bottom of its
  // screen, and gives that back when it goes; a maximised or full-screen
  // window keeps its size and the list gives the room.
  if (shown) {
    int growth = 0;
    if (!isMaximized() && !isFullScreen()) {
      growth = wanted;
      if (const QScreen* place = screen()) {
        const int room =
            place->availableGeometry().bottom() - frameGeometry().bottom();
        growth = std::clamp(room, 0, wanted);
      }
      resize(width(), std::max(before + growth, minimumHeight()));
      mismatch_growth_ = height() - before;
    }
    const int total = results_splitter_->height();
    results_splitter_->setSizes(
        {std::max(total - wanted, 0), std::min(wanted, total)});
  } else if (mismatch_growth_ > 0) {
    resize(width(), std::max(before - mismatch_growth_, minimumHeight()));
    mismatch_growth_ = 0;
  }
}

void MainWindow::ClearResultsArea() {
  mismatch_list_->clear();
  missing_moves_list_->clear();
  ShowMismatchArea(false);
}

// A run refused before any character was touched: nothing selected, no
// patch, a patch that cannot be read, or another run working on the same
// folder. Its message names the reason.
void MainWindow::ShowRunRefusal(const Status& status) {
  progress_bar_->SetValue(0);
  dialogs_.Error(kErrorTitle, Shown(status.message()));
  SetStatus(QStringLiteral("Nothing was done: ") + Shown(status.message()));
}

// --- Directory menu --------------------------------------------------------

void MainWindow::RefreshRecentDirectories() {
  const struct {
    QAction* action;
    std::string_view key;
  } recent[] = {{directory1_action_, kRecentDir1Key},
                {directory2_action_, kRecentDir2Key}};
  for (const auto& r : recent) {
    const std::string directory =
        ReadIniValue(fs_, config_path_, kDirectoriesSection, r.key);
    // An empty setting leaves the item as it was; an "Empty" item does
    // nothing.
    if (directory.empty()) {
      r.action->setEnabled(!r.action->data().toByteArray().isEmpty());
      continue;
    }
    r.action->setText(MenuCaption(Shown(directory)));
    // The path itself travels in the action's data, because the caption is prepared for display
    // and has its ampersands doubled. OnRecentDirectory scans the data, never the caption.
    r.action->setData(QByteArray::fromStdString(directory));
    r.action->setEnabled(true);
  }
}

void MainWindow::OnRecentDirectory(QAction* action) {
  if (run_ != Run::kNone) return;
  const QByteArray directory = action->data().toByteArray();
  if (directory.isEmpty()) return;
  ScanDirectory(directory.toStdString());
}

void MainWindow::BrowseForDirectory() {
  if (run_ != Run::kNone) return;
  // Cleared before the picker opens, so a cancelled pick ends with no directory loaded rather than
  // with the previous one.
  entries_.clear();
  directory_.clear();
  RefillList();
  const std::optional<QString> folder =
      dialogs_.PickFolder(QString::fromLatin1(kBrowseTitle));
  if (!folder || folder->isEmpty()) {
    // Nothing to scan; the list just emptied shows as empty.
    UpdateCountLabel();
    SmartStatus();
    return;
  }
  // The picker gives the platform's own separators; paths are UTF-8 bytes
  // for the file layer on every platform.
  OpenChosenFolder(folder->toStdString());
}

void MainWindow::OpenChosenFolder(const std::string& folder) {
  if (run_ != Run::kNone) return;
  const std::string chars = ResolveCaseInsensitive(fs_, folder, "chars");
  // The question comes up only if there is a chars folder inside the chosen one, and No scans the
  // chosen folder itself. Recent directories and the one restored at start go straight to
  // ScanDirectory and are not asked about.
  if (DirectoryExists(fs_, chars) &&
      dialogs_.Question(
          QStringLiteral("Character Directory"),
          QStringLiteral("%1 looks like the game's folder: the characters "
                         "are usually in its chars folder.\n\nOpen %2 "
                         "instead?")
              .arg(Shown(folder), Shown(chars)))) {
    ScanDirectory(chars);
    return;
  }
  ScanDirectory(folder);
}

void MainWindow::RestoreLastDirectory() {
  const std::string directory =
      ReadIniValue(fs_, config_path_, kDirectoriesSection, kRecentDir1Key);
  // A stored directory that is gone is passed over in silence here; ScanDirectory would put up an
  // error box at every start.
  if (!directory.empty() && DirectoryExists(fs_, directory)) {
    ScanDirectory(directory);
  }
}

void MainWindow::ScanDirectory(const std::string& directory) {
  if (run_ != Run::kNone) return;
  // The windows about the folder shown before go with it.
  if (directory != directory_) {
    tag_def_window_->close();
    text_window_->close();
  }
  entries_.clear();
  // A new list: the last run's results are not about it.
  results_.clear();
  unreadable_list_->clear();
  ClearResultsArea();
  RefillList();
  Result<CharacterScan> scan =
      ScanCharacterDirectory(fs_, directory, name_option_, config_path_);
  if (!scan.ok()) {
    directory_.clear();
    // A recent directory that was moved or removed since it was stored.
    UpdateCountLabel();
    dialogs_.Error(kErrorTitle, Shown(scan.status().message()));
    SmartStatus();
    return;
  }
  entries_ = std::move(scan->entries);
  directory_ = directory;
  RefillList();
  for (const UnreadableDefinition& file : scan->unreadable) {
    unreadable_list_->addItem(Shown(file.reason));
  }
  ShowMismatchArea(false);
  ShowScanResults(directory, scan->recent_directories);
  if (!scan->unreadable.empty()) {
    SetStatus(status_label_->text() +
              QStringLiteral("\n%1 definition%2 cannot be read: the tab below "
                             "names %3 and says why")
                  .arg(static_cast<qsizetype>(scan->unreadable.size()))
                  .arg(scan->unreadable.size() == 1 ? "" : "s")
                  .arg(scan->unreadable.size() == 1 ? "it" : "them"));
  }
}

void MainWindow::ShowScanResults(const std::string& searched,
                                 const Status& recent_directories) {
  UpdateCountLabel();
  // At most one box appears. If no characters were found, that message takes precedence and a
  // failure to remember the directory is not mentioned.
  if (entries_.empty()) {
    dialogs_.Error(kNoCharactersFoundTitle,
                   WithNewlines(QString::fromLatin1(kNoCharactersFoundText)) +
                       QStringLiteral("\n\nFolder searched: ") +
                       Shown(searched));
  } else if (!recent_directories.ok()) {
    dialogs_.Error(kErrorTitle,
                   QStringLiteral("The directory was not remembered: ") +
                       Shown(recent_directories.message()));
  }
  SmartStatus();
}

void MainWindow::SetNameDisplayOption(NameDisplayOption option) {
  const bool by_folder = option == NameDisplayOption::kByFolderName;
  // The check marks are set before the early return, so choosing the option already in force still
  // leaves exactly one of the two items checked.
  by_display_name_action_->setChecked(!by_folder);
  by_folder_name_action_->setChecked(by_folder);
  if (option == name_option_) return;
  name_option_ = option;
  // A failed write keeps the choice for this session only.
  (void)WriteIniValue(fs_, config_path_, kDirectoriesSection, kDisplayOptionKey,
                      by_folder ? "fn" : "dn");
  // The list shows the new names at once and keeps its selection.
  if (directory_.empty() || run_ != Run::kNone) return;
  Result<std::vector<CharacterEntry>> found =
      FindCharacters(fs_, directory_, name_option_);
  // On failure the old entries stay under their old names, although the new option is already in
  // force for the next scan.
  if (!found.ok()) return;
  // The selection is carried over by definition path, not by row, since the new search need not
  // return the characters in the same order. A path that was not in the old list gets false from
  // the map.
  std::map<std::string, bool> selected;
  for (const CharacterEntry& old : entries_) {
    selected[old.def_path] = old.selected;
  }
  for (CharacterEntry& entry : *found)
    entry.selected = selected[entry.def_path];
  entries_ = std::move(found).value();
  RefillList();
  UpdateCountLabel();
}

// --- Character list --------------------------------------------------------

void MainWindow::RefillList() {
  menu_row_ = -1;
  authors_.clear();
  authors_.reserve(entries_.size());
  for (const CharacterEntry& entry : entries_) {
    const IniFile definition =
        IniFile::LoadThroughSection(fs_, entry.def_path, "Info");
    authors_.push_back(
        Shown(CleanDefValue(definition.Value("Info", "author"))));
  }
  model_->SetRows(BuildRows());
  ApplyFilter();
  UpdateDetails();
}

std::vector<CharacterRow> MainWindow::BuildRows() {
  tagged_.assign(entries_.size(), false);
  // Names, and names with file names, compared as Windows compares them.
  std::map<std::string, int> name_count;
  std::map<std::string, int> file_count;
  const auto file_key = [](const CharacterEntry& entry) {
    return ToLowerAscii(entry.shown_name + '\n' +
                        FileNameOfPath(entry.def_path));
  };
  for (const CharacterEntry& entry : entries_) {
    ++name_count[ToLowerAscii(entry.shown_name)];
    ++file_count[file_key(entry)];
  }
  std::vector<CharacterRow> rows(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CharacterEntry& entry = entries_[i];
    CharacterRow& row = rows[i];
    const std::string file = FileNameOfPath(entry.def_path);
    const std::string folder_and_file =
        ParentFolderName(entry.def_path) + "/" + file;
    row.name = Shown(entry.shown_name);
    if (file_count[file_key(entry)] > 1) {
      row.name +=
          QStringLiteral(" (") + Shown(folder_and_file) + QLatin1Char(')');
    } else if (name_count[ToLowerAscii(entry.shown_name)] > 1) {
      row.name += QStringLiteral(" (") + Shown(file) + QLatin1Char(')');
    }
    row.file = Shown(folder_and_file);
    if (i < authors_.size()) row.author = authors_[i];
    const std::string tag_definition =
        TagFileNames(FolderOfPath(entry.def_path), entry.def_path)
            .tag_definition;
    tagged_[i] = FileExists(fs_, tag_definition);
    row.tagged = tagged_[i];
    row.tooltip = Shown(entry.def_path);
    if (row.tagged) {
      row.tooltip +=
          QStringLiteral("\nHas a tag variant: ") + Shown(tag_definition);
    }
    const auto result = results_.find(entry.def_path);
    if (result != results_.end()) {
      row.outcome = result->second.text;
      row.problem = result->second.problem;
    }
  }
  return rows;
}

void MainWindow::UpdateRowTexts() {
  std::vector<CharacterRow> rows = BuildRows();
  for (int i = 0; i < model_->size() && i < static_cast<int>(rows.size());
       ++i) {
    model_->mutable_row(i) = std::move(rows[i]);
  }
  model_->RowsChanged(0, model_->size() - 1);
  UpdateDetails();
}

void MainWindow::ApplyFilter() {
  proxy_->SetFilterText(filter_edit_->text());
  UpdateCountLabel();
}

void MainWindow::OnTicksChanged() {
  // During a run the run owns the ticks; the list only mirrors them.
  if (run_ != Run::kNone) return;
  UpdateCountLabel();
  SmartStatus();
}

void MainWindow::UpdateCountLabel() {
  if (filter_edit_->text().trimmed().isEmpty() && !proxy_->problems_only()) {
    count_label_->setText(QStringLiteral("Characters (%1/%2):")
                              .arg(SelectedCount())
                              .arg(static_cast<qsizetype>(entries_.size())));
    return;
  }
  const QLocale english(QLocale::English);
  count_label_->setText(
      QStringLiteral("Characters: %1 of %2 shown, %3 selected")
          .arg(english.toString(proxy_->rowCount()),
               english.toString(static_cast<qlonglong>(entries_.size())),
               english.toString(SelectedCount())));
}

int32_t MainWindow::SelectedCount() const { return CountSelected(entries_); }

void MainWindow::OpenCharacterMenu(const QPoint& pos) {
  if (run_ != Run::kNone) return;
  // The commands for one character act on the line under the pointer;
  // without one there is nothing for them to report on.
  const QModelIndex index = character_table_->indexAt(pos);
  menu_row_ = index.isValid() ? proxy_->mapToSource(index).row() : -1;
  const bool has_row = menu_row_ >= 0;
  character_info_action_->setEnabled(has_row);
  check_compatibility_action_->setEnabled(has_row);
  character_menu_->popup(character_table_->viewport()->mapToGlobal(pos));
}

// Checks the remembered row against the present entries, so a caller that gets 0 or more may index
// entries_ with it. On -1 the callers return without a message.
int MainWindow::CharacterMenuRow() const {
  if (menu_row_ < 0 || static_cast<size_t>(menu_row_) >= entries_.size()) {
    return -1;
  }
  return menu_row_;
}

void MainWindow::SelectShown(bool select) {
  if (run_ != Run::kNone) return;
  // One change for all rows shown, so the list reports it once.
  std::vector<int> rows;
  rows.reserve(proxy_->rowCount());
  for (int row = 0; row < proxy_->rowCount(); ++row) {
    rows.push_back(proxy_->mapToSource(proxy_->index(row, 0)).row());
  }
  model_->SetTicks(rows, select);
  UpdateCountLabel();
}

void MainWindow::UpdateDetails() {
  const QModelIndex current = character_table_->currentIndex();
  if (!current.isValid()) {
    details_label_->setToolTip(QString());
    details_label_->setText(
        entries_.empty() ? QString()
                         : QStringLiteral("Click a row to see all about it "
                                          "here; tick its box to patch it."));
    return;
  }
  const int row = proxy_->mapToSource(current).row();
  // While the list is being made again the entries may already be the new
  // ones and the rows the old.
  if (row < 0 || row >= model_->size() ||
      row >= static_cast<int>(entries_.size())) {
    return;
  }
  const CharacterRow& shown = model_->row(row);
  QString first =
      shown.name + QStringLiteral(" - ") + Shown(entries_[row].def_path);
  if (!shown.author.isEmpty()) first += QStringLiteral(" - by ") + shown.author;
  QString second = shown.tagged ? QStringLiteral("Patched (has a tag variant)")
                                : QStringLiteral("Not patched");
  if (!shown.outcome.isEmpty()) {
    second += QStringLiteral(". Last run: ") + shown.outcome;
  }
  // Two lines that fit the pane, the path shortened in its middle; the
  // whole text is the pane's tooltip.
  const QFontMetrics metrics = details_label_->fontMetrics();
  const int width = std::max(details_label_->width(), 100);
  details_label_->setToolTip(first + QLatin1Char('\n') + second);
  details_label_->setText(metrics.elidedText(first, Qt::ElideMiddle, width) +
                          QLatin1Char('\n') +
                          metrics.elidedText(second, Qt::ElideRight, width));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The pane's lines are fitted to its width.
  if (details_label_ != nullptr) UpdateDetails();
}

void MainWindow::SelectAll() { SelectShown(true); }

void MainWindow::DeselectAll() { SelectShown(false); }

void MainWindow::ShowCharacterInfo() {
  const int row = CharacterMenuRow();
  if (row < 0) return;
  const std::string& def_path = entries_[row].def_path;
  Result<std::string> bytes = fs_.ReadFile(def_path);
  // A definition that cannot be read is treated as an empty one, so the box still opens with the
  // folder name and the path.
  const IniFile definition(bytes.ok() ? std::move(bytes).value()
                                      : std::string());
  const QString text =
      QStringLiteral("Character Display Name: ") +
      Shown(CleanDisplayName(definition)) + QStringLiteral("\nFolder Name: ") +
      Shown(ParentFolderName(def_path)) +
      QStringLiteral("\nDef File Location: ") + Shown(def_path);
  dialogs_.Message(QString::fromLatin1(kProgramName) + QStringLiteral(": ") +
                       Shown(entries_[row].shown_name),
                   text, Dialogs::Icon::kNone);
}

void MainWindow::CheckFocusedCompatibility() {
  const int row = CharacterMenuRow();
  if (row < 0) return;
  const CharacterEntry& entry = entries_[row];
  // Added to each of the boxes below, because the command acts on the row the menu was opened on,
  // which need not be a selected one.
  const QString who = QStringLiteral("\n\n") + Shown(entry.shown_name) +
                      QStringLiteral("\n") + Shown(entry.def_path);
  // A file the patch needs that is not there makes patching skip the
  // character, whatever its command count.
  Result<CharacterFiles> files =
      CharacterFiles::Read(fs_, FolderOfPath(entry.def_path), entry.def_path);
  // The checks go from the files themselves to the command check and stop at the first that fails,
  // so one box appears. A file that cannot be read is an error; a missing patch file or a failed
  // command check is reported as unsupported.
  if (!files.ok()) {
    dialogs_.Error(kErrorTitle, Shown(files.status().message()) + who);
    return;
  }
  const std::string missing = MissingPatchFile(fs_, *files);
  if (!missing.empty()) {
    dialogs_.Error(kUnsupportedTitle, QString::fromLatin1(kUnsupportedText) +
                                          who + QStringLiteral("\n\n") +
                                          Shown(missing));
    return;
  }
  Result<CharacterCompatibility> answer =
      CheckCharacterCompatibility(fs_, entry.def_path, files->definition());
  if (!answer.ok()) {
    dialogs_.Error(kErrorTitle, Shown(answer.status().message()) + who);
  } else if (answer->supported) {
    dialogs_.Information(kSupportedTitle,
                         QString::fromLatin1(kSupportedText) + who);
  } else if (answer->reason.empty()) {
    dialogs_.Error(kUnsupportedTitle,
                   QString::fromLatin1(kUnsupportedText) + who);
  } else {
    dialogs_.Error(kUnsupportedTitle, QString::fromLatin1(kUnsupportedText) +
                                          who + QStringLiteral("\n\n") +
                                          Shown(answer->reason));
  }
}

// --- The rest --------------------------------------------------------------

void MainWindow::ShowPatchInfo() {
  const std::string title = ChosenTitle();
  if (title.empty()) {
    dialogs_.Error(kErrorTitle, kNoPatchChosenText);
    return;
  }
  // Each text gets a box of its own, in the order in which PatchInfoTexts returns them.
  for (const std::string& text : PatchInfoTexts(fs_, program_folder_, title)) {
    dialogs_.Message(kProgramName, WithNewlines(Shown(text)),
                     Dialogs::Icon::kNone);
  }
}

void MainWindow::ShowReadMe() {
  const std::string path = ReadMePath(program_folder_);
  // Says what is so: no file there, an empty one, or one that cannot be
  // read, naming the place looked at.
  if (fs_.Stat(path).kind == FileKind::kMissing) {
    dialogs_.Error(kErrorTitle, QStringLiteral("There is no read-me file: ") +
                                    Shown(path) +
                                    QStringLiteral(" is not there."));
    return;
  }
  Result<std::string> bytes = fs_.ReadFile(path);
  if (!bytes.ok()) {
    dialogs_.Error(kErrorTitle,
                   QStringLiteral("The read-me file cannot be read.\n") +
                       Shown(bytes.status().message()));
    return;
  }
  if (bytes->empty()) {
    dialogs_.Error(kErrorTitle,
                   QStringLiteral("The read-me file is empty: ") + Shown(path));
    return;
  }
  // A window of its own: the run report stays where it is.
  readme_window_->ShowText(Shown(*bytes), QString::fromLatin1(kReadMeTitle));
}

void MainWindow::ShowAbout() {
  dialogs_.Message(kProgramName,
                   QString::fromStdString(AboutText(ZENDRI_VERSION_TEXT)),
                   Dialogs::Icon::kNone);
}

void MainWindow::AskSecretPassword() {
  const std::optional<QString> entry = dialogs_.TextInput(
      kSecretTitle, kSecretPrompt,
      QPoint(kSecretPromptTwips, kSecretPromptTwips), Dialogs::Echo::kHidden);
  // Cancel counts as an empty entry, and while no password is stored every
  // entry is refused.
  const std::string typed = entry ? entry->toStdString() : std::string();
  if (!CheckStoredPassword(fs_, program_folder_, typed)) {
    dialogs_.Error(kIncorrectTitle, kIncorrectText);
  }
}

void MainWindow::RestoreGeometry() {
  const auto number = [&](std::string_view key) {
    return ReadIniNumber(fs_, config_path_, kWindowSection, key);
  };
  const int width = static_cast<int>(number(kWindowWidthKey));
  const int height = static_cast<int>(number(kWindowHeightKey));
  // Used only when both numbers are positive; otherwise the window keeps the size it already has.
  if (width > 0 && height > 0) resize(width, height);
  // A place on a screen that is no longer there is not used.
  if (!ReadIniValue(fs_, config_path_, kWindowSection, kWindowLeftKey)
           .empty()) {
    // The test above looks at the stored text, not at its number, since 0 and negative values are
    // valid places, for example on a screen to the left of the main one.
    const QPoint place(static_cast<int>(number(kWindowLeftKey)),
                       static_cast<int>(number(kWindowTopKey)));
    for (const QScreen* screen : QGuiApplication::screens()) {
      // Tests a point 20 pixels inside the corner, so a window slightly over the edge still counts
      // as on the screen: a place of (-8, -8) gives (12, 12), which lies on a screen that starts
      // at (0, 0).
      if (screen->availableGeometry().contains(place + QPoint(20, 20))) {
        move(place);
        break;
      }
    }
  }
  if (number(kWindowMaximizedKey) == 1) {
    // Set after the resize and move above, so that these remain the size and place the window
    // returns to when it is no longer maximised.
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::SaveGeometry() {
  // The size and place at rest, not the maximised one, and without the
  // mismatch area it grew by.
  const bool maximized = isMaximized();
  // For a window at rest the place comes from pos(), which includes the frame, because move() in
  // RestoreGeometry expects the same. The corner from geometry() leaves the frame out and would
  // shift the window at each start.
  const QRect normal = maximized ? normalGeometry() : geometry();
  const QPoint place = maximized ? normal.topLeft() : pos();
  // The growth is taken off because the mismatch area is hidden at the next start: 720 high with a
  // growth of 120 is stored as 600.
  const std::pair<std::string_view, int> values[] = {
      {kWindowLeftKey, place.x()},
      {kWindowTopKey, place.y()},
      {kWindowWidthKey, normal.width()},
      {kWindowHeightKey, normal.height() - mismatch_growth_},
      {kWindowMaximizedKey, maximized ? 1 : 0},
  };
  for (const auto& [key, value] : values) {
    // A failed write keeps the place for this session only.
    (void)WriteIniValue(fs_, config_path_, kWindowSection, key,
                        std::to_string(value));
  }
}

void MainWindow::SetStatus(const QString& text) {
  status_label_->setText(text);
}

std::string MainWindow::ChosenTitle() const {
  // An index of -1, when nothing is chosen, and one past the titles both give an empty string,
  // which callers take as "no patch".
  const int index = patch_combo_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= titles_.size()) return {};
  return titles_[index];
}

// --- Events ----------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window gets a show event each time it is shown again, so the flag is cleared before the
  // first-run window opens. Waiting for this event lets that window come up over a main window
  // already on the screen.
  if (first_run_pending_) {
    first_run_pending_ = false;
    first_run_window_->show();
    first_run_window_->raise();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Back from another program (the command line, a file manager): the tag
  // states are looked at again, as they may have changed meanwhile.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      run_ == Run::kNone && !entries_.empty()) {
    UpdateRowTexts();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (run_ != Run::kNone) {
    // The run ends after the character in hand and then closes the window;
    // the window stays live until then.
    close_when_run_ends_ = true;
    RequestStop();
    event->ignore();
    return;
  }
  SaveGeometry();
  text_window_->close();
  readme_window_->close();
  tag_def_window_->close();
  first_run_window_->close();
  QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only a single local folder is accepted, and none during a run.
  if (run_ == Run::kNone && urls.size() == 1 && urls[0].isLocalFile() &&
      QFileInfo(urls[0].toLocalFile()).isDir()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // run_ and the URL are tested again at the drop itself, as the drag was judged when it entered
  // the window.
  if (run_ != Run::kNone || urls.size() != 1 || !urls[0].isLocalFile()) return;
  event->acceptProposedAction();
  // A drop takes the same way as a folder picked from the menu, including the question about a
  // chars folder. On Windows "C:/games/x" is passed on as "C:\games\x"; elsewhere the slashes
  // stay.
  OpenChosenFolder(
      QDir::toNativeSeparators(urls[0].toLocalFile()).toStdString());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == patch_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    AskSecretPassword();
    return true;
  }
  // Down in the filter goes on to the list, to its first row shown when
  // none is current.
  if (watched == filter_edit_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
    character_table_->setFocus(Qt::TabFocusReason);
    if (!character_table_->currentIndex().isValid() && proxy_->rowCount() > 0) {
      character_table_->selectionModel()->setCurrentIndex(
          proxy_->index(0, CharacterTableModel::kName),
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return true;
  }
  // Enter presses the button in focus, as Space does.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      if (button->isEnabled()) button->click();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zendri
