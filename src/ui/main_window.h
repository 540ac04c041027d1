// The main window: the character list of a chosen character directory, the
// patch chooser, the patch and un-patch runs with their progress, Stop and
// reports, and the menus of the directory button, the list and "Options".
// Everything it shows comes from the core; it gathers the user's choices and
// shows the results.
#ifndef ZENDRI_UI_MAIN_WINDOW_H_
#define ZENDRI_UI_MAIN_WINDOW_H_

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "characters/character_definition.h"
#include "characters/character_scan.h"
#include "engine/batch_run.h"
#include "foundation/file_system.h"
#include "ui/character_table.h"
#include "ui/dialogs.h"
#include "ui/tag_def_window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace zendri {

class FirstRunWindow;
class PBar;
class TextWindow;
class TrialWindow;

// The window's size in twips when nothing else is stored, and its height
// with the mismatch list in view: the window grows by the difference when
// the list comes into view.
inline constexpr double kWidthTwips = 11400;
inline constexpr double kNormalHeightTwips = 3960;
inline constexpr double kMismatchHeightTwips = 5535;

// The texts the window shows in its own words.
inline constexpr char kProgramName[] = "Zendri";
inline constexpr char kErrorTitle[] = "Error";
inline constexpr char kNoPatchChosenText[] = "No patch selected";
inline constexpr char kConfirmTitle[] = "Confirm";
inline constexpr char kConfirmUnpatchText[] =
    "Un-Patch the selected characters...Are you sure?";
inline constexpr char kBrowseTitle[] =
    "Choose the folder that holds your character folders (the game's chars "
    "folder)";
inline constexpr char kEmptyDirectoryCaption[] = "Empty";
inline constexpr char kSecretTitle[] = "Secret Area";
inline constexpr char kSecretPrompt[] = "Enter Password";
inline constexpr char kIncorrectTitle[] = "Incorrect";
inline constexpr char kIncorrectText[] = "Incorrect Password";
inline constexpr char kNoCharactersLoadedStatus[] =
    "No Character's Loaded. Select the directory where your Character Folders "
    "are located at";
inline constexpr char kSelectCharactersStatus[] =
    "Select which characters to patch";
inline constexpr char kChooseRunStatus[] =
    "Choose to either patch or un-patch your characters";
inline constexpr char kNoPatchesStatus[] =
    "No Patches were found! You must download a patch";
inline constexpr char kPatchButtonText[] = "Patch Characters";
inline constexpr char kUnpatchButtonText[] = "Un-Patch Characters";
inline constexpr char kStopButtonText[] = "Stop";
inline constexpr char kStoppingButtonText[] = "Stopping...";
inline constexpr char kMismatchCaption[] =
    "State Numbers did not match up in the following character's:";
inline constexpr char kMismatchNote[] =
    "These characters were patched, but their state numbers are not where "
    "the patch expects them: they may not tag properly in the game.";
inline constexpr char kRunReportTitle[] = "Run Report";
inline constexpr char kReadMeTitle[] = "Read Me";
// The Config.ini section that keeps the window's place and size.
inline constexpr std::string_view kWindowSection = "Window";
inline constexpr std::string_view kWindowLeftKey = "left";
inline constexpr std::string_view kWindowTopKey = "top";
inline constexpr std::string_view kWindowWidthKey = "width";
inline constexpr std::string_view kWindowHeightKey = "height";
inline constexpr std::string_view kWindowMaximizedKey = "maximized";
// The Config.ini section that keeps the engine a trial in the game runs:
// its program and its game folder.
inline constexpr std::string_view kTrialSection = "Trial";
inline constexpr std::string_view kTrialEngineKey = "engine";
inline constexpr std::string_view kTrialGameKey = "game";

