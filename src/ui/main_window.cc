#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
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
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <map>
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
#include "patches/patch_catalogue.h"
#include "scrambler/scrambled_texts.h"
#include "ui/first_run_window.h"
#include "ui/main_window_run_view.h"
#include "ui/shown_text.h"
#include "ui/tag_def_window.h"
#include "ui/text_window.h"
#include "unpatch/unpatch_batch.h"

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

MainWindow::~MainWindow() = default;

// --- Public operations -----------------------------------------------------

void MainWindow::CheckPatches() {
  titles_ = ListPatchTitles(fs_, program_folder_);
  patch_combo_->clear();
  for (const std::string& title : titles_) patch_combo_->addItem(Shown(title));
  // The last run's patch when it is still offered, else the first title.
  const std::string chosen =
      PreselectedTitle(titles_, LastUsedPatchTitle(fs_, config_path_));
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
  const char* text = kNoCharactersLoadedStatus;
  if (!entries_.empty()) text = kSelectCharactersStatus;
  if (SelectedCount() > 0) text = kChooseRunStatus;
  if (titles_.empty()) text = kNoPatchesStatus;
  SetStatus(QString::fromLatin1(text));
}

void MainWindow::Progress(int32_t done, int32_t total,
                          std::string_view shown_name) {
  SetStatus(QStringLiteral("Status: Patching (") + Shown(shown_name) +
            QStringLiteral(")"));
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
    dialogs_.Error(kErrorTitle, kNoCharactersToPatch);
    return;
  }
  const std::string title = ChosenTitle();
  if (title.empty()) {
    dialogs_.Error(kErrorTitle, kNoPatchSelected);
    return;
  }
  BeginRun(Run::kPatch);
  RunView view(*this);
  Result<BatchResult> result =
      RunPatchBatch(fs_, program_folder_, title, entries_, view);
  EndRun();
  progress_bar_->SetValue(100);
  if (result.ok()) {
    tag_def_window_->SetTagDefFiles(result->tag_def_files, directory_,
                                    std::move(run_cautions_));
    tag_def_window_->ShowWindow();
    ShowRunResults(*result, Run::kPatch);
  } else {
    ShowRunRefusal(result.status());
  }
  emit runFinished();
  if (close_when_run_ends_) close();
}

void MainWindow::OnUnpatchClicked() {
  if (run_ == Run::kUnpatch) {
    RequestStop();
    return;
  }
  if (run_ != Run::kNone) return;
  if (SelectedCount() == 0) {
    dialogs_.Error(kErrorTitle, kNoCharactersToUnpatch);
    return;
  }
  if (!dialogs_.Question(kConfirmTitle, kConfirmUnpatchText)) return;
  BeginRun(Run::kUnpatch);
  RunView view(*this);
  Result<BatchResult> result = RunUnpatchBatch(fs_, entries_, view);
  EndRun();
  if (result.ok()) {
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
  } else {
    ShowRunRefusal(result.status());
  }
  emit runFinished();
  if (close_when_run_ends_) close();
}

void MainWindow::BeginRun(Run run) {
  run_ = run;
  stop_requested_ = false;
  // The reports of the last run go, and its Tag Def Files with them (they
  // may name definitions this run removes); this run's start empty.
  run_cautions_.clear();
  mismatch_list_->clear();
  ShowMismatchArea(false);
  text_window_->close();
  tag_def_window_->close();
  QPushButton* own = run == Run::kPatch ? patch_button_ : unpatch_button_;
  QPushButton* other = run == Run::kPatch ? unpatch_button_ : patch_button_;
  own->setText(QString::fromLatin1(kStopButtonText));
  // Nothing that changes the list, the selection or the chosen patch acts
  // while a run walks them, and no second run can start inside this one.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           other, character_list_, patch_combo_, directory_button_,
           select_all_button_, deselect_all_button_, filter_edit_}) {
    widget->setEnabled(false);
  }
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
           patch_button_, unpatch_button_, character_list_, patch_combo_,
           directory_button_, select_all_button_, deselect_all_button_,
           filter_edit_}) {
    widget->setEnabled(true);
  }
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
  // The button says so at once and takes no click until the character in
  // hand is finished and the run has ended.
  QPushButton* own = run_ == Run::kPatch ? patch_button_ : unpatch_button_;
  own->setText(QString::fromLatin1(kStoppingButtonText));
  own->setEnabled(false);
  if (run_ == Run::kPatch) progress_bar_->SetValue(100);
}

