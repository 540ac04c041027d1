#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "characters/compatibility.h"
#include "controls/progressbar/progress_bar.h"
#include "controls/progressbar/twips.h"
#include "foundation/display_text.h"
#include "foundation/ini.h"
#include "foundation/password.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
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
  return QString::fromUtf8(kind.data(), static_cast<qsizetype>(kind.size())) +
         QStringLiteral(": ") + Shown(def_path) + QStringLiteral(": ") +
         Shown(text);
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
  // The reports of the last run go; this run's start empty.
  mismatch_list_->clear();
  SetHeightTwips(kNormalHeightTwips);
  text_window_->close();
  tag_def_window_->close();
  RunView view(*this);
  Result<BatchResult> result =
      RunPatchBatch(fs_, program_folder_, title, entries_, view);
  EndRun();
  progress_bar_->SetValue(100);
  if (result.ok()) {
    tag_def_window_->SetTagDefFiles(result->tag_def_files, directory_);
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
  } else {
    ShowRunRefusal(result.status());
  }
  emit runFinished();
  if (close_when_run_ends_) close();
}

void MainWindow::BeginRun(Run run) {
  run_ = run;
  stop_requested_ = false;
  QPushButton* own = run == Run::kPatch ? patch_button_ : unpatch_button_;
  QPushButton* other = run == Run::kPatch ? unpatch_button_ : patch_button_;
  own->setText(QString::fromLatin1(kStopButtonText));
  // Nothing that changes the list, the selection or the chosen patch acts
  // while a run walks them, and no second run can start inside this one.
  for (QWidget* widget : std::initializer_list<QWidget*>{
           other, character_list_, patch_combo_, directory_button_,
           select_all_button_, deselect_all_button_}) {
    widget->setEnabled(false);
  }
}

void MainWindow::EndRun() {
  run_ = Run::kNone;
  stop_requested_ = false;
  patch_button_->setText(QString::fromLatin1(kPatchButtonText));
  unpatch_button_->setText(QString::fromLatin1(kUnpatchButtonText));
  for (QWidget* widget : std::initializer_list<QWidget*>{
           patch_button_, unpatch_button_, character_list_, patch_combo_,
           directory_button_, select_all_button_, deselect_all_button_}) {
    widget->setEnabled(true);
  }
}

void MainWindow::RequestStop() {
  if (run_ == Run::kNone || stop_requested_) return;
  stop_requested_ = true;
  // The caption is back at once; the button stays dead until the character
  // in hand is finished and the run has ended.
  QPushButton* own = run_ == Run::kPatch ? patch_button_ : unpatch_button_;
  own->setText(QString::fromLatin1(run_ == Run::kPatch ? kPatchButtonText
                                                       : kUnpatchButtonText));
  own->setEnabled(false);
  if (run_ == Run::kPatch) progress_bar_->SetValue(100);
}

void MainWindow::ShowRunResults(const BatchResult& result, Run run) {
  const QStringList lines = RunReportLines(result);
  QString status = Shown(result.summary);
  int not_done = 0;
  for (const CharacterOutcome& outcome : result.outcomes) {
    if (!outcome.done()) ++not_done;
  }
  if (!lines.isEmpty()) {
    const QString what = run == Run::kPatch ? QStringLiteral("not patched")
                                            : QStringLiteral("not un-patched");
    status += QStringLiteral("\n");
    if (not_done > 0) {
      status += QStringLiteral("%1 %2, ").arg(not_done).arg(what);
    }
    status += QStringLiteral("see the report window for details");
  }
  SetStatus(status);

  // The report window carries the missing-move lines of a patch run and,
  // after them, every character that was not done, with its reason.
  QString report = run == Run::kPatch ? Shown(result.missing_moves) : QString();
  if (!lines.isEmpty()) {
    if (!report.isEmpty()) report += QStringLiteral("\n\n");
    report += lines.join(QLatin1Char('\n'));
  }
  if (!report.isEmpty()) text_window_->ShowText(report);
}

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
    // An empty setting leaves the item as it was.
    if (directory.empty()) continue;
    r.action->setText(MenuCaption(Shown(directory)));
    r.action->setData(QByteArray::fromStdString(directory));
  }
}

