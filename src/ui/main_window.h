// The main window: the character list of a chosen character directory, the
// patch chooser, the patch and un-patch runs with their progress, Stop and
// reports, and the menus of the directory button, the list and "Options".
// Everything it shows comes from the core; it gathers the user's choices and
// shows the results.
#ifndef ZENDRI_UI_MAIN_WINDOW_H_
#define ZENDRI_UI_MAIN_WINDOW_H_

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "characters/character_definition.h"
#include "characters/character_scan.h"
#include "engine/batch_run.h"
#include "foundation/file_system.h"
#include "ui/dialogs.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace zendri {

class FirstRunWindow;
class PBar;
class TagDefWindow;
class TextWindow;

// The window's heights in twips: at rest (the mismatch list out of view),
// after Check Compatibility, and with the mismatch list in view.
inline constexpr double kNormalHeightTwips = 3960;
inline constexpr double kCompatibilityHeightTwips = 4275;
inline constexpr double kMismatchHeightTwips = 5535;

// The texts the window shows in its own words.
inline constexpr char kProgramName[] = "Zendri";
inline constexpr char kErrorTitle[] = "Error";
inline constexpr char kNoPatchChosenText[] = "No patch selected";
inline constexpr char kReadMeDeletedText[] =
    "The Read Me file has been deleted";
inline constexpr char kConfirmTitle[] = "Confirm";
inline constexpr char kConfirmUnpatchText[] =
    "Un-Patch the selected characters...Are you sure?";
inline constexpr char kBrowseTitle[] = "This is the title";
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

// The lines of the run report: one per character that was not done
// ("skipped: DEFPATH: REASON", "failed: ..."), and one per warning about a
// character that was done ("warning: DEFPATH: TEXT"), in list order; then a
// warning when the chosen patch could not be remembered. Texts from files
// are decoded for showing. Pure.
QStringList RunReportLines(const BatchResult& result);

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
  // when nothing is there, and the guidance text.
  void ScanDirectory(const std::string& directory);

  Run run_in_progress() const { return run_; }
  // The character list as the window holds it.
  const std::vector<CharacterEntry>& entries() const { return entries_; }
  NameDisplayOption name_display_option() const { return name_option_; }
  // The window's height in twips as last set (3960, 4275 or 5535).
  double height_twips() const { return height_twips_; }

  TextWindow* text_window() const { return text_window_; }
  TagDefWindow* tag_def_window() const { return tag_def_window_; }
  FirstRunWindow* first_run_window() const { return first_run_window_; }

 signals:
  // A character of a run is finished; the list already shows it deselected.
  // Emitted while the run is in progress.
  void characterDone(int index);
  // A run has ended and the window shows its results.
  void runFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing during a run stops the run after the character in hand and
  // closes the window when it has ended. Closing the window closes every
  // other window of the program.
  void closeEvent(QCloseEvent* event) override;
  // A right click on the label above the patch chooser opens the secret
  // area prompt.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class RunView;

  void BuildWidgets();
  void BuildMenus();

  // Run buttons.
  void OnPatchClicked();
  void OnUnpatchClicked();
  void BeginRun(Run run);
  void EndRun();
  void RequestStop();
  void ShowRunResults(const BatchResult& result, Run run);
  void ShowRunRefusal(const Status& status);

  // Directory menu.
  void RefreshRecentDirectories();
  void OnRecentDirectory(QAction* action);
  void BrowseForDirectory();
  void ShowScanResults(const Status& recent_directories);
  void SetNameDisplayOption(NameDisplayOption option);

  // Character list and its menu.
  void RefillList();
  void OnListSelectionChanged();
  void UpdateCountLabel();
  void OpenCharacterMenu(const QPoint& pos);
  void SelectAll();
  void DeselectAll();
  void ShowCharacterInfo();
  void CheckFocusedCompatibility();
  int32_t SelectedCount() const;

  // The rest.
  void ShowPatchInfo();
  void ShowReadMe();
  void ShowAbout();
  void AskSecretPassword();
  void SetHeightTwips(double twips);
  void SetStatus(const QString& text);
  // The title the chooser shows, as the patch file holds it.
  std::string ChosenTitle() const;

  FileSystem& fs_;
  Dialogs& dialogs_;
  const std::string program_folder_;
  const std::string config_path_;

  std::vector<CharacterEntry> entries_;
  // The character directory the list was scanned from; "" while none is.
  std::string directory_;
  // The chooser's titles as the patch files hold them (the chooser shows
  // them decoded).
  std::vector<std::string> titles_;
  NameDisplayOption name_option_ = NameDisplayOption::kByDisplayName;
  Run run_ = Run::kNone;
  bool stop_requested_ = false;
  bool close_when_run_ends_ = false;
  bool first_run_pending_ = false;
  double height_twips_ = kNormalHeightTwips;

  QLabel* count_label_ = nullptr;
  QListWidget* character_list_ = nullptr;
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
  QLabel* mismatch_label_ = nullptr;
  QListWidget* mismatch_list_ = nullptr;

  QMenu* directory_menu_ = nullptr;
  QAction* directory1_action_ = nullptr;
  QAction* directory2_action_ = nullptr;
  QAction* by_display_name_action_ = nullptr;
  QAction* by_folder_name_action_ = nullptr;
  QMenu* character_menu_ = nullptr;
  QAction* character_info_action_ = nullptr;
  QAction* check_compatibility_action_ = nullptr;

  TextWindow* text_window_ = nullptr;
  TagDefWindow* tag_def_window_ = nullptr;
  FirstRunWindow* first_run_window_ = nullptr;
};

}  // namespace zendri

#endif  // ZENDRI_UI_MAIN_WINDOW_H_