void MainWindow::ShowRunResults(const BatchResult& result, Run run) {
  const QStringList lines = RunReportLines(result);
  QString status = Shown(result.summary);
  if (result.stopped) {
    status += QStringLiteral(" - stopped before the end, %1 left selected")
                  .arg(SelectedCount());
  }
  int not_done = 0;
  for (const CharacterOutcome& outcome : result.outcomes) {
    if (!outcome.done()) ++not_done;
  }
  const QString tag_states = Shown(result.tag_states_line);
  if (!lines.isEmpty() || !tag_states.isEmpty()) {
    const QString what = run == Run::kPatch ? QStringLiteral("not patched")
                                            : QStringLiteral("not un-patched");
    status += QStringLiteral("\n");
    if (not_done > 0) {
      status += QStringLiteral("%1 %2, ").arg(not_done).arg(what);
    }
    status += QStringLiteral("see the report window for details");
  }
  SetStatus(status);

  // The report window carries the run's tag-states line, the missing-move
  // lines of a patch run and, after them, every character that was not
  // done, with its reason.
  QString report = tag_states;
  if (run == Run::kPatch && !result.missing_moves.empty()) {
    if (!report.isEmpty()) report += QStringLiteral("\n\n");
    report += Shown(result.missing_moves);
  }
  if (!lines.isEmpty()) {
    if (!report.isEmpty()) report += QStringLiteral("\n\n");
    report += lines.join(QLatin1Char('\n'));
  }
  if (!report.isEmpty()) ShowReport(report);
}

void MainWindow::ShowReport(const QString& report) {
  last_report_ = WithNewlines(report);
  text_window_->ShowText(last_report_, QString::fromLatin1(kRunReportTitle));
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
    ShowLastReport();
    return;
  }
  const std::optional<QString> path =
      dialogs_.PickSaveFile(QStringLiteral("Save the run report"),
                            QStringLiteral("zendri-report.txt"));
  if (!path || path->isEmpty()) return;
  QString text = last_report_;
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const Status written =
      fs_.WriteFileAtomic(path->toStdString(), text.toStdString() + "\r\n");
  if (!written.ok()) {
    dialogs_.Error(kErrorTitle, QStringLiteral("The report was not saved.\n") +
                                    Shown(written.message()));
  }
}

void MainWindow::ShowMismatchArea(bool shown) {
  if (mismatch_panel_->isVisibleTo(this) == shown) return;
  const int before = height();
  mismatch_panel_->setVisible(shown);
  // The window's smallest size follows at once, not at the next repaint.
  centralWidget()->layout()->activate();
  layout()->activate();
  // The window grows to show the list and gives that back when it goes; a
  // maximised or full-screen window keeps its size.
  if (isMaximized() || isFullScreen()) return;
  if (shown) {
    resize(width(), before + mismatch_panel_->minimumHeight());
    mismatch_growth_ = height() - before;
  } else if (mismatch_growth_ > 0) {
    resize(width(), std::max(before - mismatch_growth_, minimumHeight()));
    mismatch_growth_ = 0;
  }
}

// A run refused before any character was touched: nothing selected, no
// patch, a patch that cannot be read, or another run working on the same
// folder. Its message names the reason.
void MainWindow::ShowRunRefusal(const Status& status) {
  dialogs_.Error(kErrorTitle, Shown(status.message()));
  SmartStatus();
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
  if (!directory.empty() && DirectoryExists(fs_, directory)) {
    ScanDirectory(directory);
  }
}

void MainWindow::ScanDirectory(const std::string& directory) {
  if (run_ != Run::kNone) return;
  entries_.clear();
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
  ShowScanResults(directory, scan->recent_directories);
}

void MainWindow::ShowScanResults(const std::string& searched,
                                 const Status& recent_directories) {
  UpdateCountLabel();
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
  if (!found.ok()) return;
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
  const QSignalBlocker blocker(character_list_);
  character_list_->clear();
  menu_row_ = -1;
  // A new list: the last run's mismatches are not about it.
  mismatch_list_->clear();
  ShowMismatchArea(false);
  for (const CharacterEntry& entry : entries_) {
    auto* item = new QListWidgetItem(character_list_);
    item->setSelected(entry.selected);
  }
  UpdateRowTexts();
  ApplyFilter();
}

