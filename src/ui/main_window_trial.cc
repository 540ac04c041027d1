// A trial in the game from the main window: the engine and game folder
// kept in the options, the "Try in the Game" actions, the trial on a thread
// of its own with its progress in the status line, Stop, and the trial
// window at its end.
#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/progressbar/progress_bar.h"
#include "engine/patch_character.h"
#include "foundation/ini.h"
#include "patches/patch_catalogue.h"
#include "trial/trial.h"
#include "trial/trial_report.h"
#include "ui/main_window.h"
#include "ui/shown_text.h"
#include "ui/trial_window.h"

namespace zendri {
namespace {

// Takes one trial from menu click to verdict across two threads. OnTryInGame collects the
// characters, asks TrialRefusal whether a trial may begin, and hands over to StartTrial; during a
// trial the same click asks for a stop instead. StartTrial copies the settings, locks the patch
// controls and starts the worker, whose TrialView posts progress to ShowTrialProgress and whose
// last act is to post FinishTrial. The flag trial_running_ belongs to the window's thread, while
// trial_stop_ is atomic because both threads use it. FinishTrial joins the worker before it clears
// trial_running_, so the next start finds trial_worker_ free.
constexpr char kTryInGameText[] = "Try in the Game...";
constexpr char kStopTrialText[] = "Stop Trying in the Game";
constexpr char kStoppingTrialText[] = "Stopping the Trial...";
#ifdef _WIN32
constexpr char kProgramFilter[] = "Programs (*.exe);;All files (*)";
#else
constexpr char kProgramFilter[] = "All files (*)";
#endif

}  // namespace

// What the trial's thread hands the window when the trial has ended.
struct MainWindow::TrialEnd {
  // Holds a placeholder until the worker replaces it, either with the status of a patch that did
  // not load or with what RunTrial returned.
  Result<TrialResult> result = Status::Ok();
  std::string text;  // the trial as the command line prints it
};

// Every call comes on the trial's thread. It writes the trial's text as it
// goes, and hands the window the status line and the bar's value by a
// queued call, which is dropped if the window is gone by then.
class MainWindow::TrialView : public TrialObserver {
 public:
  TrialView(MainWindow& window, const std::atomic<bool>& stop)
      : window_(window), stop_(stop) {}

  void OnScratchFolder(const std::string& path) override {
    text_ += ScratchFolderText(path);
  }
  void OnWarning(const std::string& text) override {
    text_ += WarningText(text);
  }
  // The bar counts the matches finished before this one: the start of match 2 of 3 gives (2 - 1) *
  // 100 / 3 = 33. A plan of zero matches gives 0 and avoids a division by zero.
  void OnMatchStart(const MatchPlan& plan) override {
    text_ += MatchStartText(plan);
    // The title must be filled in last: a "%1" inside it would otherwise be replaced by the next
    // arg call.
    Tell(QStringLiteral("Trying in the game: match %1 of %2 (%3)...")
             .arg(plan.number)
             .arg(plan.of)
             .arg(Shown(plan.title)),
         plan.of > 0 ? (plan.number - 1) * 100 / plan.of : 0);
  }
  // Counts this match as done, so match 2 of 3 gives 2 * 100 / 3 = 66 and the last one gives 100.
  void OnMatchDone(const MatchResult& match) override {
    text_ += MatchResultText(match);
    const MatchPlan& plan = match.plan;
    Tell(QStringLiteral("Trying in the game: match %1 of %2 done")
             .arg(plan.number)
             .arg(plan.of),
         plan.of > 0 ? plan.number * 100 / plan.of : 100);
  }
  bool StopRequested() override { return stop_.load(); }

  std::string& text() { return text_; }

 private:
  // The queued call returns at once, so the trial does not wait for the window to repaint. The
  // lambda holds the window's pointer and its own copies, not this view, which may be gone when
  // the call runs.
  void Tell(QString status, int percent) {
    MainWindow* window = &window_;
    QMetaObject::invokeMethod(
        window,
        [window, status = std::move(status), percent] {
          window->ShowTrialProgress(status, percent);
        },
        Qt::QueuedConnection);
  }