void MainWindow::OnRecentDirectory(QAction* action) {
  if (run_ != Run::kNone) return;
  const QByteArray directory = action->data().toByteArray();
  if (directory.isEmpty()) {
    BrowseForDirectory();
    return;
  }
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
  ScanDirectory(folder->toStdString());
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
  ShowScanResults(scan->recent_directories);
}

void MainWindow::ShowScanResults(const Status& recent_directories) {
  UpdateCountLabel();
  if (entries_.empty()) {
    dialogs_.Error(kNoCharactersFoundTitle,
                   WithNewlines(QString::fromLatin1(kNoCharactersFoundText)));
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
}

// --- Character list --------------------------------------------------------

void MainWindow::RefillList() {
  const QSignalBlocker blocker(character_list_);
  character_list_->clear();
  for (const CharacterEntry& entry : entries_) {
    auto* item = new QListWidgetItem(Shown(entry.shown_name), character_list_);
    item->setSelected(entry.selected);
  }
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
  count_label_->setText(QStringLiteral("Characters (%1/%2):")
                            .arg(SelectedCount())
                            .arg(static_cast<qsizetype>(entries_.size())));
}

int32_t MainWindow::SelectedCount() const { return CountSelected(entries_); }

void MainWindow::OpenCharacterMenu(const QPoint& /*pos*/) {
  if (run_ != Run::kNone) return;
  // The commands for one character act on the line in focus; without one
  // there is nothing for them to report on.
  const bool has_focus = character_list_->currentRow() >= 0;
  character_info_action_->setEnabled(has_focus);
  check_compatibility_action_->setEnabled(has_focus);
  character_menu_->popup(QCursor::pos());
}

void MainWindow::SelectAll() {
  if (run_ != Run::kNone) return;
  character_list_->selectAll();
  UpdateCountLabel();
}

void MainWindow::DeselectAll() {
  if (run_ != Run::kNone) return;
  character_list_->clearSelection();
  UpdateCountLabel();
}

void MainWindow::ShowCharacterInfo() {
  const int row = character_list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  const std::string& def_path = entries_[row].def_path;
  Result<std::string> bytes = fs_.ReadFile(def_path);
  const IniFile definition(bytes.ok() ? std::move(bytes).value()
                                      : std::string());
  const QString text =
      QStringLiteral("Character Display Name: ") +
      Shown(CleanDisplayName(definition)) + QStringLiteral("\nFolder Name: ") +
      Shown(ParentFolderName(def_path)) +
      QStringLiteral("\nDef File Location: ") + Shown(def_path);
  dialogs_.Message(kProgramName, text, Dialogs::Icon::kNone);
}

void MainWindow::CheckFocusedCompatibility() {
  SetHeightTwips(kCompatibilityHeightTwips);
  const int row = character_list_->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  const std::string& def_path = entries_[row].def_path;
  Result<CharacterCompatibility> answer =
      CheckCharacterCompatibility(fs_, def_path, IniFile::Load(fs_, def_path));
  if (!answer.ok()) {
    dialogs_.Error(kErrorTitle, Shown(answer.status().message()));
  } else if (answer->supported) {
    dialogs_.Information(kSupportedTitle, kSupportedText);
  } else if (answer->reason.empty()) {
    dialogs_.Error(kUnsupportedTitle, kUnsupportedText);
  } else {
    dialogs_.Error(kUnsupportedTitle, QString(kUnsupportedText) +
                                          QStringLiteral("\n\n") +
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
    dialogs_.Error(kErrorTitle, kReadMeDeletedText);
    return;
  }
  Result<std::string> bytes = fs_.ReadFile(path);
  if (!bytes.ok()) {
    dialogs_.Error(kErrorTitle, Shown(bytes.status().message()));
    return;
  }
  text_window_->ShowText(Shown(*bytes));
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

void MainWindow::SetHeightTwips(double twips) {
  height_twips_ = twips;
  setFixedHeight(TwipsToPixelsY(*this, twips));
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
  text_window_->close();
  tag_def_window_->close();
  first_run_window_->close();
  QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == patch_label_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    AskSecretPassword();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace zendri