QString MainWindow::RowText(size_t index, NameShared shared) const {
  const CharacterEntry& entry = entries_[index];
  QString text = Shown(entry.shown_name);
  if (shared != NameShared::kNo) {
    const std::string file = FileNameOfPath(entry.def_path);
    text += QStringLiteral(" (") +
            Shown(shared == NameShared::kWithFileName
                      ? ParentFolderName(entry.def_path) + "/" + file
                      : file) +
            QLatin1Char(')');
  }
  if (tagged_[index]) text += QString::fromLatin1(kTaggedMark);
  return text;
}

void MainWindow::UpdateRowTexts() {
  tagged_.assign(entries_.size(), false);
  std::vector<std::string> tag_definitions(entries_.size());
  // Names, and names with file names, compared as Windows compares them.
  std::map<std::string, int> name_count;
  std::map<std::string, int> file_count;
  const auto file_key = [](const CharacterEntry& entry) {
    return ToLowerAscii(entry.shown_name + '\n' +
                        FileNameOfPath(entry.def_path));
  };
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CharacterEntry& entry = entries_[i];
    ++name_count[ToLowerAscii(entry.shown_name)];
    ++file_count[file_key(entry)];
    tag_definitions[i] =
        TagFileNames(FolderOfPath(entry.def_path), entry.def_path)
            .tag_definition;
    tagged_[i] = FileExists(fs_, tag_definitions[i]);
  }
  const QSignalBlocker blocker(character_list_);
  const int rows =
      std::min(character_list_->count(), static_cast<int>(entries_.size()));
  for (int row = 0; row < rows; ++row) {
    const CharacterEntry& entry = entries_[row];
    QListWidgetItem* item = character_list_->item(row);
    NameShared shared = NameShared::kNo;
    if (file_count[file_key(entry)] > 1) {
      shared = NameShared::kWithFileName;
    } else if (name_count[ToLowerAscii(entry.shown_name)] > 1) {
      shared = NameShared::kWithOthers;
    }
    item->setText(RowText(row, shared));
    QString tip = Shown(entry.def_path);
    if (tagged_[row]) {
      tip +=
          QStringLiteral("\nHas a tag variant: ") + Shown(tag_definitions[row]);
    }
    item->setToolTip(tip);
  }
}

bool MainWindow::RowShown(int row) const {
  return !character_list_->isRowHidden(row);
}

void MainWindow::ApplyFilter() {
  const QString filter = filter_edit_->text().trimmed();
  const int rows =
      std::min(character_list_->count(), static_cast<int>(entries_.size()));
  for (int row = 0; row < rows; ++row) {
    const CharacterEntry& entry = entries_[row];
    const bool shown =
        filter.isEmpty() ||
        Shown(entry.shown_name).contains(filter, Qt::CaseInsensitive) ||
        Shown(ParentFolderName(entry.def_path))
            .contains(filter, Qt::CaseInsensitive) ||
        Shown(FileNameOfPath(entry.def_path))
            .contains(filter, Qt::CaseInsensitive);
    character_list_->setRowHidden(row, !shown);
  }
  UpdateCountLabel();
}

void MainWindow::OnListSelectionChanged() {
  // During a run the run owns the selection; the list only mirrors it.
  if (run_ != Run::kNone) return;
  for (int row = 0; row < character_list_->count(); ++row) {
    if (static_cast<size_t>(row) >= entries_.size()) break;
    entries_[row].selected = character_list_->item(row)->isSelected();
  }
  UpdateCountLabel();
  SmartStatus();
}

void MainWindow::UpdateCountLabel() {
  if (filter_edit_->text().trimmed().isEmpty()) {
    count_label_->setText(QStringLiteral("Characters (%1/%2):")
                              .arg(SelectedCount())
                              .arg(static_cast<qsizetype>(entries_.size())));
    return;
  }
  int shown = 0;
  for (int row = 0; row < character_list_->count(); ++row) {
    if (RowShown(row)) ++shown;
  }
  const QLocale english(QLocale::English);
  count_label_->setText(
      QStringLiteral("Characters: %1 of %2 shown, %3 selected")
          .arg(english.toString(shown),
               english.toString(static_cast<qlonglong>(entries_.size())),
               english.toString(SelectedCount())));
}

int32_t MainWindow::SelectedCount() const { return CountSelected(entries_); }