// The lines of the run report: one per character that was not done
// ("skipped: DEFPATH: REASON", "failed: ..."), and one per warning about a
// character that was done ("warning: DEFPATH: TEXT"), in list order; then a
// warning when the chosen patch could not be remembered. Texts from files
// are decoded for showing. Pure.
QStringList RunReportLines(const BatchResult& result);

// The status line after a run that was not refused, counts written in
// English ("1,958"): after Stop "Stopped: 305 of 1,958 patched, 2 skipped,
// 1,651 not reached"; otherwise the run's summary, after "Nothing was
// patched: 3 skipped" when nothing was done. `unpatch` says "un-patched".
// Pure.
QString RunStatusText(const BatchResult& result, bool unpatch);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Which run is in progress.
  enum class Run { kNone, kPatch, kUnpatch };

  // Starts the program in `program_folder` (patches, Config.ini and the
  // read-me are there): sets the caption, lists the patches and preselects
  // the last one used, restores the name display option, sets the guidance
  // text and writes the location file with `executable_path` (a failure to
  // write it is ignored; an empty path writes none, for a window that is
  // not the installed program). No directory is scanned. The first-run window
  // opens with this window while Config.ini is missing or empty. Every
  // message and question goes through `dialogs`; `fs` and `dialogs` must
  // outlive the window.
  MainWindow(FileSystem& fs, Dialogs& dialogs, std::string program_folder,
             std::string executable_path, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Fills the patch chooser from the program folder and chooses the title
  // of the patch the last run used, else the first title; sets the label
  // above the chooser.
  void CheckPatches();
  // Sets the status line to the guidance that fits: no characters loaded,
  // select characters, choose a run, or no patches found (the last rule
  // that holds wins).
  void SmartStatus();
  // The status line and the bar for the character in hand.
  void Progress(int32_t done, int32_t total, std::string_view shown_name);

  // Empties the list and scans `directory`, as choosing it from the
  // directory menu does: the list, the count label, "No Character's Found"
  // (naming the folder) when nothing is there, and the guidance text.
  void ScanDirectory(const std::string& directory);
  // A folder the user chose (picker or drop): a game folder that holds a
  // chars folder is offered that folder instead; then ScanDirectory.
  void OpenChosenFolder(const std::string& folder);
  // Scans the character directory scanned last (Directories/dir1), as the
  // program does at start; nothing when none is stored.
  void RestoreLastDirectory();
  // The report of the last run that had one ("" when none has).
  const QString& last_report() const { return last_report_; }

  Run run_in_progress() const { return run_; }
  // A trial in the game is under way (it runs beside no patch run).
  bool trial_in_progress() const { return trial_running_; }
  // The character list as the window holds it.
  const std::vector<CharacterEntry>& entries() const { return entries_; }
  NameDisplayOption name_display_option() const { return name_option_; }

  // The run report; the read-me has a window of its own.
  TextWindow* text_window() const { return text_window_; }
  TextWindow* readme_window() const { return readme_window_; }
  TagDefWindow* tag_def_window() const { return tag_def_window_; }
  FirstRunWindow* first_run_window() const { return first_run_window_; }
  TrialWindow* trial_window() const { return trial_window_; }

 signals:
  // A character of a run is finished; the list already shows it deselected.
  // Emitted while the run is in progress.
  void characterDone(int index);
  // A run has ended and the window shows its results.
  void runFinished();
  // A trial in the game has ended and its window shows what it showed.
  void trialFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  // Coming back to the window looks at the tag states again: patches and
  // un-patches made outside it show.
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Closing during a run stops the run after the character in hand and
  // closes the window when it has ended. Closing the window keeps its place
  // and size in Config.ini and closes every other window of the program.
  void closeEvent(QCloseEvent* event) override;
  // A folder dropped on the window is opened as the character directory.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // A right click on the label above the patch chooser opens the secret
  // area prompt; Enter presses the button in focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class RunView;

  void BuildWidgets();
  void BuildMenus();

  // Run buttons.
  void OnPatchClicked();
  void OnUnpatchClicked();
  // The work of a run, on the run's own thread, over the window's copy of
  // the list.
  using RunWork = std::function<Result<BatchResult>(
      std::vector<CharacterEntry>& entries, RunObserver& observer)>;
  void RefuseBeforeRun(const char* reason);
  // Starts `work` on a thread of its own; the window stays live and shows
  // the run through RunView until FinishRun.
  void StartRun(Run run, RunWork work);
  void FinishRun(Result<BatchResult> result);
  // What RunView hands on, on the window's thread.
  struct RunNews;
  void ShowRunNews(RunNews news);
  void SyncListSelection();
  // The last run's outcome of a character as its row shows it.
  struct RowResult {
    QString text;
    bool problem = false;
  };
  static RowResult OutcomeOfRow(const CharacterOutcome& outcome,
                                bool mismatched, bool missing_moves);
  // Asks a run at work to stop and waits for its thread to end.
  void StopRunAndWait();
  void BeginRun(Run run);
  void EndRun();
  void RequestStop();
  void ShowRunResults(const BatchResult& result, Run run);
  void ShowRunRefusal(const Status& status);
  void ShowLastReport();
  void SaveLastReport();
  // Shows or hides the area below the list, after its lists were filled or
  // emptied, and names its tabs with their counts.
  void ShowMismatchArea(bool shown);
  void ClearResultsArea();

  // Directory menu.
  void RefreshRecentDirectories();
  void OnRecentDirectory(QAction* action);
  void BrowseForDirectory();
  void ShowScanResults(const std::string& searched,
                       const Status& recent_directories);
  void SetNameDisplayOption(NameDisplayOption option);

  // Character list and its menu.
  void RefillList();
  // What each row shows: the shown name, with the definition's file name
  // when another row shows the same name (its folder too when that row's
  // file has the same name); the folder and definition; the author; whether
  // it has a tag variant; the last run's outcome.
  std::vector<CharacterRow> BuildRows();
  // The rows again after the disk may have changed (a run's end).
  void UpdateRowTexts();
  void ApplyFilter();
  // Ticks or unticks every row shown.
  void SelectShown(bool select);
  int CharacterMenuRow() const;
  void OnTicksChanged();
  void UpdateCountLabel();
  // The pane below the list: all about the current row.
  void UpdateDetails();
  void OpenCharacterMenu(const QPoint& pos);
  void SelectAll();
  void DeselectAll();
  void ShowCharacterInfo();
  void CheckFocusedCompatibility();
  int32_t SelectedCount() const;

  // Trial in the game (main_window_trial.cc).
  class TrialView;
  void ChooseTrialEngine();
  void ChooseTrialGameFolder();
  // The definitions a trial would take: the ticked characters, else the
  // one at `menu_row` (-1 for none).
  std::vector<std::string> TrialDefinitions(int menu_row) const;
  // Why a trial of `defs` cannot start now; "" when it can.
  QString TrialRefusal(const std::vector<std::string>& defs) const;
  // Both "Try in the Game" actions follow the settings, the ticks and the
  // runs: disabled with the reason in their text, or a Stop during a trial.
  void UpdateTrialActions();
  void OnTryInGame(int menu_row);
  void StartTrial(std::vector<std::string> defs);
  void StopTrial();
  void StopTrialAndWait();
  void ShowTrialProgress(const QString& status, int percent);
  struct TrialEnd;
  void FinishTrial(TrialEnd end);

  // The rest.
  void ShowPatchInfo();
  void ShowReadMe();
  void ShowAbout();
  void AskSecretPassword();
  void RestoreGeometry();
  void SaveGeometry();
  void SetStatus(const QString& text);
  // The title the chooser shows, as the patch file holds it.
  std::string ChosenTitle() const;

  FileSystem& fs_;
  Dialogs& dialogs_;
  const std::string program_folder_;
  const std::string config_path_;

  std::vector<CharacterEntry> entries_;
  // Per entry: it has a tag variant beside it; its author.
  std::vector<bool> tagged_;
  std::vector<QString> authors_;
  // The last run's outcome per definition path; it stays while the list is
  // made again (another name option) and goes with another directory.
  std::map<std::string, RowResult> results_;
  // The character directory the list was scanned from; "" while none is.
  std::string directory_;
  // The chooser's titles as the patch files hold them (the chooser shows
  // them decoded).
  std::vector<std::string> titles_;
  NameDisplayOption name_option_ = NameDisplayOption::kByDisplayName;
  Run run_ = Run::kNone;
  bool stop_requested_ = false;
  // Read by the run's thread between characters.
  std::atomic<bool> stop_flag_{false};
  std::thread worker_;
  // The list as the run walks it; only the run's thread touches it until
  // the run has ended.
  std::vector<CharacterEntry> run_entries_;
  bool close_when_run_ends_ = false;
  bool first_run_pending_ = false;
  // How much the window grew when the mismatch list came into view.
  int mismatch_growth_ = 0;
  // The row the character menu was opened over; -1 for none.
  int menu_row_ = -1;
  QString last_report_;
  std::vector<TagDefWindow::Caution> run_cautions_;

  bool trial_running_ = false;
  // Read by the trial's thread while a match runs.
  std::atomic<bool> trial_stop_{false};
  std::thread trial_worker_;

  QLabel* count_label_ = nullptr;
  QLineEdit* filter_edit_ = nullptr;
  CharacterTableModel* model_ = nullptr;
  CharacterFilterModel* proxy_ = nullptr;
  CharacterTableView* character_table_ = nullptr;
  QLabel* details_label_ = nullptr;
  QCheckBox* problems_only_box_ = nullptr;
  QPushButton* select_all_button_ = nullptr;
  QPushButton* deselect_all_button_ = nullptr;
  QPushButton* directory_button_ = nullptr;
  QLabel* patch_label_ = nullptr;
  QComboBox* patch_combo_ = nullptr;
  QPushButton* patch_info_button_ = nullptr;
  PBar* progress_bar_ = nullptr;
  QPushButton* patch_button_ = nullptr;
  QPushButton* unpatch_button_ = nullptr;
  QLabel* status_label_ = nullptr;
  QWidget* mismatch_panel_ = nullptr;
  QLabel* mismatch_label_ = nullptr;
  QListWidget* mismatch_list_ = nullptr;
  QListWidget* missing_moves_list_ = nullptr;
  // The definitions the last scan could not read, with the reasons.
  QListWidget* unreadable_list_ = nullptr;
  QTabWidget* results_tabs_ = nullptr;
  QSplitter* results_splitter_ = nullptr;

  QMenu* directory_menu_ = nullptr;
  QAction* directory1_action_ = nullptr;
  QAction* directory2_action_ = nullptr;
  QAction* by_display_name_action_ = nullptr;
  QAction* by_folder_name_action_ = nullptr;
  QMenu* character_menu_ = nullptr;
  QAction* character_info_action_ = nullptr;
  QAction* check_compatibility_action_ = nullptr;
  QAction* save_report_action_ = nullptr;
  QAction* trial_engine_action_ = nullptr;
  QAction* trial_game_action_ = nullptr;
  // In the Options menu (the ticked characters) and in the list's menu (the
  // ticked ones, else the row under the pointer).
  QAction* try_in_game_action_ = nullptr;
  QAction* try_row_in_game_action_ = nullptr;

  TextWindow* text_window_ = nullptr;
  TextWindow* readme_window_ = nullptr;
  TagDefWindow* tag_def_window_ = nullptr;
  FirstRunWindow* first_run_window_ = nullptr;
  TrialWindow* trial_window_ = nullptr;
};

}  // namespace zendri

#endif  // ZENDRI_UI_MAIN_WINDOW_H_