  MainWindow& window_;
  const std::atomic<bool>& stop_;
  // Used on the trial's thread alone, so it needs no lock; the worker moves it out after RunTrial
  // returns.
  std::string text_;
};

void MainWindow::ChooseTrialEngine() {
  const std::string stored =
      ReadIniValue(fs_, config_path_, kTrialSection, kTrialEngineKey);
  const std::optional<QString> engine = dialogs_.PickFile(
      QStringLiteral("Choose the engine's program for trials in the game"),
      QString::fromLatin1(kProgramFilter), Shown(stored));
  if (!engine || engine->isEmpty()) return;
  const Status written = WriteIniValue(fs_, config_path_, kTrialSection,
                                       kTrialEngineKey, engine->toStdString());
  // A failed write is reported but does not end the method: the actions are still refreshed, and
  // TrialRefusal reads the setting back from the file.
  if (!written.ok()) {
    dialogs_.Error(kErrorTitle, QStringLiteral("The engine was not kept: ") +
                                    Shown(written.ToString()));
  }
  UpdateTrialActions();
}

void MainWindow::ChooseTrialGameFolder() {
  const std::optional<QString> folder = dialogs_.PickFolder(
      QStringLiteral("Choose the engine's game folder (with data, font and "
                     "stages) for trials in the game"));
  if (!folder || folder->isEmpty()) return;
  const Status written = WriteIniValue(fs_, config_path_, kTrialSection,
                                       kTrialGameKey, folder->toStdString());
  if (!written.ok()) {
    dialogs_.Error(kErrorTitle,
                   QStringLiteral("The game folder was not kept: ") +
                       Shown(written.ToString()));
  }
  UpdateTrialActions();
}

// Ticked characters win; the menu's row counts only when nothing is ticked. The row indexes
// entries_ directly, so it must not be a row of the sorted or filtered table. A row of -1, or one
// past the end, adds nothing, and the result may be empty.
std::vector<std::string> MainWindow::TrialDefinitions(int menu_row) const {
  std::vector<std::string> defs;
  for (const CharacterEntry& entry : entries_) {
    if (entry.selected) defs.push_back(entry.def_path);
  }
  if (defs.empty() && menu_row >= 0 &&
      static_cast<size_t>(menu_row) < entries_.size()) {
    defs.push_back(entries_[static_cast<size_t>(menu_row)].def_path);
  }
  return defs;
}

// An empty string means the trial may start; otherwise the first check that fails gives the
// reason. The text is put in brackets in the menu and after "Not tried in the game: " in the
// status line, so it must read well in both.
QString MainWindow::TrialRefusal(const std::vector<std::string>& defs) const {
  if (run_ != Run::kNone) return QStringLiteral("a run is under way");
  if (trial_running_) return QStringLiteral("a trial is under way");
  const bool engine =
      !ReadIniValue(fs_, config_path_, kTrialSection, kTrialEngineKey).empty();
  const bool game =
      !ReadIniValue(fs_, config_path_, kTrialSection, kTrialGameKey).empty();
  if (!engine && !game) {
    return QStringLiteral("set the engine and its game folder under Options");
  }
  if (!engine) return QStringLiteral("set the engine under Options");
  if (!game) return QStringLiteral("set the game folder under Options");
  if (ChosenTitle().empty()) return QStringLiteral("choose a patch");
  if (defs.empty()) return QStringLiteral("tick one or two characters");
  if (defs.size() > 2) {
    return QStringLiteral("it takes one or two characters, %1 are ticked")
        .arg(QLocale(QLocale::English)
                 .toString(static_cast<qsizetype>(defs.size())));
  }
  return QString();
}

void MainWindow::UpdateTrialActions() {
  // The Options action has no row and passes -1; the list's action passes the row its menu belongs
  // to. With nothing ticked, one can be enabled while the other is refused.
  const std::pair<QAction*, int> actions[] = {
      {try_in_game_action_, -1}, {try_row_in_game_action_, CharacterMenuRow()}};
  for (const auto& [action, row] : actions) {
    // During a trial both actions turn into the stop command, and go grey once a stop has been
    // asked for.
    if (trial_running_) {
      const bool stopping = trial_stop_.load();
      action->setText(
          QString::fromLatin1(stopping ? kStoppingTrialText : kStopTrialText));
      action->setEnabled(!stopping);
      continue;
    }
    const QString refusal = TrialRefusal(TrialDefinitions(row));
    action->setEnabled(refusal.isEmpty());
    action->setText(refusal.isEmpty()
                        ? QString::fromLatin1(kTryInGameText)
                        : QStringLiteral("Try in the Game (%1)").arg(refusal));
  }
  // The options stay as they are while a trial uses them.
  trial_engine_action_->setEnabled(!trial_running_);
  trial_game_action_->setEnabled(!trial_running_);
}

void MainWindow::OnTryInGame(int menu_row) {
  if (trial_running_) {
    StopTrial();
    return;
  }
  std::vector<std::string> defs = TrialDefinitions(menu_row);
  // Asked again at the click, because the action's enabled state only shows how things stood at
  // the last UpdateTrialActions.
  const QString refusal = TrialRefusal(defs);
  if (!refusal.isEmpty()) {
    SetStatus(QStringLiteral("Not tried in the game: ") + refusal);
    UpdateTrialActions();
    return;
  }
  StartTrial(std::move(defs));
}

void MainWindow::StartTrial(std::vector<std::string> defs) {
  TrialOptions options;
  options.engine =
      ReadIniValue(fs_, config_path_, kTrialSection, kTrialEngineKey);
  options.game_folder =
      ReadIniValue(fs_, config_path_, kTrialSection, kTrialGameKey);
  options.defs = std::move(defs);
  // Read here, on the window's thread, and captured by value so the worker does not have to ask
  // the window for it.
  const std::string title = ChosenTitle();
  trial_running_ = true;
  // Must be cleared before the thread starts, or a stop left over from an earlier trial would end
  // this one.
  trial_stop_.store(false);
  // A patch run would change the characters the trial copies.
  patch_button_->setEnabled(false);
  unpatch_button_->setEnabled(false);
  patch_combo_->setEnabled(false);
  trial_window_->close();
  progress_bar_->SetValue(0);
  SetStatus(QStringLiteral("Trying in the game: getting ready..."));
  UpdateTrialActions();
  // Assigning to a std::thread that is still joinable ends the program. That cannot happen through
  // OnTryInGame, as trial_running_ refuses a second start until FinishTrial has joined the last
  // worker.
  trial_worker_ = std::thread([this, options = std::move(options), title] {
    auto end = std::make_shared<TrialEnd>();
    Result<std::string> path = FindPatchFile(fs_, program_folder_, title);
    // A path that was not found passes its status on as the patch's, so the one check below covers
    // both failures.
    Result<LoadedPatch> patch = path.ok() ? LoadPatch(fs_, path.value())
                                          : Result<LoadedPatch>(path.status());
    if (!patch.ok()) {
      end->result = patch.status();
    } else {
      TrialView view(*this, trial_stop_);
      end->result = RunTrial(fs_, patch.value(), options, view);
      end->text = std::move(view.text());
    }
    // Posted last from this thread, so it reaches the window after the progress calls the view
    // queued. The worker does not touch the result again, which lets FinishTrial move it out.
    QMetaObject::invokeMethod(
        this, [this, end] { FinishTrial(std::move(*end)); },
        Qt::QueuedConnection);
  });
}

// Only raises the flag and returns, so the window stays live; the worker ends when RunTrial heeds
// StopRequested, and FinishTrial then restores the controls.
void MainWindow::StopTrial() {
  if (!trial_running_ || trial_stop_.load()) return;
  trial_stop_.store(true);
  SetStatus(QStringLiteral("Trying in the game: stopping..."));
  UpdateTrialActions();
}

void MainWindow::StopTrialAndWait() {
  if (!trial_worker_.joinable()) return;
  trial_stop_.store(true);
  // Blocks until the worker has ended, since it uses this window's members and a joinable
  // std::thread must not be destroyed. A FinishTrial already queued then finds nothing left to
  // join.
  trial_worker_.join();
}

void MainWindow::ShowTrialProgress(const QString& status, int percent) {
  if (!trial_running_) return;
  // After a stop request the "stopping..." text stays, though the bar still follows progress calls
  // already queued.
  if (!trial_stop_.load()) SetStatus(status);
  progress_bar_->SetValue(percent);
}

void MainWindow::FinishTrial(TrialEnd end) {
  // The wait is short, because posting this call was the worker's last step.
  if (trial_worker_.joinable()) trial_worker_.join();
  // A trial the closing window stopped shows nothing.
  if (!trial_running_) return;
  trial_running_ = false;
  trial_stop_.store(false);
  patch_button_->setEnabled(true);
  unpatch_button_->setEnabled(true);
  patch_combo_->setEnabled(true);
  UpdateTrialActions();
  QString verdict;
  QStringList pictures;
  if (!end.result.ok()) {
    verdict = QStringLiteral("The trial could not start: ") +
              Shown(end.result.status().ToString());
    progress_bar_->SetValue(0);
  } else {
    const TrialResult& trial = end.result.value();
    end.text += TrialEndText(trial);
    int failed = 0;
    for (const MatchResult& match : trial.matches) {
      if (!match.passed()) ++failed;
      pictures.push_back(Shown(match.picture_path));
    }
    const int played = static_cast<int>(trial.matches.size());
    // The planned number comes from the first match's plan; with no match played it is unknown and
    // shown as 0. A stop after two of three reads "2 of 3 matches played".
    const int planned = trial.matches.empty() ? 0 : trial.matches[0].plan.of;
    // Tested before passed(), so a stopped trial is reported as stopped whatever its matches gave.
    if (trial.stopped) {
      verdict = QStringLiteral("Trial stopped: %1 of %2 matches played")
                    .arg(played)
                    .arg(planned);
    } else if (trial.passed()) {
      verdict =
          QStringLiteral("Trial passed: all %1 matches passed").arg(played);
    } else {
      verdict = QStringLiteral("Trial failed: %1 of %2 matches failed")
                    .arg(failed)
                    .arg(played);
      for (const std::string& failure : trial.failures) {
        verdict += QStringLiteral("\n") + Shown(failure);
      }
    }
  }
  // The status line takes the verdict's first line; the failures added below it appear in the
  // trial window.
  SetStatus(verdict.section(QLatin1Char('\n'), 0, 0));
  trial_window_->ShowTrial(verdict, Shown(end.text), pictures);
  // Sent last, when the controls, the status and the trial window already show the outcome.
  emit trialFinished();
}

}  // namespace zendri