void MainWindow::OpenCharacterMenu(const QPoint& pos) {
  if (run_ != Run::kNone) return;
  // The commands for one character act on the line under the pointer;
  // without one there is nothing for them to report on.
  const QModelIndex index = character_list_->indexAt(pos);
  menu_row_ = index.isValid() ? index.row() : -1;
  const bool has_row = menu_row_ >= 0;
  character_info_action_->setEnabled(has_row);
  check_compatibility_action_->setEnabled(has_row);
  character_menu_->popup(character_list_->viewport()->mapToGlobal(pos));
}

int MainWindow::CharacterMenuRow() const {
  if (menu_row_ < 0 || static_cast<size_t>(menu_row_) >= entries_.size()) {
    return -1;
  }
  return menu_row_;
}

void MainWindow::SelectShown(bool select) {
  if (run_ != Run::kNone) return;
  // One change for all rows shown, so the list reports it once.
  QItemSelection rows;
  for (int row = 0; row < character_list_->count(); ++row) {
    if (!RowShown(row)) continue;
    const QModelIndex index = character_list_->model()->index(row, 0);
    rows.select(index, index);
  }
  character_list_->selectionModel()->select(
      rows,
      select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
  UpdateCountLabel();
}

void MainWindow::SelectAll() { SelectShown(true); }

void MainWindow::DeselectAll() { SelectShown(false); }

void MainWindow::ShowCharacterInfo() {
  const int row = CharacterMenuRow();
  if (row < 0) return;
  const std::string& def_path = entries_[row].def_path;
  Result<std::string> bytes = fs_.ReadFile(def_path);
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
  const QString who = QStringLiteral("\n\n") + Shown(entry.shown_name) +
                      QStringLiteral("\n") + Shown(entry.def_path);
  // A file the patch needs that is not there makes patching skip the
  // character, whatever its command count.
  Result<CharacterFiles> files =
      CharacterFiles::Read(fs_, FolderOfPath(entry.def_path), entry.def_path);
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
  for (const std::string& text : PatchInfoTexts(fs_, program_folder_, title)) {
    dialogs_.Message(kProgramName, WithNewlines(Shown(text)),
                     Dialogs::Icon::kNone);
  }
}

void MainWindow::ShowReadMe() {
  const std::string path = ReadMePath(program_folder_);
  if (!FileExists(fs_, path)) {
    dialogs_.Error(kErrorTitle, QString::fromLatin1(kReadMeDeletedText) +
                                    QStringLiteral("\n\nLooked for: ") +
                                    Shown(path));
    return;
  }
  Result<std::string> bytes = fs_.ReadFile(path);
  if (!bytes.ok()) {
    dialogs_.Error(kErrorTitle, Shown(bytes.status().message()));
    return;
  }
  text_window_->ShowText(Shown(*bytes), QString::fromLatin1(kReadMeTitle));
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
  if (width > 0 && height > 0) resize(width, height);
  // A place on a screen that is no longer there is not used.
  if (!ReadIniValue(fs_, config_path_, kWindowSection, kWindowLeftKey)
           .empty()) {
    const QPoint place(static_cast<int>(number(kWindowLeftKey)),
                       static_cast<int>(number(kWindowTopKey)));
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().contains(place + QPoint(20, 20))) {
        move(place);
        break;
      }
    }
  }
  if (number(kWindowMaximizedKey) == 1) {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::SaveGeometry() {
  // The size and place at rest, not the maximised one, and without the
  // mismatch area it grew by.
  const bool maximized = isMaximized();
  const QRect normal = maximized ? normalGeometry() : geometry();
  const QPoint place = maximized ? normal.topLeft() : pos();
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
  const int index = patch_combo_->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= titles_.size()) return {};
  return titles_[index];
}

// --- Events ----------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (first_run_pending_) {
    first_run_pending_ = false;
    first_run_window_->show();
    first_run_window_->raise();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (run_ != Run::kNone) {
    // The run is inside this window's click; it ends after the character in
    // hand and then closes the window.
    close_when_run_ends_ = true;
    RequestStop();
    event->ignore();
    return;
  }
  SaveGeometry();
  text_window_->close();
  tag_def_window_->close();
  first_run_window_->close();
  QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (run_ == Run::kNone && urls.size() == 1 && urls[0].isLocalFile() &&
      QFileInfo(urls[0].toLocalFile()).isDir()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (run_ != Run::kNone || urls.size() != 1 || !urls[0].isLocalFile()) return;
  event->acceptProposedAction();
  OpenChosenFolder(
      QDir::toNativeSeparators(urls[0].toLocalFile()).toStdString());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == patch_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    AskSecretPassword();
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
