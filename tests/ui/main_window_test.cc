#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "characters/select_list.h"
#include "controls/progressbar/progress_bar.h"
#include "controls/progressbar/twips.h"
#include "foundation/file_system.h"
#include "foundation/folder_lock.h"
#include "foundation/ini.h"
#include "foundation/password.h"
#include "foundation/paths.h"
#include "foundation/program_folder.h"
#include "scrambler/scrambled_texts.h"
#include "support/real_disk_file_system.h"
#include "support/test_support.h"
#include "trial/stand_in.h"
#include "ui/character_table.h"
#include "ui/first_run_window.h"
#include "ui/scripted_dialogs.h"
#include "ui/tag_def_window.h"
#include "ui/text_window.h"
#include "ui/trial_window.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;
using testing::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

#ifdef _WIN32
// The location file is C:\zendri.ini there, outside the test's folder: the
// windows of these tests write none.
constexpr char kExecutable[] = "";
#else
// Handed to each window that Open() makes. Being non-empty here, it makes the start write a
// location file, which FirstStartInAnEmptyProgramFolder reads back from xdg/zendri.ini and
// compares with this text.
constexpr char kExecutable[] = "/opt/zendri/zendri";
#endif

// fromStdString() reads the bytes as UTF-8, so paths and texts kept in std::string can be compared
// directly with what widgets and dialogs report as QString.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Works on its own copy, so the caller's path stays as it was. Where kPathSeparator is itself a
// slash the result equals the input, which lets one expectation serve both kinds of platform.
std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '/') c = kPathSeparator;
  }
  return path;
}

// A command file with `blocks` distinct command names before [Statedef -1].
std::string CommandFile(int blocks) {
  // The numbers make each name distinct: CommandFile(2) holds move_1 and move_2, then the header,
  // and CommandFile(0) holds the header alone. Line ends are CR LF, as in the other files these
  // tests write.
  std::string text;
  for (int i = 1; i <= blocks; ++i) {
    text += "[Command]\r\nname = \"move_" + std::to_string(i) +
            "\"\r\ncommand = ~D, DF, F, x\r\n\r\n";
  }
  return text + "[Statedef -1]\r\n";
}

// The real disk, one thread at a time, holding back every look at a file
// whose path ends in the text given to Hold() until Release(): a test keeps
// a run inside one character while the window works.
class HoldingFileSystem : public testing::RealDiskFileSystem {
 public:
  // Clears the hold as the object goes, for tests that set one and never reached their own
  // Release(). Windows are locals of a test body while this object belongs to the fixture, so a
  // window and its run are gone before this happens.
  ~HoldingFileSystem() override { Release(); }

  // The text is compared with the end of a path: "moss_tag.def" holds chars/moss/moss_tag.def but
  // lets chars/moss/moss.def through. Nobody is woken here, because a new hold matters only to
  // calls that come later. An empty text holds nothing.
  void Hold(std::string held) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = std::move(held);
  }
  // Returns once a look at the held file is waiting.
  void WaitUntilHolding() {
    // The predicate is tested before the first sleep, so this returns at once when a look is
    // already being held. There is no time limit: call it only when a run is certain to reach the
    // held file.
    std::unique_lock<std::mutex> lock(mutex_);
    holding_changed_.wait(lock, [&] { return holding_ > 0; });
  }
  // Clearing held_ is what lets waiters go, since their predicate asks for an empty text; the
  // notification merely makes them look again. It is sent after the lock is dropped, so a woken
  // thread can take the mutex straight away. Calling it with nothing held does no harm.
  void Release() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      held_.clear();
    }
    released_.notify_all();
  }
  // Like the other overrides, it waits before it passes the call on. While a test looks around,
  // the held operation has therefore not touched the disk, and it then runs in full after
  // Release().
  Result<std::string> ReadFile(const std::string& path) override {
    Wait(path);
    return RealDiskFileSystem::ReadFile(path);
  }
  FileInfo Stat(const std::string& path) override {
    // An un-patch looks at the tag variant before it reads anything.
    Wait(path);
    return RealDiskFileSystem::Stat(path);
  }
  Result<FileInfo> TryStat(const std::string& path) override {
    Wait(path);
    return RealDiskFileSystem::TryStat(path);
  }
  // A patch run writes a character's tag definition while it has that
  // character in hand, after the whole run's first look at every one.
  Status WriteFileAtomic(const std::string& path,
                         std::string_view data) override {
    Wait(path);
    return RealDiskFileSystem::WriteFileAtomic(path, data);
  }
  Status WriteFileAtomicLike(const std::string& path, std::string_view data,
                             const std::string& like) override {
    Wait(path);
    return RealDiskFileSystem::WriteFileAtomicLike(path, data, like);
  }
  // A run's own writes leave their flush to the run's end.
  Status WriteFileAtomicUnflushed(const std::string& path,
                                  std::string_view data,
                                  const std::string& like) override {
    Wait(path);
    return RealDiskFileSystem::WriteFileAtomicUnflushed(path, data, like);
  }

 private:
  // Paths that do not match leave at once. A match is counted in holding_ first and announced,
  // which wakes WaitUntilHolding(), and then sleeps. The sleep gives up mutex_, without which
  // Release() could never get in to clear held_. The count drops again under the lock once the
  // wait is over.
  void Wait(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_.empty() || !path.ends_with(held_)) return;
    ++holding_;
    holding_changed_.notify_all();
    released_.wait(lock, [&] { return held_.empty(); });
    --holding_;
  }

  // Guards held_ and holding_, which the test's thread and the thread of a run both touch. The two
  // condition variables carry opposite news: released_ goes from the test to the run,
  // holding_changed_ from the run to the test.
  std::mutex mutex_;
  std::condition_variable released_;
  std::condition_variable holding_changed_;
  // The path ending being held; empty means that no hold is set, so the same value serves as the
  // starting state and as the release.
  std::string held_;
  // How many calls are waiting at this moment, not how many ever waited. WaitUntilHolding() needs
  // it above zero.
  int holding_ = 0;
};

// A program folder with the bundled patch and read-me, the bundled
// characters in chars/, and the location file kept inside the test folder.
// Windows are opened with Open() and answer through dialogs_.
class MainWindowTest : public ::testing::Test {
 protected:
  // Whether the variable was set is stored apart from its value, because an unset variable and an
  // empty one both read as empty bytes. The redirect must come before any window opens, since the
  // start writes the location file below that folder. The home folder is created before the copies
  // because two of them put single files into it.
  void SetUp() override {
    had_xdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    old_xdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir_.Path("xdg")));
    stdfs::create_directories(home());
    const std::string examples = testing::SourceDir() + "/examples";
    stdfs::copy(examples + "/chars", chars(), stdfs::copy_options::recursive);
    stdfs::copy(examples + "/patches/zendri_tag.ini", patch_path());
    stdfs::copy(examples + "/read me.txt", home() + "/read me.txt");
  }
  // Environment variables belong to the whole process, so the old state has to return or later
  // tests would inherit a path inside a deleted folder. A variable that was not set is removed
  // again, not set to an empty text.
  void TearDown() override {
    if (had_xdg_) {
      qputenv("XDG_CONFIG_HOME", old_xdg_);
    } else {
      qunsetenv("XDG_CONFIG_HOME");
    }
  }

  // Kept with forward slashes, unlike chars() and more(), which go through Native(). Paths built
  // from it, such as the patch setting, are compared in this same form.
  std::string home() const { return dir_.Path("home"); }
  // Written with the platform's separator, as the folder picker gives it.
  std::string chars() const { return Native(dir_.Path("chars")); }
  std::string more() const { return Native(dir_.Path("more")); }
  std::string config() const { return dir_.Path("home/Config.ini"); }
  std::string patch_path() const { return dir_.Path("home/zendri_tag.ini"); }
  // A definition's path as the scan gives it.
  std::string def(std::string_view relative) const {
    // Takes the relative part with forward slashes and converts the joined path as a whole, so
    // def("ember/ember.def") has one kind of separator throughout on either platform.
    return Native(chars() + "/" + std::string(relative));
  }
  // Every seventh state number from 4507 on added to the states file at
  // `relative`: no block of the patch's eight tag states is free in it, so
  // each character of a run gets numbers of its own and this one is listed
  // as mismatched.
  void CrowdStates(const std::string& relative) {
    // The loop adds 71 headers: 4507, 4514 and so on up to 4997. Between two neighbours lie six
    // free numbers, such as 4508 to 4513, so a run of eight has no room there. A step of nine or
    // more would leave gaps of eight and the mismatch would vanish. Call it before the patch run
    // that is to meet the crowding.
    std::string states = dir_.Read(relative);
    for (int n = 4507; n <= 4999; n += 7) {
      states += "\r\n[Statedef " + std::to_string(n) + "]\r\n";
    }
    dir_.Write(relative, states);
  }
  // Settings so that the first-run window stays shut.
  void WriteConfig(std::string_view text = "[Directories]\r\ndo=dn\r\n") {
    // An empty Config.ini still brings up the first-run window, as
    // StartUpRestoresTheStoredSettings shows, so the default text carries one real setting. Call
    // this before Open(): tests that leave it out start with the first-run window showing.
    dir_.Write("home/Config.ini", text);
  }

  std::unique_ptr<MainWindow> Open(FileSystem& fs = FileSystem::Default()) {
    // The window goes on using dialogs_ after it is built, which is why tests can queue answers
    // later. It has to be shown, because a child widget of a hidden window reports isVisible() as
    // false and many checks here ask just that. The caller owns the window and lets it go before
    // the fixture does.
    auto window =
        std::make_unique<MainWindow>(fs, dialogs_, home(), kExecutable);
    window->show();
    return window;
  }
  // Zed, a character whose command file is missing: patching skips it.
  void WriteZedWithoutCommands() {
    // The definition names zed.cmd, and that file is deliberately not written. The files it names
    // for states and animations do exist, so the missing command file is the one reason the
    // outcome can give.
    dir_.Write("chars/zed/zed.def",
               "[Info]\r\nname=Zed\r\n[Files]\r\ncmd=zed.cmd\r\n"
               "cns=zed.cns\r\nst=zed.cns\r\nanim=zed.air\r\n");
    dir_.Write("chars/zed/zed.cns", "[Statedef 0]\r\n");
    dir_.Write("chars/zed/zed.air", "[Begin Action 0]\r\n0,0, 0,0, 10\r\n");
  }
  // Opens the window with every character selected over a disk that holds
  // a run inside Moss, the second character (at its tag definition), until
  // holding_.Release().
  std::unique_ptr<MainWindow> OpenHeldAtMoss() {
    // The hold is set after the window has listed the characters. Listing happens inside a direct
    // call that must return before the test goes on, so a hold on moss_tag.def at that point could
    // leave the test waiting for a Release() it had not reached yet.
    WriteConfig();
    auto window = OpenWithAllSelected(holding_);
    holding_.Hold("moss_tag.def");
    return window;
  }
  // Opens the window, lists chars/ and selects every character.
  std::unique_ptr<MainWindow> OpenWithAllSelected(
      FileSystem& fs = FileSystem::Default()) {
    // The order is fixed: the button ticks the rows that are listed, so it does nothing before a
    // scan has filled the table.
    auto window = Open(fs);
    window->ScanDirectory(chars());
    Button(*window, "selectAllButton")->click();
    return window;
  }

  // Clicks a run button and waits until the run it started has ended (a
  // refused click starts none).
  static void ClickRun(MainWindow& w, const char* name) {
    // The click merely starts the run and returns; the wait is what makes the results ready to
    // check. Questions asked on the way are answered by dialogs_, so their answers must be queued
    // beforehand.
    Button(w, name)->click();
    WaitForRun(w);
  }
  static void WaitForRun(MainWindow& w) {
    // Needed for refused clicks: without a run runFinished never comes, and the loop would sit out
    // its full minute. No events are processed between this check and exec(), so the end of the
    // run cannot slip by unnoticed.
    if (w.run_in_progress() == MainWindow::Run::kNone) return;
    QEventLoop loop;
    QObject::connect(&w, &MainWindow::runFinished, &loop, &QEventLoop::quit);
    // The limit of 60 seconds keeps a stuck run from blocking the whole test program; the check
    // after the loop then reports it. Naming the loop as the receiver drops the timer's call when
    // the loop is destroyed, so a late timeout has nothing to act on.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(w.run_in_progress(), MainWindow::Run::kNone) << "run hangs";
  }

  template <typename T>
  static T* Find(QObject& window, const char* name) {
    // Looks through all descendants for an object that has this object name and is also a T, so
    // renaming a widget, or changing its class to an unrelated one, shows up here. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static QPushButton* Button(MainWindow& w, const char* name) {
    return Find<QPushButton>(w, name);
  }
  static QString Text(MainWindow& w, const char* label) {
    return Find<QLabel>(w, label)->text();
  }
  static QString Status(MainWindow& w) { return Text(w, "statusLabel"); }
  static QTableView* List(MainWindow& w) {
    return Find<QTableView>(w, "characterList");
  }
  // The text of a row as the table shows it, in the order shown.
  static QString Cell(QTableView* list, int row,
                      int column = CharacterTableModel::kName,
                      int role = Qt::DisplayRole) {
    // The index comes from the view's model, which is the sorting and filtering proxy. Row numbers
    // therefore count the rows on show and can differ from positions in entries() once the list is
    // sorted another way or filtered.
    return list->model()->index(row, column).data(role).toString();
  }
  // Per character in list order: whether its row is shown.
  static std::vector<bool> ShownRows(QTableView* list) {
    // Walks the source model and asks the proxy for each row; a row that is filtered out maps to
    // an invalid index. The answer keeps one flag per character, whatever is hidden. The cast
    // relies on the view's model being a QSortFilterProxyModel.
    auto* proxy = static_cast<QSortFilterProxyModel*>(list->model());
    std::vector<bool> shown;
    for (int row = 0; row < proxy->sourceModel()->rowCount(); ++row) {
      shown.push_back(
          proxy->mapFromSource(proxy->sourceModel()->index(row, 0)).isValid());
    }
    return shown;
  }
  // Reads the ticks from the window's own entries and not from the table, so rows hidden by the
  // filter are included. These are the ticks a run acts on; the highlighted rows of the view are
  // something else, as TicksAreApartFromTheSelection checks.
  static std::vector<bool> Selection(MainWindow& w) {
    std::vector<bool> selected;
    for (const CharacterEntry& entry : w.entries()) {
      selected.push_back(entry.selected);
    }
    return selected;
  }
  static QStringList Lines(QTableView* list) {
    QStringList lines;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
      lines << Cell(list, i);
    }
    return lines;
  }
  static QStringList Column(QTableView* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
      texts << Cell(list, i, column);
    }
    return texts;
  }
  static QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  // The window's height at rest: the default, or what its controls need
  // when that is more; with the mismatch list it grows by the list's area.
  static int NormalHeight(MainWindow& w) {
    // Take this before a run when the height is to be compared afterwards: a results area that has
    // come into view can raise the minimum size hint, and the value would no longer describe the
    // window at rest.
    return std::max(TwipsToPixelsY(w, kNormalHeightTwips),
                    w.minimumSizeHint().height());
  }
  static int MismatchHeight(MainWindow& w, int normal) {
    // Adds the difference between the two design heights to the actual resting height. With
    // invented figures: if the design heights came to 300 and 400 pixels but the controls needed
    // 340, the result would be 440 and not 400.
    return normal + TwipsToPixelsY(w, kMismatchHeightTwips) -
           TwipsToPixelsY(w, kNormalHeightTwips);
  }

  // Opens the directory button's menu as a click does and gives it.
  static QMenu* OpenDirectoryMenu(MainWindow& w) {
    // The click returns while the menu stays open, so the caller can read its items or trigger
    // one. The visibility check catches a button that opens nothing before the missing menu
    // confuses later steps.
    Button(w, "directoryButton")->click();
    QMenu* menu = Find<QMenu>(w, "directoryMenu");
    EXPECT_TRUE(menu->isVisible());
    return menu;
  }
  static QStringList RecentCaptions(MainWindow& w) {
    // Goes through the open menu to read the captions, then hides it, so that the next
    // OpenDirectoryMenu() begins with a closed one.
    QMenu* menu = OpenDirectoryMenu(w);
    const QStringList captions = {Find<QAction>(w, "directory1Action")->text(),
                                  Find<QAction>(w, "directory2Action")->text()};
    menu->hide();
    return captions;
  }

  // Builds one event with both local and global positions. The set of buttons still held is the
  // button itself during a press and nothing during a release, which is how Qt describes a real
  // click. sendEvent() delivers directly, so the effects are in place when this returns.
  static void Mouse(QWidget* widget, QEvent::Type type, QPoint pos,
                    Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  // A left click on a row's tick, or a right click on its name.
  static void ClickRow(QTableView* list, int row,
                       Qt::MouseButton button = Qt::LeftButton) {
    // Item views take their mouse events on the viewport, not on the view itself. The column
    // depends on the button: a left click aims at the tick, a right click at the name.
    QWidget* viewport = list->viewport();
    const int column = button == Qt::LeftButton ? CharacterTableModel::kTick
                                                : CharacterTableModel::kName;
    const QPoint pos =
        list->visualRect(list->model()->index(row, column)).center();
    Mouse(viewport, QEvent::MouseButtonPress, pos, button);
    Mouse(viewport, QEvent::MouseButtonRelease, pos, button);
    // Mouse events sent by hand do not make the platform produce a context menu request, so that
    // request is sent separately after the release, at the same point.
    if (button == Qt::RightButton) {
      QContextMenuEvent menu(QContextMenuEvent::Mouse, pos,
                             viewport->mapToGlobal(pos));
      QApplication::sendEvent(viewport, &menu);
    }
  }

  static void WaitPastADoubleClick() {
    // Runs an event loop for the double-click interval plus 50 milliseconds. A plain sleep would
    // let the time pass without firing the window's own timers, and the button under test would
    // never wake up.
    QEventLoop loop;
    QTimer::singleShot(QApplication::doubleClickInterval() + 50, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }

  std::string Setting(std::string_view section, std::string_view key) {
    // Reads the file on disk afresh through the default file system, so it shows what was really
    // written and not what the window remembers. A key that has not been written reads as an empty
    // text, which NameDisplayOptionAppliesAtOnce relies on.
    return ReadIniValue(FileSystem::Default(), config(), section, key);
  }

  // This member and the next two must outlive every window of a test. Windows are locals of the
  // test body, so they are destroyed first.
  testing::TempDir dir_;
  // Answers are queued with the Answer functions before the action that asks. shown() records the
  // dialogs in order, and its size is often the real check: it proves that nothing more was asked.
  // Clear() is called before new answers are queued.
  ScriptedDialogs dialogs_;
  // Acts like the plain disk until Hold() is called, so a test may list characters and even finish
  // a run over it first.
  HoldingFileSystem holding_;

 private:
  QByteArray old_xdg_;
  bool had_xdg_ = false;
};

// --- Start-up ----------------------------------------------------------------

TEST_F(MainWindowTest, FirstStartInAnEmptyProgramFolder) {
  // Undoes two of SetUp()'s copies and writes no Config.ini, which leaves the program folder
  // empty. The window must still open, with zero counts and the guidance about missing patches.
  stdfs::remove(patch_path());
  stdfs::remove(home() + "/read me.txt");
  auto window = Open();
  EXPECT_TRUE(window->first_run_window()->isVisible());
  EXPECT_EQ(window->first_run_window()
                ->findChild<QLabel*>(QStringLiteral("firstRunLabel"))
                ->text(),
            Q(FirstRunText()));
  EXPECT_EQ(window->windowTitle(), Q(MainWindowCaption()));
  EXPECT_EQ(Find<QComboBox>(*window, "patchComboBox")->count(), 0);
  EXPECT_EQ(Text(*window, "patchLabel"), "Available Patches (0):");
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/0):");
  EXPECT_EQ(Status(*window), kNoPatchesStatus);
  EXPECT_EQ(window->height(), NormalHeight(*window));
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->LineColor(), 0xC00000u);
  // Nothing is written to the program folder at start.
  EXPECT_FALSE(dir_.Exists("home/Config.ini"));
  EXPECT_TRUE(window->entries().empty());
#ifndef _WIN32
  // The location file records where the program runs from.
  EXPECT_EQ(ReadIniValue(FileSystem::Default(), dir_.Path("xdg/zendri.ini"),
                         kLocationSection, kLocationKey),
            kExecutable);
#endif
}

// Each case rewrites Config.ini and opens a new window; the window of the case before is destroyed
// at the end of the loop body, ahead of the next write. An existing but empty file still counts as
// a first start.
TEST_F(MainWindowTest, StartUpRestoresTheStoredSettings) {
  const struct {
    std::string config;
    bool first_run;
    NameDisplayOption option;
  } kCases[] = {
      {"", true, NameDisplayOption::kByDisplayName},
      {"[Directories]\r\ndo=fn\r\n", false, NameDisplayOption::kByFolderName},
      // The value is compared exactly.
      {"[Directories]\r\ndo=FN\r\n", false, NameDisplayOption::kByDisplayName},
      // The last patch's file is gone: the first title is chosen.
      {"[Options]\r\npatch=" + home() + "/gone.ini\r\n", false,
       NameDisplayOption::kByDisplayName},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.config);
    dir_.Write("home/Config.ini", c.config);
    auto window = Open();
    EXPECT_EQ(window->first_run_window()->isVisible(), c.first_run);
    EXPECT_EQ(window->name_display_option(), c.option);
    // The two menu items must mirror each other. Deriving both expectations from one flag catches
    // the case where both are checked or neither is.
    const bool by_folder = c.option == NameDisplayOption::kByFolderName;
    EXPECT_EQ(Find<QAction>(*window, "byFolderNameAction")->isChecked(),
              by_folder);
    EXPECT_EQ(Find<QAction>(*window, "byDisplayNameAction")->isChecked(),
              !by_folder);
    EXPECT_EQ(Find<QComboBox>(*window, "patchComboBox")->currentText(),
              "Zendri Tag");
    EXPECT_EQ(Text(*window, "patchLabel"), "Available Patches (1):");
    EXPECT_EQ(Status(*window), kNoCharactersLoadedStatus);
    EXPECT_TRUE(window->entries().empty());  // no directory is scanned
  }
}

// The first window is the control: with no stored patch, Another is chosen because it comes first.
// Zendri Tag in the second window can thus only come from the stored path.
TEST_F(MainWindowTest, TheLastPatchUsedIsChosenAtStart) {
  dir_.Write("home/another.ini", "[patch info]\r\ntitle=Another\r\n");
  // another.ini comes first in the catalogue.
  {
    auto window = Open();
    EXPECT_EQ(Find<QComboBox>(*window, "patchComboBox")->currentText(),
              "Another");
  }
  WriteConfig("[Options]\r\npatch=" + patch_path() + "\r\n");
  auto window = Open();
  EXPECT_EQ(Find<QComboBox>(*window, "patchComboBox")->currentText(),
            "Zendri Tag");
}

TEST_F(MainWindowTest, AFailingLocationFileDoesNotStopTheStart) {
  // A file where the configuration folder should be: the location file
  // cannot be written.
  dir_.Write("xdg", "not a folder");
  // Config.ini is present, so the start has no first-run window either, and the one thing that can
  // go wrong is the location file. The test wants the usual guidance in the status line and no
  // message box about the failure.
  WriteConfig();
  auto window = Open();
  EXPECT_EQ(Status(*window), kNoCharactersLoadedStatus);
  EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(MainWindowTest, ClosingTheMainWindowClosesTheOthers) {
  // Every companion window is brought up before the close, since a window that was never open
  // would pass the last checks for the wrong reason. The text window is shown directly because no
  // run has filled it.
  auto window = Open();  // no Config.ini: the first-run window is open
  Find<QAction>(*window, "faqAction")->trigger();
  window->text_window()->show();
  ASSERT_TRUE(window->readme_window()->isVisible());
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->text_window()->isVisible());
  EXPECT_FALSE(window->readme_window()->isVisible());
  EXPECT_FALSE(window->first_run_window()->isVisible());
}

// --- Guidance text
// -------------------------------------------------------------

TEST_F(MainWindowTest, SmartStatusShowsTheGuidanceThatFits) {
  // Goes through the guidance in the order a user meets it: nothing loaded, nothing ticked, ready
  // to run. Scanning and ticking refresh the line by themselves.
  WriteConfig();
  auto window = Open();
  EXPECT_EQ(Status(*window), kNoCharactersLoadedStatus);
  window->ScanDirectory(chars());
  EXPECT_EQ(Status(*window), kSelectCharactersStatus);
  ClickRow(List(*window), 1);
  EXPECT_EQ(Status(*window), kChooseRunStatus);
  // Without patches that wins over everything else.
  stdfs::remove(patch_path());
  // The patch file was removed behind the window's back. CheckPatches() looks at the folder again,
  // and SmartStatus() then picks the guidance. A character is still ticked, so the result also
  // shows which message comes first.
  window->CheckPatches();
  window->SmartStatus();
  EXPECT_EQ(Status(*window), kNoPatchesStatus);
}

// --- Directory menu ----------------------------------------------------------

TEST_F(MainWindowTest, RecentDirectoriesFollowTheScans) {
  // The second directory is a full copy, so scanning it succeeds and lists the same three names;
  // the paths are what tells the two apart.
  stdfs::copy(chars(), more(), stdfs::copy_options::recursive);
  auto window = Open();
  EXPECT_EQ(RecentCaptions(*window), QStringList({"Empty", "Empty"}));

  // An "Empty" item does nothing.
  OpenDirectoryMenu(*window);
  EXPECT_FALSE(Find<QAction>(*window, "directory1Action")->isEnabled());
  // QAction ignores trigger() while it is disabled, so this must open no dialog and start no scan.
  Find<QAction>(*window, "directory1Action")->trigger();
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_TRUE(window->entries().empty());

  dialogs_.AnswerPickFolder(Q(chars()));
  Find<QAction>(*window, "selectDirectoryAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kPickFolder);
  EXPECT_EQ(dialogs_.shown()[0].title, kBrowseTitle);
  EXPECT_EQ(Lines(List(*window)),
            QStringList({"Ember", "Moss", "Rook the Wall"}));
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/3):");
  EXPECT_EQ(RecentCaptions(*window), QStringList({Q(chars()), "Empty"}));

  // The newest directory moves to the front and the earlier one slides to second place, so the
  // captions read more() and then chars().
  dialogs_.AnswerPickFolder(Q(more()));
  OpenDirectoryMenu(*window);
  Find<QAction>(*window, "selectDirectoryAction")->trigger();
  EXPECT_EQ(RecentCaptions(*window), QStringList({Q(more()), Q(chars())}));

  // A recent item scans its directory without asking.
  OpenDirectoryMenu(*window);
  // The second item is chars() at this point. Choosing it swaps the two entries and makes no
  // duplicate, and the definition path proves that the list now comes from chars().
  Find<QAction>(*window, "directory2Action")->trigger();
  ASSERT_EQ(window->entries().size(), 3u);
  EXPECT_EQ(window->entries()[0].def_path, def("ember/ember.def"));
  EXPECT_EQ(RecentCaptions(*window), QStringList({Q(chars()), Q(more())}));
  EXPECT_EQ(dialogs_.shown().size(), 2u);  // the two pickers, no message
}

TEST_F(MainWindowTest, ScansThatFindNothing) {
  // The folder holds just an empty subfolder, so the scan has something to walk through and still
  // finds no character.
  stdfs::create_directories(dir_.Path("nothing/empty_folder"));
  WriteConfig();
  auto window = Open();
  // Gives the recent directories a known first entry. The check after the failed scan compares
  // against it, to show that a folder without characters does not push it down.
  window->ScanDirectory(chars());

  // A folder without characters: the message, an empty list, and the
  // recent directories left alone.
  window->ScanDirectory(dir_.Path("nothing"));
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "No Character's Found");
  EXPECT_EQ(dialogs_.shown()[0].text,
            "No Character's were found. Please select the directory where "
            "your mugen chars are located\n\nExample: C:\\Mugen\\Chars"
            "\n\nFolder searched: " +
                Q(dir_.Path("nothing")));
  EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kCritical);
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/0):");
  EXPECT_EQ(Status(*window), kNoCharactersLoadedStatus);
  EXPECT_EQ(Setting(kDirectoriesSection, kRecentDir1Key), chars());

  // A recent directory removed since: an error naming it.
  dialogs_.Clear();
  window->ScanDirectory(dir_.Path("gone"));
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Error");
  EXPECT_TRUE(dialogs_.shown()[0].text.contains(Q(dir_.Path("gone"))));
  EXPECT_TRUE(window->entries().empty());

  // A cancelled picker leaves the list empty and says nothing.
  window->ScanDirectory(chars());
  dialogs_.Clear();
  // nullopt stands for a cancelled picker. Three characters were listed just before, so the empty
  // list that follows is the result of cancelling and was not there already.
  dialogs_.AnswerPickFolder(std::nullopt);
  OpenDirectoryMenu(*window);
  Find<QAction>(*window, "selectDirectoryAction")->trigger();
  EXPECT_EQ(dialogs_.shown().size(), 1u);  // the picker only
  EXPECT_TRUE(window->entries().empty());
  EXPECT_EQ(List(*window)->model()->rowCount(), 0);
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/0):");
}

TEST_F(MainWindowTest, NameDisplayOptionAppliesAtOnce) {
  auto window = Open();
  window->ScanDirectory(chars());
  // Read after the scan, not at the start: there is no Config.ini when this test begins, and the
  // scan stores the directory in it. Comparing whole files shows that choosing the current option
  // writes nothing at all.
  const std::string before = dir_.Read("home/Config.ini");
  // Choosing the option that is already checked writes nothing.
  Find<QAction>(*window, "byDisplayNameAction")->trigger();
  EXPECT_EQ(dir_.Read("home/Config.ini"), before);
  EXPECT_EQ(Setting(kDirectoriesSection, kDisplayOptionKey), "");

  // Ticks Rook before the names change. The third flag must survive, both in the entries and in
  // the check state the table shows, because switching names relabels the rows and keeps their
  // ticks.
  ClickRow(List(*window), 2);
  Find<QAction>(*window, "byFolderNameAction")->trigger();
  EXPECT_EQ(Setting(kDirectoriesSection, kDisplayOptionKey), "fn");
  EXPECT_TRUE(Find<QAction>(*window, "byFolderNameAction")->isChecked());
  EXPECT_FALSE(Find<QAction>(*window, "byDisplayNameAction")->isChecked());
  // The list shows the folder names now, with the selection it had.
  EXPECT_EQ(Lines(List(*window)), QStringList({"ember", "moss", "Rook"}));
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
  EXPECT_EQ(
      Cell(List(*window), 2, CharacterTableModel::kTick, Qt::CheckStateRole)
          .toInt(),
      Qt::Checked);

  Find<QAction>(*window, "byDisplayNameAction")->trigger();
  EXPECT_EQ(Setting(kDirectoriesSection, kDisplayOptionKey), "dn");
  EXPECT_EQ(Lines(List(*window)),
            QStringList({"Ember", "Moss", "Rook the Wall"}));
}

// --- Character list ----------------------------------------------------------

TEST_F(MainWindowTest, ClicksToggleOneLineEach) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  ClickRow(list, 0);
  ClickRow(list, 2);
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, false, true}));
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (2/3):");
  // The second click on the same row takes its tick away but still makes it the current row, so
  // focus and tick move independently.
  ClickRow(list, 0);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (1/3):");

  Button(*window, "selectAllButton")->click();
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (3/3):");
  Button(*window, "deselectAllButton")->click();
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/3):");
  // The menu actions must do the same as the two buttons. The count was at zero just before, so
  // this check cannot pass on leftovers.
  Find<QAction>(*window, "selectAllAction")->trigger();
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, true}));
  Find<QAction>(*window, "deselectAllAction")->trigger();
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
}

// With no rows, both buttons must keep the label at 0/0 and not count anything that is not there.
TEST_F(MainWindowTest, SelectAllOnAnEmptyListKeepsTheCountAtNought) {
  WriteConfig();
  auto window = Open();
  Button(*window, "selectAllButton")->click();
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/0):");
  Button(*window, "deselectAllButton")->click();
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/0):");
}

TEST_F(MainWindowTest, TheMenuActsOnTheLineRightClicked) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  // Puts the focus and the tick on the first row before the third is right-clicked. The
  // information box must then name Rook the Wall, which shows that the menu follows the pointer
  // and not the current row.
  ClickRow(list, 0);
  ClickRow(list, 2, Qt::RightButton);
  EXPECT_TRUE(Find<QMenu>(*window, "characterMenu")->isVisible());
  // The right click changes neither the focus nor the selection.
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, false, false}));

  Find<QAction>(*window, "characterInfoAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Zendri: Rook the Wall");
  EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kNone);
  EXPECT_EQ(dialogs_.shown()[0].text,
            "Character Display Name: Rook the Wall\nFolder Name: Rook\n"
            "Def File Location: " +
                Q(def("Rook/Rook.def")));
}

TEST_F(MainWindowTest, CharacterInfoReadsTheDisplayNameAfresh) {
  // The unnamed window lives until the end of this statement, long enough for the action to store
  // the option. It is gone before the next window opens, which then starts with folder names.
  Find<QAction>(*Open(), "byFolderNameAction")->trigger();
  auto window = Open();
  window->ScanDirectory(chars());
  // The list shows the folder name here, so the display name in the box cannot be taken from the
  // row's text; that is what this precondition secures.
  ASSERT_EQ(Cell(List(*window), 2), "Rook");
  ClickRow(List(*window), 2, Qt::RightButton);
  Find<QAction>(*window, "characterInfoAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_TRUE(dialogs_.shown()[0].text.startsWith(
      "Character Display Name: Rook the Wall\nFolder Name: Rook\n"));
}

TEST_F(MainWindowTest, OneCharacterCommandsNeedALineUnderThePointer) {
  WriteConfig();
  auto window = Open();
  // An empty list has no line in focus.
  QWidget* viewport = List(*window)->viewport();
  // In an empty list any point is off a row, so the two commands for a single character must be
  // disabled, while Select All stays available because it needs no row.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &event);
  EXPECT_TRUE(Find<QMenu>(*window, "characterMenu")->isVisible());
  EXPECT_FALSE(Find<QAction>(*window, "characterInfoAction")->isEnabled());
  EXPECT_FALSE(Find<QAction>(*window, "checkCompatibilityAction")->isEnabled());
  EXPECT_TRUE(Find<QAction>(*window, "selectAllAction")->isEnabled());

  // Below the last line of a list, with a line in focus, neither.
  window->ScanDirectory(chars());
  ClickRow(List(*window), 0);
  // Row 2 is the last of three, and ten pixels below its bottom edge there is no row. The first
  // row has the focus, so a disabled command shows that the focused row is not used as a
  // substitute.
  const QPoint below(
      5,
      List(*window)->visualRect(List(*window)->model()->index(2, 0)).bottom() +
          10);
  QContextMenuEvent under(QContextMenuEvent::Mouse, below,
                          viewport->mapToGlobal(below));
  QApplication::sendEvent(viewport, &under);
  EXPECT_FALSE(Find<QAction>(*window, "characterInfoAction")->isEnabled());
}

TEST_F(MainWindowTest, CheckCompatibilityAnswersForTheLineInFocus) {
  // Two problems in one character: its definition names no states file, and its command file is
  // long. The first answer must speak of the missing states file; the second problem is tested
  // after the definition is completed further down.
  dir_.Write("chars/full/full.def",
             "[Info]\r\nname=Full\r\n[Files]\r\ncmd=full.cmd\r\n");
  dir_.Write("chars/full/full.cmd", CommandFile(119));
  dir_.Write("chars/script/script.def",
             "[Info]\r\nname=Script\r\n[Files]\r\ncmd=script.cmd\r\n"
             "st=script.zss\r\nanim=script.air\r\n");
  dir_.Write("chars/script/script.cmd", CommandFile(2));
  dir_.Write("chars/script/script.air", "[Begin Action 0]\r\n0,0, 0,0, 10\r\n");
  // The states file exists and can be read, but it is in ZSS, so the refusal is about the language
  // of the file and not about a missing one.
  dir_.Write("chars/script/script.zss", "[StateDef 0;]\r\n");
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  // Fixes the row numbers used below: Ember is row 0, Full is 1 and Script is 4. Another bundled
  // character would shift them, and this check would say so first.
  ASSERT_EQ(Lines(List(*window)),
            QStringList({"Ember", "Full", "Moss", "Rook the Wall", "Script"}));
  const std::string script_reason =
      "\n\n" + dir_.Path("chars/script/script.zss") +
      ": the states file is written in ZSS, an engine's script language; the "
      "tag code is CNS and cannot go into it";
  // The answer names the character; a file the patch needs that is
  // missing makes it unsupported whatever its commands.
  const struct {
    int row;
    const char* title;
    QString text;
    Dialogs::Icon icon;
  } kCases[] = {
      {0, "Supported",
       "Character will support being patched\n\nEmber\n" +
           Q(def("ember/ember.def")),
       Dialogs::Icon::kInformation},
      {1, "Unsupported",
       "Character will not support being patched\n\nFull\n" +
           Q(def("full/full.def")) + "\n\n" + Q(def("full/full.def")) +
           ": the definition names no states file (st in [Files])",
       Dialogs::Icon::kCritical},
      {4, "Unsupported",
       "Character will not support being patched\n\nScript\n" +
           Q(def("script/script.def")) + Q(script_reason),
       Dialogs::Icon::kCritical},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    dialogs_.Clear();
    ClickRow(List(*window), c.row, Qt::RightButton);
    Find<QAction>(*window, "checkCompatibilityAction")->trigger();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].title, c.title);
    EXPECT_EQ(dialogs_.shown()[0].text, c.text);
    EXPECT_EQ(dialogs_.shown()[0].icon, c.icon);
  }
  // All files there, but too many commands.
  dir_.Write("chars/full/full.def",
             "[Info]\r\nname=Full\r\n[Files]\r\ncmd=full.cmd\r\n"
             "st=full.cns\r\nanim=full.air\r\n");
  // With these files in place and the definition rewritten, the 119 commands are the only obstacle
  // left. The window is not scanned again, so the check must read the files afresh. This answer
  // has no further reason text. The test shows that 119 is too many, not where the limit lies.
  dir_.Write("chars/full/full.cns", "[Statedef 0]\r\n");
  dir_.Write("chars/full/full.air", "[Begin Action 0]\r\n0,0, 0,0, 10\r\n");
  dialogs_.Clear();
  ClickRow(List(*window), 1, Qt::RightButton);
  Find<QAction>(*window, "checkCompatibilityAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].text,
            "Character will not support being patched\n\nFull\n" +
                Q(def("full/full.def")));
}

TEST_F(MainWindowTest, TypingFindsARowWithoutTickingIt) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  list->setFocus();
  // A blank inside the name goes on with the search.
  for (const char* key : {"r", "o", "o", "k", " ", "t"}) {
    // The key code counts on from Key_A, so 'r' gives Key_R; this works for lower-case letters,
    // and the blank is therefore chosen separately. The typed text goes along, and together the
    // keys spell "rook t", the start of Rook the Wall.
    QKeyEvent press(QEvent::KeyPress,
                    key[0] == ' ' ? Qt::Key_Space : Qt::Key_A + (key[0] - 'a'),
                    Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(list, &press);
  }
  EXPECT_EQ(list->currentIndex().row(), 2);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/3):");
  // The arrow keys move the focus only as well; Space ticks its row.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(list, &up);
  EXPECT_EQ(list->currentIndex().row(), 1);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  // The same key that continued the search above now ticks a row, as an arrow key has come in
  // between. Both meanings of Space have to be kept apart when the key handling is changed.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                  QStringLiteral(" "));
  QApplication::sendEvent(list, &space);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, true, false}));
}

TEST_F(MainWindowTest, TheFilterNarrowsTheRowsThatSelectAllActsOn) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  auto* filter = Find<QLineEdit>(*window, "characterFilter");
  // Ember is ticked first and is hidden by most of the filters below. The "1 selected" in their
  // labels shows that ticks on hidden rows still count.
  ClickRow(list, 0);
  // Case does not matter: "O" finds Moss and Rook the Wall but not Ember, in whose name and file
  // no such letter occurs. The label takes its longer form while a filter is set and returns to
  // the short one when the text is empty.
  const struct {
    const char* filter;
    std::vector<bool> shown;
    const char* label;
  } kCases[] = {
      {"O", {false, true, true}, "Characters: 2 of 3 shown, 1 selected"},
      {"wall", {false, false, true}, "Characters: 1 of 3 shown, 1 selected"},
      // The folder and file names count too.
      {"rook.def",
       {false, false, true},
       "Characters: 1 of 3 shown, 1 selected"},
      {"zzz", {false, false, false}, "Characters: 0 of 3 shown, 1 selected"},
      {"", {true, true, true}, "Characters (1/3):"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.filter);
    filter->setText(QString::fromLatin1(c.filter));
    EXPECT_EQ(ShownRows(list), c.shown);
    EXPECT_EQ(Text(*window, "characterCountLabel"), c.label);
  }
  // The filter shows Moss and Rook, and Select All adds those two to the hidden Ember, which makes
  // three. The filter "wall" then shows Rook alone, so Deselect All clears one and leaves two.
  filter->setText("o");
  Button(*window, "selectAllButton")->click();
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, true}));
  filter->setText("wall");
  Button(*window, "deselectAllButton")->click();
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, false}));
  EXPECT_EQ(Text(*window, "characterCountLabel"),
            "Characters: 1 of 3 shown, 2 selected");
  // A run takes the selected rows, shown or not.
  ClickRun(*window, "patchButton");
  EXPECT_TRUE(
      Status(*window).startsWith("Patching Completed: Patched 2/2 characters"));
}

// Patches and un-patches made outside the window show when the user comes
// back to it; the windows about one folder go when another is chosen; the
// Tag Def Files window opens beside the main window, not over it.
TEST_F(MainWindowTest, TheWindowFollowsWhatHappensOutsideIt) {
  WriteConfig();
  auto window = OpenWithAllSelected();
  QTableView* list = List(*window);
  EXPECT_EQ(Column(list, CharacterTableModel::kTag), QStringList({"", "", ""}));
  // Stands for a patch made by another program. The window is open and has already shown an empty
  // Tag column, so it has to look at the disk again to notice.
  dir_.Write("chars/moss/moss_tag.def", "[Info]\r\nname=Moss\r\n");
  // Taking the activation away and giving it back produces the events a user's return would cause.
  // Without the first call the window might already be active and nothing would happen.
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(window.get());
  EXPECT_EQ(Column(list, CharacterTableModel::kTag),
            QStringList({"", "patched", ""}));
  // Removes the hand-made file again, so the patch run below begins with three characters that
  // have no tag variant.
  stdfs::remove(dir_.Path("chars/moss/moss_tag.def"));

  // A narrow window in the corner of the screen leaves room beside it. Only then can the test ask
  // that the Tag Def Files window does not overlap it.
  window->resize(300, window->height());
  window->move(window->screen()->availableGeometry().topLeft());
  ClickRun(*window, "patchButton");
  TagDefWindow* tag_defs = window->tag_def_window();
  ASSERT_TRUE(tag_defs->isVisible());
  EXPECT_FALSE(tag_defs->frameGeometry().intersects(window->frameGeometry()));

  // Builds a second directory with one character. Scanning it must close the Tag Def Files window,
  // whose lines belong to the first directory.
  stdfs::create_directories(dir_.Path("more"));
  stdfs::copy(dir_.Path("chars/Rook"), dir_.Path("more/Rook"),
              stdfs::copy_options::recursive);
  window->ScanDirectory(more());
  EXPECT_FALSE(tag_defs->isVisible());
}

// A definition that cannot be read is named below the list with the
// reason, and the status line says so; the characters are listed as ever.
TEST_F(MainWindowTest, DefinitionsThatCannotBeReadAreNamed) {
  // An empty definition is not listed as a character, so the table keeps its three rows, and the
  // file appears in the separate list with its reason.
  dir_.Write("chars/broken/broken.def", "");
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  EXPECT_EQ(Lines(List(*window)),
            QStringList({"Ember", "Moss", "Rook the Wall"}));
  auto* unreadable = Find<QListWidget>(*window, "unreadableList");
  EXPECT_EQ(Lines(unreadable),
            QStringList({Q(def("broken/broken.def")) + ": the file is empty"}));
  EXPECT_TRUE(unreadable->isVisible());
  EXPECT_EQ(Find<QTabWidget>(*window, "resultsTabs")->tabText(2),
            "Cannot be read (1)");
  // Only the end is compared, because the usual guidance stands before it and the note is added on
  // a line of its own.
  EXPECT_TRUE(Status(*window).endsWith(
      "\n1 definition cannot be read: the tab below names it and says why"));
  // It stays through a run, and goes with a list without it.
  Button(*window, "selectAllButton")->click();
  ClickRun(*window, "patchButton");
  EXPECT_EQ(unreadable->count(), 1);
  // The run above left the entry in place; it goes only when a scan no longer meets the file. With
  // nothing else to report, the whole panel has to disappear too.
  stdfs::remove(dir_.Path("chars/broken/broken.def"));
  window->ScanDirectory(chars());
  EXPECT_EQ(unreadable->count(), 0);
  EXPECT_FALSE(Find<QWidget>(*window, "mismatchPanel")->isVisible());
}

// A collection's names as people sort them, and the keys and clicks of a
// file manager's list.
TEST_F(MainWindowTest, TheTableSortsNaturallyAndFindsWhatItShows) {
  // Plain text order would give Ayo_1, Ayo_10, Ayo_2. The table compares the digits as numbers and
  // puts 10 after 2. Writing them in the wrong order here shows that the table sorts them itself.
  for (const char* name : {"Ayo_10", "Ayo_2", "Ayo_1"}) {
    dir_.Write(std::string("chars/") + name + "/" + name + ".def",
               std::string("[Info]\r\nname=") + name + "\r\nauthor=Zed " +
                   name + "\r\n");
  }
  // Two Ryus: the plain one comes first and typing finds it.
  dir_.Write("chars/Dark Ryu_1/Plain.def", "[Info]\r\nname=Ryu\r\n");
  dir_.Write("chars/Ryu/Ryu.def", "[Info]\r\nname=Ryu\r\n");
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  EXPECT_EQ(Lines(list),
            QStringList({"Ayo_1", "Ayo_2", "Ayo_10", "Ember", "Moss",
                         "Rook the Wall", "Ryu (Plain.def)", "Ryu (Ryu.def)"}));
  EXPECT_EQ(Cell(list, 2, CharacterTableModel::kAuthor), "Zed Ayo_10");

  // Any column sorts, both ways.
  const struct {
    int column;
    Qt::SortOrder order;
    const char* first;
  } kSorts[] = {
      {CharacterTableModel::kFile, Qt::AscendingOrder, "Ayo_1"},
      {CharacterTableModel::kFile, Qt::DescendingOrder, "Ryu (Ryu.def)"},
      // No author first; then "Zed Ayo_1", and last "Zendri team".
      {CharacterTableModel::kAuthor, Qt::AscendingOrder, "Ryu (Plain.def)"},
      {CharacterTableModel::kAuthor, Qt::DescendingOrder, "Rook the Wall"},
      {CharacterTableModel::kName, Qt::DescendingOrder, "Ryu (Ryu.def)"},
      {CharacterTableModel::kName, Qt::AscendingOrder, "Ayo_1"},
  };
  for (const auto& sort : kSorts) {
    SCOPED_TRACE(sort.column);
    list->sortByColumn(sort.column, sort.order);
    EXPECT_EQ(Cell(list, 0), sort.first);
  }

  // Typing the start of a name moves to the first row showing it.
  list->setFocus();
  // Types "ryu". Both Ryu rows match, and the first in the order shown, with Plain.def, has to
  // become current; the file name added in brackets does not get in the way of the search.
  for (const char* key : {"r", "y", "u"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (key[0] - 'a'),
                    Qt::NoModifier, QString::fromLatin1(key));
    QApplication::sendEvent(list, &press);
  }
  EXPECT_EQ(Cell(list, list->currentIndex().row()), "Ryu (Plain.def)");

  // The filter matches what the rows show, the folder included.
  auto* filter = Find<QLineEdit>(*window, "characterFilter");
  // The slash makes this text match the folder part of the path, which stands in the file column
  // and not in the name. There are eight rows in all: three bundled characters, three Ayos and two
  // Ryus.
  filter->setText("Dark Ryu_1/");
  EXPECT_EQ(Lines(list), QStringList({"Ryu (Plain.def)"}));
  EXPECT_EQ(Text(*window, "characterCountLabel"),
            "Characters: 1 of 8 shown, 0 selected");
  // Down goes from the filter to the list.
  QApplication::setActiveWindow(window.get());
  filter->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(filter, &down);
  EXPECT_TRUE(list->hasFocus());
  EXPECT_EQ(list->currentIndex().row(), 0);
  filter->clear();
}

TEST_F(MainWindowTest, TicksAreApartFromTheSelection) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  QTableView* list = List(*window);
  // Choosing rows ticks nothing.
  list->selectAll();
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  // Space ticks the chosen rows, and again unticks them.
  list->setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier,
                  QStringLiteral(" "));
  // All three highlighted rows are unticked, so the first press ticks them; the second finds them
  // ticked and clears them.
  QApplication::sendEvent(list, &space);
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, true}));
  QApplication::sendEvent(list, &space);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  // A click on a tick leaves the chosen rows as they were.
  list->clearSelection();
  // Highlights the first row, so that the click on the tick of the third has something to disturb.
  // Afterwards one row must still be highlighted, and it must still be row 0.
  list->selectRow(0);
  ClickRow(list, 2);
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
  EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list->selectionModel()->selectedRows()[0].row(), 0);
}

// After a run each row says what became of it; "Problems only" keeps the
// rows to look at, the pane below tells all about the current row, and
// another name option keeps it all.
TEST_F(MainWindowTest, EachRowShowsWhatTheLastRunDidToIt) {
  // Adds a fourth row that is bound to be skipped. Together with Moss, which is patched but lacks
  // a move, the run yields the kinds of outcome the test needs: plain, with a remark, and skipped.
  WriteZedWithoutCommands();
  WriteConfig();
  auto window = OpenWithAllSelected();
  QTableView* list = List(*window);
  EXPECT_EQ(Column(list, CharacterTableModel::kOutcome),
            QStringList({"", "", "", ""}));
  ClickRun(*window, "patchButton");
  const QStringList outcomes = Column(list, CharacterTableModel::kOutcome);
  ASSERT_EQ(outcomes.size(), 4);
  EXPECT_EQ(outcomes[0], "patched");
  EXPECT_EQ(outcomes[1], "patched, a move missing");
  EXPECT_EQ(outcomes[2], "patched");
  EXPECT_TRUE(outcomes[3].startsWith("skipped: ")) << outcomes[3].toStdString();
  EXPECT_TRUE(outcomes[3].contains("zed.cmd"));

  auto* problems = Find<QCheckBox>(*window, "problemsOnlyBox");
  // Moss counts as a problem although it was patched, because a move is missing; Ember and Rook
  // disappear from view.
  problems->setChecked(true);
  EXPECT_EQ(Lines(list), QStringList({"Moss", "Zed"}));
  // Ticked while a run works, before any problem, it shows that run's
  // problems at its end.
  window->ScanDirectory(chars());
  problems->setChecked(false);
  Find<QAction>(*window, "selectAllAction")->trigger();
  // Ticks the box from inside the run, first when Ember is done and no problem is known yet. The
  // rows must be filtered again as later outcomes arrive, or the list would stay empty at the end.
  QObject::connect(window.get(), &MainWindow::characterDone, problems,
                   [problems] { problems->setChecked(true); });
  ClickRun(*window, "patchButton");
  EXPECT_EQ(Lines(list), QStringList({"Moss", "Zed"}));
  EXPECT_EQ(Text(*window, "characterCountLabel"),
            "Characters: 2 of 4 shown, 0 selected");
  // Row 1 is Zed here, since the filter leaves two rows. The pane's text is read from its tooltip,
  // and it must give the name, the definition, the state and the last outcome.
  list->setCurrentIndex(list->model()->index(1, CharacterTableModel::kName));
  const QString details = Find<QLabel>(*window, "detailsLabel")->toolTip();
  EXPECT_TRUE(details.startsWith("Zed - " + Q(def("zed/zed.def"))))
      << details.toStdString();
  EXPECT_TRUE(details.contains("Not patched. Last run: skipped: "));
  problems->setChecked(false);

  Find<QAction>(*window, "byFolderNameAction")->trigger();
  EXPECT_EQ(Lines(list), QStringList({"ember", "moss", "Rook", "zed"}));
  // The whole column can be compared as it stands, because folder names sort the four characters
  // into the same order as display names. The outcomes must move to the relabelled rows and not be
  // lost.
  EXPECT_EQ(Column(list, CharacterTableModel::kOutcome), outcomes);
  // Another directory starts afresh.
  window->ScanDirectory(chars());
  EXPECT_EQ(Column(list, CharacterTableModel::kOutcome),
            QStringList({"", "", "", ""}));
}

TEST_F(MainWindowTest, RowsThatShareANameShowTheirFileAndTagVariantsAMark) {
  // A copy of Ember's definition in another folder gives a second character with the same name.
  // Its own files are not copied, so it is unticked before the run and keeps an empty Tag cell.
  dir_.Write("chars/twin/twin.def", dir_.Read("chars/ember/ember.def"));
  WriteConfig();
  auto window = OpenWithAllSelected();
  ASSERT_EQ(window->entries().size(), 4u);
  QTableView* list = List(*window);
  // Sorted by the name shown, the definition telling the twins apart.
  EXPECT_EQ(Lines(list), QStringList({"Ember (ember.def)", "Ember (twin.def)",
                                      "Moss", "Rook the Wall"}));
  EXPECT_EQ(Column(list, CharacterTableModel::kFile),
            QStringList({"ember/ember.def", "twin/twin.def", "moss/moss.def",
                         "Rook/Rook.def"}));
  EXPECT_EQ(Cell(list, 1, CharacterTableModel::kName, Qt::ToolTipRole),
            Q(def("twin/twin.def")));
  ClickRow(list, 1);  // twin's files are not there
  ClickRun(*window, "patchButton");
  EXPECT_EQ(Column(list, CharacterTableModel::kTag),
            QStringList({"patched", "", "patched", "patched"}));
  EXPECT_EQ(Cell(list, 2, CharacterTableModel::kName, Qt::ToolTipRole),
            Q(def("moss/moss.def")) +
                "\nHas a tag variant: " + Q(def("moss/moss_tag.def")));
  // Ticks the twin as well, though it has no tag variant. Un-patching must cope with it and clear
  // the mark from the other three.
  Button(*window, "selectAllButton")->click();
  dialogs_.AnswerQuestion(true);
  ClickRun(*window, "unpatchButton");
  EXPECT_EQ(Column(list, CharacterTableModel::kTag),
            QStringList({"", "", "", ""}));

  // The same file name in two folders: the folder tells them apart.
  stdfs::copy(dir_.Path("chars/moss"), dir_.Path("chars/moss2"),
              stdfs::copy_options::recursive);
  window->ScanDirectory(chars());
  // Here even the file names are equal, so the rows need the folder to tell them apart, whereas
  // the two Embers above made do with the file name.
  EXPECT_EQ(Cell(list, 2), "Moss (moss/moss.def)");
  EXPECT_EQ(Cell(list, 3), "Moss (moss2/moss.def)");
}

// --- Runs
// ----------------------------------------------------------------------

TEST_F(MainWindowTest, AWholePatchAndUnpatchRunOnTheExamples) {
  WriteConfig();
  // A picture of the whole tree before the run. Comparing it at the end shows that un-patching
  // puts every file back and leaves nothing extra behind.
  const std::string before = testing::SnapshotTree(chars());
  auto window = OpenWithAllSelected();
  int done_signals = 0;
  QObject::connect(window.get(), &MainWindow::characterDone,
                   [&](int) { ++done_signals; });
  ClickRun(*window, "patchButton");

  EXPECT_EQ(done_signals, 3);
  EXPECT_TRUE(Status(*window).startsWith(
      "Patching Completed: Patched 3/3 characters in "));
  // Moss lacks moves: the status line says where to look.
  EXPECT_TRUE(Status(*window).endsWith(
      "\nsee Problems only, or Options > Last Run Report for details"))
      << Status(*window).toStdString();
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->Value(), 100);
  // A run takes the tick off the characters it has dealt with, so later steps must select again
  // before they click.
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (0/3):");
  EXPECT_EQ(Button(*window, "patchButton")->text(), "Patch Characters");
  EXPECT_TRUE(List(*window)->isEnabled());
  EXPECT_EQ(Setting(kOptionsSection, kPatchKey), patch_path());
  for (const char* tag_def :
       {"ember/ember_tag.def", "moss/moss_tag.def", "Rook/Rook_tag.def"}) {
    EXPECT_TRUE(dir_.Exists("chars/" + std::string(tag_def))) << tag_def;
  }
  // The Tag Def Files window, all of it selected for copying.
  TagDefWindow* tag_defs = window->tag_def_window();
  EXPECT_TRUE(tag_defs->isVisible());
  EXPECT_EQ(tag_defs->windowTitle(), "Tag Def Files");
  const QString expected_tag_defs =
      ";Tag def files...ctrl + c to copy\nember/ember_tag.def\n"
      "moss/moss_tag.def\nRook/Rook_tag.def";
  EXPECT_EQ(tag_defs->Text(), expected_tag_defs);
  EXPECT_EQ(tag_defs->SelectedText(), expected_tag_defs);
  // Moss has neither an assist nor a hyper: the area below the list says
  // so, and the report keeps it; no window opens over the main one.
  EXPECT_FALSE(window->text_window()->isVisible());
  // Moss gives two lines, one for the assist and one for the hyper, each with its definition's
  // path. The same text must stand in the list below the table and in the report.
  const QString missing =
      "Moss - is missing the following move: Assist       (" +
      Q(def("moss/moss.def")) +
      ")\nMoss - is missing the following move: Hyper        (" +
      Q(def("moss/moss.def")) + ")";
  EXPECT_EQ(Lines(Find<QListWidget>(*window, "missingMovesList")).join('\n'),
            missing);
  EXPECT_EQ(window->last_report(), missing);
  auto* tabs = Find<QTabWidget>(*window, "resultsTabs");
  EXPECT_EQ(tabs->tabText(1), "Missing moves (2)");
  // The run brings the tab with something in it to the front; the mismatch list is empty, so it is
  // not the one shown.
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(Find<QListWidget>(*window, "mismatchList")->count(), 0);
  EXPECT_TRUE(Find<QWidget>(*window, "mismatchPanel")->isVisible());
  EXPECT_TRUE(dialogs_.shown().empty());

  Button(*window, "selectAllButton")->click();
  // Un-patching asks before it starts, so the answer must be waiting when the button is clicked.
  // Patching above asked nothing, which the empty list of dialogs has just confirmed.
  dialogs_.AnswerQuestion(true);
  ClickRun(*window, "unpatchButton");
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kQuestion);
  EXPECT_EQ(dialogs_.shown()[0].title, "Confirm");
  EXPECT_TRUE(dialogs_.shown()[0].text.startsWith(
      "Un-patch 3 selected, 3 of them patched?"))
      << dialogs_.shown()[0].text.toStdString();
  EXPECT_TRUE(Status(*window).startsWith(
      "Un-Patching Completed: Un-Patched 3/3 characters in "));
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  EXPECT_EQ(Button(*window, "unpatchButton")->text(), "Un-Patch Characters");
  EXPECT_EQ(testing::SnapshotTree(chars()), before);
}

// The Tag Def Files window of a run adds the run's lines to the select.def
// of the game the character directory belongs to; an un-patch run leaves
// select.def to the user.
TEST_F(MainWindowTest, TheRunsTagDefFilesGoIntoTheGamesSelectDef) {
  WriteConfig();
  // The data folder lies beside chars/, as in a game's folder. The window has to work out this
  // path by itself: the picker is expected to propose it.
  dir_.Write("data/select.def", "[Characters]\r\nkfm\r\n");
  const std::string select_def = Native(dir_.Path("data/select.def"));
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  auto* add = Find<QPushButton>(*window->tag_def_window(), "addToSelectButton");
  ASSERT_NE(add, nullptr);
  dialogs_.AnswerPickFile(Q(select_def));
  // Two dialogs follow: the file picker, then an information box. Existing lines stay, and the new
  // ones go between a start mark and an end mark, so they can be found again later.
  add->click();
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kPickFile);
  EXPECT_EQ(dialogs_.shown()[0].text, Q(select_def));
  EXPECT_EQ(dialogs_.shown()[1].icon, Dialogs::Icon::kInformation);
  const std::string listed =
      "[Characters]\r\nkfm\r\n" + std::string(kSelectBlockStart) +
      "\r\nember/ember_tag.def\r\nmoss/moss_tag.def\r\nRook/Rook_tag.def\r\n" +
      std::string(kSelectBlockEnd) + "\r\n";
  EXPECT_EQ(dir_.Read("data/select.def"), listed);

  // After un-patching, the window offers to take them out again.
  dialogs_.Clear();
  Button(*window, "selectAllButton")->click();
  // Two questions come in this order: whether to un-patch, answered Yes, and whether to take the
  // lines out, answered No. The file must then be exactly what it was after adding.
  dialogs_.AnswerQuestion(true);
  dialogs_.AnswerQuestion(false);
  ClickRun(*window, "unpatchButton");
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[1].kind, Kind::kQuestion);
  EXPECT_EQ(dialogs_.shown()[1].title, "Take out of select.def");
  EXPECT_TRUE(dialogs_.shown()[1].text.startsWith(
      "Take 3 lines of un-patched characters out of " + Q(select_def) + "?"))
      << dialogs_.shown()[1].text.toStdString();
  EXPECT_EQ(dialogs_.shown()[1].details,
            "ember/ember_tag.def\nmoss/moss_tag.def\nRook/Rook_tag.def");
  EXPECT_EQ(dir_.Read("data/select.def"), listed);  // No keeps them

  // Patch them again, un-patch one and say Yes: only its line goes.
  Button(*window, "selectAllButton")->click();
  ClickRun(*window, "patchButton");
  dialogs_.Clear();
  // The run before has unticked everything, so this click selects Moss alone. Three dialogs
  // follow: both questions, now with Yes, and the message naming the line that went.
  ClickRow(List(*window), 1);
  dialogs_.AnswerQuestion(true);
  dialogs_.AnswerQuestion(true);
  ClickRun(*window, "unpatchButton");
  ASSERT_EQ(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[2].icon, Dialogs::Icon::kInformation);
  EXPECT_TRUE(dialogs_.shown()[2].text.startsWith(
      "1 line taken out of " + Q(select_def) + ":\nmoss/moss_tag.def"))
      << dialogs_.shown()[2].text.toStdString();
  EXPECT_EQ(dir_.Read("data/select.def"),
            "[Characters]\r\nkfm\r\n" + std::string(kSelectBlockStart) +
                "\r\nember/ember_tag.def\r\nRook/Rook_tag.def\r\n" +
                std::string(kSelectBlockEnd) + "\r\n");

  // Nothing left to take out: nothing asked.
  dialogs_.Clear();
  // Moss is patched again but not added to select.def, so un-patching it finds no line of its own
  // there. A single answer is queued, for the confirmation.
  ClickRow(List(*window), 1);
  ClickRun(*window, "patchButton");
  ClickRow(List(*window), 1);
  dialogs_.AnswerQuestion(true);
  ClickRun(*window, "unpatchButton");
  EXPECT_EQ(dialogs_.shown().size(), 1u);  // the confirmation only
}

TEST_F(MainWindowTest, AnsweringNoToTheQuestionUnpatchesNothing) {
  WriteConfig();
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  const std::string patched = testing::SnapshotTree(chars());
  Button(*window, "selectAllButton")->click();
  // Taken after Select All, because ticking may change the guidance. What is compared then is the
  // refused click alone, which must leave files, ticks and the status line as they were.
  const QString status = Status(*window);
  dialogs_.AnswerQuestion(false);
  ClickRun(*window, "unpatchButton");
  EXPECT_EQ(testing::SnapshotTree(chars()), patched);
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, true}));
  EXPECT_EQ(Status(*window), status);
}

TEST_F(MainWindowTest, OnlyTheSelectedCharactersArePatched) {
  WriteConfig();
  auto window = Open();
  window->ScanDirectory(chars());
  // Ticks Moss, the middle row, so that a run which ignored the ticks would be caught by a tag
  // file on either side of it.
  ClickRow(List(*window), 1);
  ClickRun(*window, "patchButton");
  EXPECT_TRUE(
      Status(*window).startsWith("Patching Completed: Patched 1/1 characters"));
  EXPECT_FALSE(dir_.Exists("chars/ember/ember_tag.def"));
  EXPECT_TRUE(dir_.Exists("chars/moss/moss_tag.def"));
  EXPECT_FALSE(dir_.Exists("chars/Rook/Rook_tag.def"));
}

TEST_F(MainWindowTest, StopEndsAPatchRunAfterTheCharacterInHand) {
  // The second character is held until the first one's end has reached the
  // window: Stop then comes while the second is in hand.
  auto window = OpenHeldAtMoss();
  HoldingFileSystem& disk = holding_;
  QPushButton* patch = Button(*window, "patchButton");
  QObject::connect(window.get(), &MainWindow::characterDone, [&](int index) {
    if (index != 0) return;
    EXPECT_EQ(patch->text(), "Stop");
    patch->click();
    // It says it is stopping at once, and takes no click until the run has
    // ended.
    EXPECT_EQ(patch->text(), "Stopping...");
    EXPECT_FALSE(patch->isEnabled());
    // A second click while the button is disabled has no effect, since QAbstractButton ignores
    // click() then. It guards against a stop being counted twice or a new run being started.
    patch->click();
    disk.Release();
  });
  ClickRun(*window, "patchButton");
  // Ember was done and Moss was in hand, which is finished and not cut off, hence two. Only the
  // first line is compared, because further lines may follow about what the run found.
  EXPECT_EQ(Status(*window).section('\n', 0, 0),
            "Stopped: 2 of 3 patched, 1 not reached");
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
  EXPECT_EQ(Text(*window, "characterCountLabel"), "Characters (1/3):");
  // The bar shows how far the run got, not a finished run.
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->Value(), 67);
  EXPECT_EQ(window->tag_def_window()->Text(),
            ";Tag def files...ctrl + c to copy\nember/ember_tag.def\n"
            "moss/moss_tag.def");
  EXPECT_FALSE(dir_.Exists("chars/Rook/Rook_tag.def"));
  EXPECT_EQ(patch->text(), "Patch Characters");
  // A double click on Stop starts nothing: the button wakes up a moment
  // later.
  EXPECT_FALSE(patch->isEnabled());
  WaitPastADoubleClick();
  EXPECT_TRUE(patch->isEnabled());
  EXPECT_EQ(Setting(kOptionsSection, kPatchKey), patch_path());
}

TEST_F(MainWindowTest, StopEndsAnUnpatchRunWithoutAsking) {
  WriteConfig();
  HoldingFileSystem& disk = holding_;
  auto window = OpenWithAllSelected(disk);
  ClickRun(*window, "patchButton");
  // Set after the patch run, which writes this very file and would otherwise have stopped there
  // with nobody to release it. Un-patching looks at the tag variant before anything else, so it
  // waits at the same name.
  disk.Hold("moss_tag.def");
  Button(*window, "selectAllButton")->click();
  QPushButton* unpatch = Button(*window, "unpatchButton");
  QStringList statuses;
  QObject::connect(window.get(), &MainWindow::characterDone, [&](int index) {
    // Keeps the status line as it stood when each character was reported. The first entry must
    // still name Ember, the character just finished.
    statuses << Status(*window);
    if (index != 0) return;
    unpatch->click();
    disk.Release();
  });
  // One answer for one question. If Stop asked as well, a second dialog would be recorded and the
  // count below would not be one.
  dialogs_.AnswerQuestion(true);  // the question before the run, only
  ClickRun(*window, "unpatchButton");
  EXPECT_EQ(dialogs_.shown().size(), 1u);
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses[0], "Status: Un-Patching (Ember)");
  EXPECT_EQ(Status(*window), "Stopped: 2 of 3 un-patched, 1 not reached");
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
  EXPECT_FALSE(dir_.Exists("chars/ember/ember_tag.def"));
  EXPECT_FALSE(dir_.Exists("chars/moss/moss_tag.def"));
  EXPECT_TRUE(dir_.Exists("chars/Rook/Rook_tag.def"));
  EXPECT_EQ(unpatch->text(), "Un-Patch Characters");
  WaitPastADoubleClick();
  EXPECT_TRUE(unpatch->isEnabled());
}

TEST_F(MainWindowTest, DuringARunNothingElseActsButTheWindowKeepsWorking) {
  // A second patch gives the chooser something to change to while the run works. The settings name
  // the first patch, because Another would be chosen otherwise.
  dir_.Write("home/another.ini", "[patch info]\r\ntitle=Another\r\n");
  WriteConfig("[Options]\r\npatch=" + patch_path() + "\r\n");
  auto window = OpenWithAllSelected();
  QTableView* list = List(*window);
  QComboBox* chooser = Find<QComboBox>(*window, "patchComboBox");
  ASSERT_EQ(chooser->currentText(), "Zendri Tag");
  // Posted before the run: it runs only if the window takes its events
  // while the run works.
  bool events_ran = false;
  QTimer::singleShot(0, [&] { events_ran = true; });
  std::vector<int> seen;
  QObject::connect(window.get(), &MainWindow::characterDone, [&](int index) {
    seen.push_back(index);
    // Acts when Moss is reported. Ember and Moss have lost their ticks by then and Rook still has
    // its own, which is why the expected state is false, false, true.
    if (index != 1) return;
    EXPECT_EQ(window->run_in_progress(), MainWindow::Run::kPatch);
    for (const char* name : {"unpatchButton", "directoryButton",
                             "selectAllButton", "deselectAllButton"}) {
      EXPECT_FALSE(Button(*window, name)->isEnabled()) << name;
    }
    // The list stays to look at, sort and filter; its ticks are the run's.
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(chooser->isEnabled());
    // Clicks on them change nothing and ask nothing.
    ClickRow(list, 2);
    ClickRow(list, 0);
    Button(*window, "unpatchButton")->click();
    Button(*window, "deselectAllButton")->click();
    Button(*window, "directoryButton")->click();
    // A disabled combo box shuts out the user but not a call in code, so the title really does
    // change here. The run must go on with the patch it was started with.
    chooser->setCurrentIndex(0);  // as a script could; the run keeps its title
    EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, true}));
    EXPECT_FALSE(Find<QMenu>(*window, "directoryMenu")->isVisible());
  });
  ClickRun(*window, "patchButton");
  EXPECT_TRUE(events_ran);
  // All three characters arrive in order and once each, although the window handled clicks in the
  // middle of the run.
  EXPECT_EQ(seen, std::vector<int>({0, 1, 2}));
  EXPECT_TRUE(dialogs_.shown().empty());
  EXPECT_TRUE(
      Status(*window).startsWith("Patching Completed: Patched 3/3 characters"));
  EXPECT_TRUE(dir_.Exists("chars/Rook/Rook_tag.def"));
  EXPECT_EQ(window->run_in_progress(), MainWindow::Run::kNone);
  EXPECT_TRUE(list->isEnabled());
  EXPECT_TRUE(chooser->isEnabled());
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunStopsItFirst) {
  auto window = OpenHeldAtMoss();
  HoldingFileSystem& disk = holding_;
  QObject::connect(window.get(), &MainWindow::characterDone, [&](int index) {
    if (index != 0) return;
    // Closing during a run is put off and turned into a stop. The window has to remain visible
    // while Moss is in hand, and it closes by itself after the run has ended.
    window->close();
    EXPECT_TRUE(window->isVisible());  // not while the run is at work
    disk.Release();
  });
  ClickRun(*window, "patchButton");
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->tag_def_window()->isVisible());
  EXPECT_TRUE(dir_.Exists("chars/moss/moss_tag.def"));
  EXPECT_FALSE(dir_.Exists("chars/Rook/Rook_tag.def"));
}

TEST_F(MainWindowTest, AWindowThatGoesDuringARunStopsItAndWaits) {
  auto window = OpenHeldAtMoss();
  HoldingFileSystem& disk = holding_;
  // Clicks directly instead of using ClickRun(), which would run an event loop until the end. The
  // test must get control back while the run is still at work.
  Button(*window, "patchButton")->click();
  ASSERT_EQ(window->run_in_progress(), MainWindow::Run::kPatch);
  // Makes sure the run is inside Moss before the window goes. Without this the window might be
  // destroyed before the run got that far, and the check for Moss's tag file would depend on luck.
  disk.WaitUntilHolding();
  // The run is held inside the second character; the window goes while it
  // is, and the run ends with that character.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    disk.Release();
  });
  window.reset();
  release.join();
  EXPECT_TRUE(dir_.Exists("chars/moss/moss_tag.def"));
  EXPECT_FALSE(dir_.Exists("chars/Rook/Rook_tag.def"));
}

TEST_F(MainWindowTest, CharactersNotPatchedAreListedWithTheirReasons) {
  // A character whose command file is missing is skipped.
  WriteZedWithoutCommands();
  WriteConfig();
  // Lists four characters, with Zed last. One skipped character must not keep the other three from
  // being patched.
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  EXPECT_TRUE(Status(*window).startsWith(
      "Patching Completed: Patched 3/4 characters in "));
  EXPECT_TRUE(Status(*window).endsWith(
      "\n1 not patched, see Problems only, or Options > Last Run Report for "
      "details"))
      << Status(*window).toStdString();
  const QString report = window->last_report();
  // The character that was not patched first, then the missing moves.
  EXPECT_TRUE(report.startsWith("skipped: " + Q(def("zed/zed.def")) + ": "))
      << report.toStdString();
  EXPECT_TRUE(report.contains("\n\nMoss - is missing the following move: "));
  EXPECT_TRUE(report.contains("zed.cmd")) << report.toStdString();
  // Three line breaks make four lines: the heading and one for each of the three patched
  // characters. Zed must not be among them.
  EXPECT_EQ(window->tag_def_window()->Text().count('\n'), 3);
  EXPECT_FALSE(dir_.Exists("chars/zed/zed_tag.def"));
}

TEST_F(MainWindowTest, APatchOfAnotherTypeSkipsEveryCharacter) {
  // The patch is changed in a copy inside the test folder. The found text and its replacement are
  // both eight characters long, and the ASSERT makes sure the text is still in the bundled patch;
  // otherwise the test would run with an unchanged one.
  std::string patch = dir_.Read("home/zendri_tag.ini");
  const size_t type = patch.find("type = 4");
  ASSERT_NE(type, std::string::npos);
  patch.replace(type, 8, "type = 3");
  dir_.Write("home/zendri_tag.ini", patch);
  WriteConfig();
  const std::string before = testing::SnapshotTree(chars());
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  // It says that it did nothing, and opens no empty Tag Def Files window.
  EXPECT_TRUE(Status(*window).startsWith(
      "Nothing was patched: 3 skipped\n"
      "Patching Completed: Patched 0/3 characters in "))
      << Status(*window).toStdString();
  EXPECT_FALSE(window->tag_def_window()->isVisible());
  EXPECT_TRUE(Status(*window).endsWith(
      "\n3 not patched, see Problems only, or Options > Last Run Report for "
      "details"));
  EXPECT_EQ(window->last_report().count("skipped: "), 3);
  // Skipped characters lose their ticks like patched ones, since the run has dealt with them. The
  // bar stands at 100 and the patch is remembered for the same reason: the run went through, even
  // though it changed no file.
  EXPECT_EQ(Selection(*window), std::vector<bool>({false, false, false}));
  EXPECT_EQ(testing::SnapshotTree(chars()), before);
  EXPECT_EQ(Setting(kOptionsSection, kPatchKey), patch_path());
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->Value(), 100);
}

TEST_F(MainWindowTest, MismatchedStateNumbersShowTheListBelow) {
  CrowdStates("chars/ember/ember.cns");
  WriteConfig();
  auto window = OpenWithAllSelected();
  // Measured before the run, while the area below the list is hidden. Both later comparisons,
  // grown and back to normal, are made against this value.
  const int normal = NormalHeight(*window);
  ClickRun(*window, "patchButton");
  QListWidget* mismatches = Find<QListWidget>(*window, "mismatchList");
  ASSERT_EQ(mismatches->count(), 1);
  EXPECT_TRUE(mismatches->item(0)->text().startsWith(
      "(" + Q(def("ember/ember.def")) + ") Highest State #("));
  EXPECT_EQ(window->height(), MismatchHeight(*window, normal));
  EXPECT_EQ(Text(*window, "mismatchLabel"),
            QString::fromLatin1(kMismatchCaption) + "\n" + kMismatchNote);
  // The list lies below the controls and comes into view now.
  EXPECT_TRUE(mismatches->isVisible());
  // The list's position is converted to window coordinates. It may begin up to 30 pixels above the
  // old bottom edge, and at least 20 pixels of it have to lie inside the grown window.
  EXPECT_GE(mismatches->mapTo(window.get(), QPoint(0, 0)).y(), normal - 30);
  EXPECT_LT(mismatches->mapTo(window.get(), QPoint(0, 0)).y() + 20,
            window->height());

  // A run without mismatches goes back to the normal height, and so does
  // a new list.
  for (bool rescan : {false, true}) {
    SCOPED_TRACE(rescan ? "new list" : "next run");
    if (rescan) {
      Button(*window, "selectAllButton")->click();
      ClickRun(*window, "patchButton");
      ASSERT_TRUE(mismatches->isVisible());
      window->ScanDirectory(chars());
    } else {
      ClickRow(List(*window), 2);  // Rook, who lacks no move
      ClickRun(*window, "patchButton");
    }
    EXPECT_EQ(mismatches->count(), 0);
    EXPECT_FALSE(mismatches->isVisible());
    EXPECT_EQ(window->height(), normal);
  }
}

// A window whose bottom is near the screen's grows only as far as the
// screen goes; the list gives the rest of the room.
TEST_F(MainWindowTest, TheAreaBelowTheListNeverTakesTheWindowOffTheScreen) {
  WriteConfig();
  auto window = OpenWithAllSelected();
  const QRect screen = window->screen()->availableGeometry();
  // Leaves 80 pixels of the screen's height free, 40 of them above the window, so there is little
  // room left to grow downwards. The ASSERT below confirms that the window fits before the run,
  // because otherwise the later check would say nothing.
  window->resize(window->width(), screen.height() - 80);
  window->move(screen.left(), screen.top() + 40);
  ASSERT_LE(window->frameGeometry().bottom(), screen.bottom());
  ClickRun(*window, "patchButton");  // Moss lacks moves
  ASSERT_TRUE(Find<QWidget>(*window, "mismatchPanel")->isVisible());
  EXPECT_LE(window->frameGeometry().bottom(), screen.bottom());
  // The window stays on the screen by taking room from the character list, and the results list
  // still has to receive some of it.
  EXPECT_GT(Find<QListWidget>(*window, "missingMovesList")->height(), 0);
}

// Characters the run reported as maybe not tagging properly are named
// before they go into select.def.
TEST_F(MainWindowTest, AddingAsksAboutCharactersWithMismatchedStates) {
  // Ember is the one character whose numbers do not match up, so the question must speak of one
  // line out of three and name Ember but not Moss.
  CrowdStates("chars/ember/ember.cns");
  dir_.Write("data/select.def", "[Characters]\r\n");
  WriteConfig();
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  // No does not cancel the whole step: it leaves the doubtful character out and adds the rest. The
  // picker and the closing message therefore still follow, three dialogs in all.
  dialogs_.AnswerQuestion(false);
  dialogs_.AnswerPickFile(Q(Native(dir_.Path("data/select.def"))));
  Find<QPushButton>(*window->tag_def_window(), "addToSelectButton")->click();
  ASSERT_EQ(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kQuestion);
  EXPECT_TRUE(dialogs_.shown()[0].text.startsWith(
      "Add 3 lines to select.def, 1 of them of characters that may not tag "
      "properly?"))
      << dialogs_.shown()[0].text.toStdString();
  EXPECT_TRUE(dialogs_.shown()[0].details.startsWith(
      "ember/ember_tag.def: its state numbers did not match up"))
      << dialogs_.shown()[0].details.toStdString();
  EXPECT_FALSE(dialogs_.shown()[0].details.contains("moss"));
  const std::string listed = dir_.Read("data/select.def");
  EXPECT_EQ(listed.find("ember/"), std::string::npos);
  EXPECT_NE(listed.find("moss/moss_tag.def"), std::string::npos);

  // An un-patch run closes the window: its lines may be gone now.
  ClickRow(List(*window), 0);
  dialogs_.Clear();
  // Only the confirmation needs an answer. Ember was left out of select.def, so there is no line
  // of it to offer for removal.
  dialogs_.AnswerQuestion(true);
  ClickRun(*window, "unpatchButton");
  EXPECT_FALSE(window->tag_def_window()->isVisible());
  EXPECT_EQ(window->tag_def_window()->Text(), "");
  EXPECT_FALSE(Find<QWidget>(*window, "mismatchPanel")->isVisible());
}

// A character's own state in the patch's range moves the tag states of the
// whole run; the report says so before anything else.
TEST_F(MainWindowTest, TheRunsTagStatesStartTheReport) {
  // One state in use at 4501 is enough to move the block of eight: 4501 to 4508 is taken, so the
  // run uses 4502 to 4509. Numbers beyond that are free, so nothing is listed as a mismatch.
  dir_.Write("chars/ember/ember.cns",
             dir_.Read("chars/ember/ember.cns") + "\r\n[Statedef 4501]\r\n");
  WriteConfig();
  auto window = OpenWithAllSelected();
  ClickRun(*window, "patchButton");
  EXPECT_EQ(Find<QListWidget>(*window, "mismatchList")->count(), 0);
  const QString report = window->last_report();
  EXPECT_TRUE(report.startsWith(
      "Tag states of this run: 4502 to 4509 (4501 to 4508 are used by "))
      << report.toStdString();
  // The block holds for the run as a whole and is reported once, not once for each of the three
  // characters.
  EXPECT_EQ(report.count("Tag states of this run"), 1);
  EXPECT_TRUE(report.contains("is missing the following move"));
  // The status line names the block too, and where the report is.
  EXPECT_TRUE(Status(*window).contains("\nTag states of this run: 4502 to "))
      << Status(*window).toStdString();
  EXPECT_TRUE(Status(*window).contains("Last Run Report"))
      << Status(*window).toStdString();
}

TEST_F(MainWindowTest, TheRunReportComesBackFromTheMenuAndCanBeSaved) {
  WriteConfig();
  auto window = Open();
  // Before any run there is nothing to show.
  Find<QAction>(*window, "lastReportAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].text, "No run has made a report yet.");

  window->ScanDirectory(chars());
  Button(*window, "selectAllButton")->click();
  // Leaves the window open and minimised on purpose. The run must close it, and the menu item must
  // later bring it back at normal size and not as an icon.
  window->text_window()->show();
  window->text_window()->showMinimized();
  ClickRun(*window, "patchButton");
  TextWindow* report = window->text_window();
  // The run's report waits in the menu; the window it had was closed at the
  // start of the run, and nothing opens over the main window.
  EXPECT_FALSE(report->isVisible());
  const QString text = window->last_report();
  EXPECT_TRUE(text.startsWith("Moss - is missing the following move: "));

  Find<QAction>(*window, "lastReportAction")->trigger();
  EXPECT_TRUE(report->isVisible());
  EXPECT_FALSE(report->isMinimized());
  EXPECT_EQ(report->windowTitle(), "Run Report");
  EXPECT_EQ(report->Text(), text);

  const std::string saved = Native(dir_.Path("report.txt"));
  dialogs_.Clear();
  dialogs_.AnswerPickSaveFile(Q(saved));
  Find<QAction>(*window, "saveReportAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kPickSaveFile);
  // The report uses single line feeds in memory, while the saved file has CR LF throughout and one
  // more line end after the last line.
  QString expected = text;
  expected.replace("\n", "\r\n");
  EXPECT_EQ(dir_.Read("report.txt"), expected.toStdString() + "\r\n");

  // The read-me has a window of its own and leaves the report be.
  Find<QAction>(*window, "faqAction")->trigger();
  EXPECT_EQ(window->readme_window()->windowTitle(), "Read Me");
  EXPECT_EQ(report->Text(), text);
}

TEST_F(MainWindowTest, SizePlaceAndFolderComeBackAtTheNextStart) {
  WriteConfig();
  {
    auto window = Open();
    window->ScanDirectory(chars());
    // Size and place are stored when the window closes, so the checks on the settings come after
    // close() and not after resize().
    window->resize(700, 500);
    window->move(40, 30);
    window->close();
  }
  EXPECT_EQ(Setting(kWindowSection, kWindowWidthKey), "700");
  EXPECT_EQ(Setting(kWindowSection, kWindowHeightKey), "500");
  EXPECT_EQ(Setting(kWindowSection, kWindowMaximizedKey), "0");
  auto window = Open();
  EXPECT_EQ(window->size(), QSize(700, 500));
  // Opening alone lists nothing; the last directory is scanned only when RestoreLastDirectory() is
  // called, and the three entries show that the folder was remembered.
  EXPECT_TRUE(window->entries().empty());
  window->RestoreLastDirectory();
  EXPECT_EQ(window->entries().size(), 3u);
  // The list takes what the window gains.
  const int list_height = List(*window)->height();
  // The window grows by 150 pixels, from 500 to 650, and all of it must go to the list. The
  // pending events have to be processed first so that the layout can take effect.
  window->resize(700, 650);
  QApplication::processEvents();
  EXPECT_EQ(List(*window)->height(), list_height + 150);

  // A maximised window comes back maximised, with its size at rest kept.
  window->showMaximized();
  window->close();
  EXPECT_EQ(Setting(kWindowSection, kWindowMaximizedKey), "1");
  EXPECT_EQ(Open()->windowState() & Qt::WindowMaximized, Qt::WindowMaximized);
}

TEST_F(MainWindowTest, AGameFolderIsOfferedItsCharsFolder) {
  // A game folder with its characters in chars/. The picker answers with the outer folder, which
  // is what sets off the question.
  stdfs::create_directories(dir_.Path("game"));
  stdfs::copy(chars(), dir_.Path("game/chars"), stdfs::copy_options::recursive);
  const std::string game = Native(dir_.Path("game"));
  const std::string game_chars = Native(dir_.Path("game/chars"));
  WriteConfig();
  auto window = Open();
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    dialogs_.Clear();
    dialogs_.AnswerPickFolder(Q(game));
    dialogs_.AnswerQuestion(yes);
    OpenDirectoryMenu(*window);
    Find<QAction>(*window, "selectDirectoryAction")->trigger();
    // At least two, not exactly two: with No the outer folder itself is scanned, and as no
    // character is found there, a message may follow the question.
    ASSERT_GE(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[1].text,
              Q(game) +
                  " looks like the game's folder: the characters are "
                  "usually in its chars folder.\n\nOpen " +
                  Q(game_chars) + " instead?");
    EXPECT_EQ(window->entries().size(), yes ? 3u : 0u);
  }
  // A folder dropped on the window is opened the same way.
  dialogs_.Clear();
  dialogs_.AnswerQuestion(true);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(game))});
  // A drop is offered by a drag-enter event first, and the window has to accept that. The No round
  // before left the list empty, so the three entries at the end can only come from the drop.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  EXPECT_EQ(window->entries().size(), 3u);
  EXPECT_EQ(Setting(kDirectoriesSection, kRecentDir1Key), game_chars);
}

TEST_F(MainWindowTest, EnterPressesTheButtonInFocusAndTabFollowsTheLayout) {
  WriteConfig();
  auto window = Open();
  QPushButton* patch = Button(*window, "patchButton");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Nothing is loaded, so pressing the button must give the refusal, and that message is the proof
  // that Return worked like a click.
  QApplication::sendEvent(patch, &enter);
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].text,
            "Unable to continue.. No character's have been selected to patch");

  // The order a user goes through with Tab. The loop compares neighbours: it starts at one widget,
  // passes over those that take no focus, such as labels, and must land on the next name in this
  // array.
  const char* kOrder[] = {
      "characterFilter",   "characterList",   "selectAllButton",
      "deselectAllButton", "directoryButton", "patchComboBox",
      "patchInfoButton",   "patchButton",     "unpatchButton"};
  for (size_t i = 1; i < std::size(kOrder); ++i) {
    QWidget* from = Find<QWidget>(*window, kOrder[i - 1]);
    QWidget* next = from->nextInFocusChain();
    while (next != nullptr && next->focusPolicy() == Qt::NoFocus) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, Find<QWidget>(*window, kOrder[i])) << kOrder[i - 1];
  }
}

// --- Refusals
// ------------------------------------------------------------------

TEST_F(MainWindowTest, RefusalsAreErrorBoxesWordForWord) {
  // One row of the table below. prepare brings the window into the state that leads to the
  // refusal; it may raise dialogs of its own, because the record is cleared after it.
  struct Case {
    const char* what;
    std::function<void(MainWindow&)> prepare;
    const char* button;
    const char* text;
  };
  const Case kCases[] = {
      {"no characters loaded", [](MainWindow&) {}, "patchButton",
       "Unable to continue.. No character's have been selected to patch"},
      {"none selected", [&](MainWindow& w) { w.ScanDirectory(chars()); },
       "patchButton",
       "Unable to continue.. No character's have been selected to patch"},
      {"no patch",
       [&](MainWindow& w) {
         stdfs::remove(patch_path());
         w.CheckPatches();
         w.ScanDirectory(chars());
         // The characters are ticked in this case, so that the missing patch is the only thing
         // left to refuse.
         Button(w, "selectAllButton")->click();
       },
       "patchButton", "Unable to continue.. You have not selected a patch"},
      {"un-patch, none selected",
       [&](MainWindow& w) { w.ScanDirectory(chars()); }, "unpatchButton",
       "Unable to continue.. No character's have been selected to un-patch"},
      {"patch info without a patch",
       [&](MainWindow& w) {
         stdfs::remove(patch_path());
         w.CheckPatches();
       },
       "patchInfoButton", "No patch selected"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Two of the cases delete the patch file, so it is put back before each one. In the other
    // cases it is still there, and copying would fail without permission to overwrite.
    stdfs::copy(testing::SourceDir() + "/examples/patches/zendri_tag.ini",
                patch_path(), stdfs::copy_options::overwrite_existing);
    WriteConfig();
    auto window = Open();
    c.prepare(*window);
    dialogs_.Clear();
    const std::string before = testing::SnapshotTree(chars());
    Button(*window, c.button)->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kMessage);
    EXPECT_EQ(dialogs_.shown()[0].title, "Error");
    EXPECT_EQ(dialogs_.shown()[0].text, c.text);
    EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kCritical);
    // A refusal must come before any work: the characters are unchanged, no run is under way and
    // the button has its resting caption, not Stop.
    EXPECT_EQ(testing::SnapshotTree(chars()), before);
    EXPECT_EQ(window->run_in_progress(), MainWindow::Run::kNone);
    EXPECT_EQ(Button(*window, "patchButton")->text(), "Patch Characters");
  }
}

TEST_F(MainWindowTest, APatchWhoseFileWentAwayIsRefusedBeforeAnyCharacter) {
  WriteConfig();
  auto window = OpenWithAllSelected();
  // The file goes after the window has listed it, and CheckPatches() is not called, so the chooser
  // still offers the title. The run itself has to notice and name the patch in its message.
  stdfs::remove(patch_path());
  const std::string before = testing::SnapshotTree(chars());
  ClickRun(*window, "patchButton");
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Error");
  EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kCritical);
  EXPECT_TRUE(dialogs_.shown()[0].text.contains("Zendri Tag"));
  EXPECT_EQ(testing::SnapshotTree(chars()), before);
  // The ticks stay, unlike after a run that skipped everything: no character was dealt with, so
  // the user can try again without selecting anew.
  EXPECT_EQ(Selection(*window), std::vector<bool>({true, true, true}));
  // The bar does not pretend the run went through, and the status line says
  // why nothing was done.
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->Value(), 0);
  EXPECT_TRUE(Status(*window).startsWith("Nothing was done: "));
  EXPECT_TRUE(Status(*window).contains("Zendri Tag"));
  EXPECT_EQ(Button(*window, "patchButton")->text(), "Patch Characters");
  EXPECT_TRUE(List(*window)->isEnabled());
}

// Another run (here another thread; another process is refused the same
// way, see the command-line tests) working on the character directory:
// each run button answers with an Error box and touches nothing.
TEST_F(MainWindowTest, ARunOnADirectoryAnotherRunHoldsIsAnErrorBox) {
  WriteConfig();
  // Two promises steer the other thread: locked tells the test that the lock has been asked for,
  // and release keeps that thread from returning. The lock is a local in its function, so it is
  // held for as long as the thread waits.
  std::promise<void> locked, release;
  std::thread other([&] {
    Result<FolderLock> lock = LockFolder(chars(), LockWait::kRefuseAtOnce);
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();
  for (const char* button : {"patchButton", "unpatchButton"}) {
    SCOPED_TRACE(button);
    auto window = OpenWithAllSelected();
    dialogs_.Clear();
    // Un-patching asks its question first, so that needs an answer before the lock comes into
    // play. This is also why the last dialog is checked below and not the first.
    if (std::string_view(button) == "unpatchButton") {
      dialogs_.AnswerQuestion(true);
    }
    const std::string before = testing::SnapshotTree(chars());
    ClickRun(*window, button);
    ASSERT_FALSE(dialogs_.shown().empty());
    const auto& box = dialogs_.shown().back();
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, Dialogs::Icon::kCritical);
    EXPECT_TRUE(box.text.contains(
        QString::fromUtf8(kFolderBusyText.data(), kFolderBusyText.size())))
        << box.text.toStdString();
    EXPECT_EQ(testing::SnapshotTree(chars()), before);
    EXPECT_EQ(window->run_in_progress(), MainWindow::Run::kNone);
  }
  // Lets the other thread return and give up the lock, then waits for it. This comes after both
  // rounds, so each button met the lock.
  release.set_value();
  other.join();
}

// --- Patch Info, FAQ, About
// ------------------------------------------------------

TEST_F(MainWindowTest, PatchInfoShowsOneBoxPerFileWithTheTitle) {
  // Two files share the title Twin, so the chooser's entry stands for both. The count of three
  // includes the bundled patch, and the button must show one box per file, a.ini before b.ini.
  dir_.Write("home/a.ini",
             "[patch info]\r\ntitle=Twin\r\nauthor=First\r\nversion=1\r\n");
  dir_.Write("home/b.ini",
             "[patch info]\r\ntitle=Twin\r\nauthor=Second\r\ninfo=Two\r\n");
  WriteConfig("[Options]\r\npatch=" + home() + "/a.ini\r\n");
  auto window = Open();
  EXPECT_EQ(Text(*window, "patchLabel"), "Available Patches (3):");
  ASSERT_EQ(Find<QComboBox>(*window, "patchComboBox")->currentText(), "Twin");
  Button(*window, "patchInfoButton")->click();
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Zendri");
  EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kNone);
  // Keys that a.ini does not have leave their lines in place with nothing after the colon, so the
  // layout of the box is the same for each patch.
  EXPECT_EQ(dialogs_.shown()[0].text,
            "Author/Original Code by: First\nEdits by: \nPatch Version: 1\n"
            "Release Date: \n\nInfo: \n\nInstructions: \n\nNotes: ");
  EXPECT_TRUE(
      dialogs_.shown()[1].text.startsWith("Author/Original Code by: Second\n"));
  EXPECT_TRUE(dialogs_.shown()[1].text.contains("\nInfo: Two\n"));
}

TEST_F(MainWindowTest, FaqShowsTheReadMeOrSaysItIsGone) {
  WriteConfig();
  auto window = Open();
  // The text is changed between two calls to show that the file is read each time and not kept
  // from the first. Its CR LF arrives in the window as a single line feed.
  dir_.Write("home/read me.txt", "First\r\nversion");
  Find<QAction>(*window, "faqAction")->trigger();
  dir_.Write("home/read me.txt", "Second\r\nversion");
  Find<QAction>(*window, "faqAction")->trigger();
  EXPECT_TRUE(window->readme_window()->isVisible());
  EXPECT_EQ(window->readme_window()->Text(), "Second\nversion");
  EXPECT_FALSE(window->text_window()->isVisible());
  EXPECT_TRUE(dialogs_.shown().empty());

  // Each case says what is so, naming the file.
  const struct {
    bool remove;
    QString text;
  } kCases[] = {
      {false, "The read-me file is empty: " + Q(ReadMePath(home()))},
      {true,
       "There is no read-me file: " + Q(ReadMePath(home())) + " is not there."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.remove ? "missing" : "empty");
    dialogs_.Clear();
    // Writes the file again in both cases, because remove() is to be tested on a file that was
    // there, and then deletes it only for the second. An empty file and a missing one must give
    // different messages.
    dir_.Write("home/read me.txt", "");
    if (c.remove) stdfs::remove(home() + "/read me.txt");
    Find<QAction>(*window, "faqAction")->trigger();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_EQ(dialogs_.shown()[0].title, "Error");
    EXPECT_EQ(dialogs_.shown()[0].text, c.text);
    EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kCritical);
  }
}

TEST_F(MainWindowTest, AboutShowsTheStoredTexts) {
  WriteConfig();
  auto window = Open();
  // The text depends on the version passed in by the build, so the expectation is built with the
  // same function and the same macro instead of being written out.
  Find<QAction>(*window, "aboutAction")->trigger();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].title, "Zendri");
  EXPECT_EQ(dialogs_.shown()[0].text, Q(AboutText(ZENDRI_VERSION_TEXT)));
  EXPECT_EQ(dialogs_.shown()[0].icon, Dialogs::Icon::kNone);
}

// --- Secret area
// ---------------------------------------------------------------

TEST_F(MainWindowTest, SecretAreaRefusesEverythingButTheStoredPassword) {
  WriteConfig();
  auto window = Open();
  QLabel* label = Find<QLabel>(*window, "patchLabel");
  const QPoint pos(3, 3);

  // Other buttons open nothing.
  Mouse(label, QEvent::MouseButtonPress, pos, Qt::LeftButton);
  Mouse(label, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
  EXPECT_TRUE(dialogs_.shown().empty());

  struct Case {
    const char* what;
    bool password_set;
    std::optional<QString> entry;
    bool refused;
  };
  // The order matters: a stored password stays in Config.ini for the cases after it, so those
  // without one come first. An empty entry and a cancelled prompt are different values, QString()
  // and nullopt, and both are refused. The wrong entry differs from the stored one in letter case
  // alone.
  const Case kCases[] = {
      {"none set, empty", false, QString(), true},
      {"none set, a guess", false, QString("s3cret"), true},
      {"none set, cancelled", false, std::nullopt, true},
      {"wrong", true, QString("S3CRET"), true},
      {"cancelled", true, std::nullopt, true},
      {"right", true, QString("s3cret"), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.password_set) {
      ASSERT_OK(StorePassword(FileSystem::Default(), home(), "s3cret"));
    }
    dialogs_.Clear();
    dialogs_.AnswerTextInput(c.entry);
    Mouse(label, QEvent::MouseButtonPress, pos, Qt::RightButton);
    Mouse(label, QEvent::MouseButtonRelease, pos, Qt::RightButton);
    ASSERT_GE(dialogs_.shown().size(), 1u);
    const ScriptedDialogs::Shown& prompt = dialogs_.shown()[0];
    EXPECT_EQ(prompt.kind, Kind::kTextInput);
    EXPECT_EQ(prompt.title, "Secret Area");
    EXPECT_EQ(prompt.text, "Enter Password");
    EXPECT_EQ(prompt.position, QPoint(5000, 5000));
    EXPECT_EQ(prompt.echo, Dialogs::Echo::kHidden);
    if (c.refused) {
      // A refusal adds a second dialog to the prompt, even after cancelling. The right entry
      // leaves the prompt as the only one.
      ASSERT_EQ(dialogs_.shown().size(), 2u);
      EXPECT_EQ(dialogs_.shown()[1].title, "Incorrect");
      EXPECT_EQ(dialogs_.shown()[1].text, "Incorrect Password");
      EXPECT_EQ(dialogs_.shown()[1].icon, Dialogs::Icon::kCritical);
    } else {
      EXPECT_EQ(dialogs_.shown().size(), 1u);
    }
  }
  // Only a hash is stored.
  EXPECT_EQ(dir_.Read("home/Config.ini").find("s3cret"), std::string::npos);
}

// --- Trials in the game
// ----------------------------------------------------------

class TryInTheGameTest : public MainWindowTest {
 protected:
  // The base class goes first and prepares the folders and settings. The temporary folder is
  // created before the variable points to it, and the old value is kept in two parts, as for
  // XDG_CONFIG_HOME.
  void SetUp() override {
    MainWindowTest::SetUp();
    // A trial's scratch folder goes into the system's temporary folder:
    // here the test's own.
    had_tmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
    old_tmpdir_ = qgetenv("TMPDIR");
    stdfs::create_directories(dir_.Path("tmp"));
    qputenv("TMPDIR", QByteArray::fromStdString(dir_.Path("tmp")));
  }
  // Undoes the steps of SetUp() in reverse, with the base class last. A variable that was not set
  // before is removed and not left empty.
  void TearDown() override {
    if (had_tmpdir_) {
      qputenv("TMPDIR", old_tmpdir_);
    } else {
      qunsetenv("TMPDIR");
    }
    MainWindowTest::TearDown();
  }

  // The stand-in game following `plan`, and settings naming `engine` and
  // `game` for trials beside the window's other settings ("" for none).
  void WriteTrialConfig(const std::string& plan, const std::string& engine,
                        const std::string& game) {
    if (dir_.Exists("game")) {
      dir_.Write("plan.txt", plan);
      SetStandInPlan(dir_.Path("plan.txt"));
    } else {
      MakeStandInGame(dir_, plan);
    }
    std::string text = "[Directories]\r\ndo=dn\r\n[Trial]\r\n";
    // An empty text leaves its key out altogether, so with an engine of "" and a game folder the
    // section holds the game line alone. TheActionSaysWhatItWaitsFor uses this to produce each
    // missing setting.
    if (!engine.empty()) text += "engine=" + engine + "\r\n";
    if (!game.empty()) text += "game=" + game + "\r\n";
    WriteConfig(text);
  }
  void UseStandIn(const std::string& plan) {
    WriteTrialConfig(plan, StandInEngine(), dir_.Path("game"));
  }
  // Opens the window over chars/ with ember ticked.
  std::unique_ptr<MainWindow> OpenWithEmberTicked() {
    auto window = Open();
    window->ScanDirectory(chars());
    ClickRow(List(*window), 0);
    // Confirms that the first row is Ember, since the trial tests speak of its files by name.
    EXPECT_EQ(Selection(*window), std::vector<bool>({true, false, false}));
    EXPECT_EQ(window->entries()[0].def_path, def("ember/ember.def"));
    return window;
  }
  static QAction* TryAction(MainWindow& w) {
    // The action's caption and state are brought up to date when the menu is about to open, so the
    // signal is sent by hand in place of a click. Call this again after each change; the pointer
    // it returns stays the same action.
    emit Find<QMenu>(w, "optionsMenu")->aboutToShow();
    return Find<QAction>(w, "tryInGameAction");
  }
  static void WaitForTrial(MainWindow& w) {
    // Works like WaitForRun() but for trials, with the same limit of one minute. It returns at
    // once when no trial is under way, because trialFinished would not come.
    if (!w.trial_in_progress()) return;
    QEventLoop loop;
    QObject::connect(&w, &MainWindow::trialFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(w.trial_in_progress()) << "trial hangs";
  }
  // Runs the window's events until `done` holds, for up to ten seconds.
  static bool Until(const std::function<bool()>& done) {
    // A thousand rounds with a sleep of 10 milliseconds make up the ten seconds, plus the time the
    // events take. The condition is asked once more after the loop, so something that came true in
    // the last round still counts.
    for (int i = 0; i < 1000 && !done(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

 private:
  QByteArray old_tmpdir_;
  bool had_tmpdir_ = false;
};

TEST_F(TryInTheGameTest, TheActionSaysWhatItWaitsFor) {
  const std::string engine = StandInEngine();
  const std::string game = dir_.Path("game");
  struct Case {
    const char* what;
    std::string engine;
    std::string game;
    std::vector<int> ticked;  // rows
    QString text;
  };
  // The reason in brackets names what is missing: both settings, one of them, or the right number
  // of ticks. One or two ticked characters enable the action, none or three do not, and the
  // caption for three gives the number.
  const Case cases[] = {
      {"nothing set",
       "",
       "",
       {0},
       "Try in the Game (set the engine and its game folder under Options)"},
      {"no game folder",
       engine,
       "",
       {0},
       "Try in the Game (set the game folder under Options)"},
      {"no engine",
       "",
       game,
       {0},
       "Try in the Game (set the engine under Options)"},
      {"nothing ticked",
       engine,
       game,
       {},
       "Try in the Game (tick one or two characters)"},
      {"three ticked",
       engine,
       game,
       {0, 1, 2},
       "Try in the Game (it takes one or two characters, 3 are ticked)"},
      {"one ticked", engine, game, {0}, "Try in the Game..."},
      {"two ticked", engine, game, {0, 2}, "Try in the Game..."},
  };
  for (const Case& c : cases) {
    // The plan is empty because none of these cases starts a trial; only the caption and the state
    // of the action are looked at.
    WriteTrialConfig("", c.engine, c.game);
    auto window = Open();
    window->ScanDirectory(chars());
    for (int row : c.ticked) ClickRow(List(*window), row);
    QAction* action = TryAction(*window);
    EXPECT_EQ(action->text(), c.text) << c.what;
    EXPECT_EQ(action->isEnabled(), c.text == "Try in the Game...") << c.what;
  }
}

TEST_F(TryInTheGameTest, TheRowMenuTriesTheRowUnderThePointer) {
  UseStandIn("match\n");
  auto window = Open();
  window->ScanDirectory(chars());
  // No row is ticked here, so the trial can only take its character from the row that was
  // right-clicked, which is Rook.
  ClickRow(List(*window), 2, Qt::RightButton);
  QAction* action = Find<QAction>(*window, "tryRowInGameAction");
  EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  action->trigger();
  WaitForTrial(*window);
  EXPECT_NE(window->trial_window()->Text().indexOf("Rook/Rook_tag.def"), -1)
      << window->trial_window()->Text().toStdString();
}

TEST_F(TryInTheGameTest, TheOptionsKeepTheEngineAndGameFolder) {
  WriteConfig();
  auto window = OpenWithEmberTicked();
  const QString engine = Q(Native(StandInEngine()));
  const QString game = Q(Native(dir_.Path("game")));
  dialogs_.AnswerPickFile(engine);
  Find<QAction>(*window, "trialEngineAction")->trigger();
  // The engine alone is not enough. The action becomes available only after the game folder has
  // been chosen too, and both choices must be in the settings without the earlier ones being lost.
  EXPECT_FALSE(TryAction(*window)->isEnabled());
  dialogs_.AnswerPickFolder(game);
  Find<QAction>(*window, "trialGameAction")->trigger();
  EXPECT_TRUE(TryAction(*window)->isEnabled());
  EXPECT_EQ(Q(Setting(kTrialSection, kTrialEngineKey)), engine);
  EXPECT_EQ(Q(Setting(kTrialSection, kTrialGameKey)), game);
  // The settings there were are kept.
  EXPECT_EQ(Setting("Directories", "do"), "dn");
  // A cancelled picker keeps what was set.
  dialogs_.AnswerPickFile(std::nullopt);
  Find<QAction>(*window, "trialEngineAction")->trigger();
  EXPECT_EQ(Q(Setting(kTrialSection, kTrialEngineKey)), engine);
}

TEST_F(TryInTheGameTest, ATrialShowsItsMatchesAndTheirPictures) {
  UseStandIn("match\n");
  auto window = OpenWithEmberTicked();
  TryAction(*window)->trigger();
  // trigger() returns with the trial still going, so the buttons can be checked in the middle of
  // it. WaitForTrial() then runs the events that bring the results.
  EXPECT_TRUE(window->trial_in_progress());
  // Nothing that would change the characters acts during the trial.
  EXPECT_FALSE(Button(*window, "patchButton")->isEnabled());
  EXPECT_FALSE(Button(*window, "unpatchButton")->isEnabled());
  WaitForTrial(*window);
  TrialWindow* shown = window->trial_window();
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->Verdict(), "Trial passed: all 6 matches passed");
  EXPECT_EQ(Status(*window), "Trial passed: all 6 matches passed");
  EXPECT_EQ(Find<PBar>(*window, "progressBar")->Value(), 100);
  const QString text = shown->Text();
  for (int match = 1; match <= 6; ++match) {
    EXPECT_NE(text.indexOf(QStringLiteral("\nmatch %1: ").arg(match)), -1)
        << match;
  }
  EXPECT_NE(text.indexOf("  loaded cleanly: yes\n"), -1);
  EXPECT_TRUE(text.endsWith("trial passed\n")) << text.toStdString();
  // One picture for each of the six matches. Every one has to exist as a file, be named in the
  // text and appear among the links, so the three views of a trial agree with each other.
  ASSERT_EQ(shown->pictures().size(), 6);
  for (const QString& picture : shown->pictures()) {
    EXPECT_TRUE(stdfs::exists(picture.toStdString())) << picture.toStdString();
    EXPECT_TRUE(picture.endsWith(".svg"));
    EXPECT_NE(text.indexOf("  timeline: " + picture + "\n"), -1);
    EXPECT_NE(
        shown->PictureLinks().indexOf(QUrl::fromLocalFile(picture).toString()),
        -1);
  }
  // The user's characters were only read.
  EXPECT_FALSE(dir_.Exists("chars/ember/ember_tag.def"));
  EXPECT_TRUE(Button(*window, "patchButton")->isEnabled());
  EXPECT_EQ(TryAction(*window)->text(), "Try in the Game...");
}

TEST_F(TryInTheGameTest, StopEndsTheTrialAndShowsWhatWasSeen) {
  // The engine notes its process number and, after its match, sleeps for 30 seconds. The trial can
  // therefore not end by itself before the test stops it, and the number lets the test check that
  // the process is really gone.
  UseStandIn("pid " + dir_.Path("pids.txt") + "\nmatch\nsleep 30\n");
  auto window = OpenWithEmberTicked();
  QAction* action = TryAction(*window);
  action->trigger();
  // The status line follows the matches.
  EXPECT_TRUE(Until([&] {
    return Status(*window).startsWith(
        "Trying in the game: match 1 of 6 (plain Simul");
  })) << Status(*window).toStdString();
  EXPECT_EQ(action->text(), "Stop Trying in the Game");
  // The same action now means Stop. It says so at once and is disabled, so it cannot be used a
  // second time while the trial winds down.
  action->trigger();
  EXPECT_EQ(action->text(), "Stopping the Trial...");
  EXPECT_FALSE(action->isEnabled());
  WaitForTrial(*window);
  EXPECT_EQ(window->trial_window()->Verdict(),
            "Trial stopped: 1 of 6 matches played");
  EXPECT_NE(window->trial_window()->Text().indexOf(
                "  stopped: asked to stop; the engine was ended\n"),
            -1);
  EXPECT_TRUE(window->trial_window()->Text().endsWith("trial stopped\n"));
  for (long pid : ProcessIds(dir_.Path("pids.txt"))) {
    EXPECT_TRUE(ProcessEnds(pid)) << pid;
  }
}

TEST_F(TryInTheGameTest, ClosingTheWindowEndsTheTrialAndItsEngine) {
  UseStandIn("pid " + dir_.Path("pids.txt") + "\nmatch\nsleep 30\n");
  auto window = OpenWithEmberTicked();
  TryAction(*window)->trigger();
  // Waits until the engine has written its number. Closing earlier might end the trial before
  // there was a process, and the check below would have nothing to look at.
  ASSERT_TRUE(Until([&] { return dir_.Exists("pids.txt"); }));
  window->close();
  // No events are processed after close(), so the trial must have ended by the time close()
  // returns, not some time later.
  EXPECT_FALSE(window->trial_in_progress());
  for (long pid : ProcessIds(dir_.Path("pids.txt"))) {
    EXPECT_TRUE(ProcessEnds(pid)) << pid;
  }
  // What the trial still had to tell goes with the window.
  QApplication::processEvents();
  EXPECT_FALSE(window->trial_window()->isVisible());
}

TEST_F(TryInTheGameTest, AFailingTrialIsShownAsFailedWithTheReason) {
  struct Case {
    const char* what;
    std::string plan;
    std::string engine;  // "" for the stand-in
    QString verdict;
    QString text;  // a part of the trial's text
  };
  const std::string missing = dir_.Path("no-engine");
  // The first engine starts and reports an error in each of the six matches; the second path does
  // not exist, so the trial never begins. The empty text in that case is contained in any text, so
  // only the verdict is really checked there.
  const Case cases[] = {
      {"the engine fails", "say Error: cannot start\nexit 1\n", "",
       "Trial failed: 6 of 6 matches failed", "\n  failed: "},
      {"no engine there", "", missing, "The trial could not start: ", ""},
  };
  for (const Case& c : cases) {
    WriteTrialConfig(c.plan, c.engine.empty() ? StandInEngine() : c.engine,
                     dir_.Path("game"));
    auto window = OpenWithEmberTicked();
    TryAction(*window)->trigger();
    WaitForTrial(*window);
    const QString verdict = window->trial_window()->Verdict();
    EXPECT_TRUE(verdict.startsWith(c.verdict)) << verdict.toStdString();
    // The verdict may have several lines, and the status line takes the first of them. The path of
    // a missing engine must appear somewhere in the whole verdict.
    EXPECT_EQ(Status(*window), verdict.section('\n', 0, 0)) << c.what;
    EXPECT_NE(window->trial_window()->Text().indexOf(c.text), -1)
        << window->trial_window()->Text().toStdString();
    if (!c.engine.empty()) {
      EXPECT_NE(verdict.indexOf(Q(c.engine)), -1) << verdict.toStdString();
    }
  }
}

// --- The report lines
// ----------------------------------------------------------

TEST(RunReportLinesTest, ListsWhatWasNotDoneAndEveryWarning) {
  BatchResult result;
  // Four outcomes and the unsaved setting give four lines: a plain success is left out, a success
  // with a remark becomes a warning, and the other two carry their kind. The lone byte e9 in a
  // path is not valid UTF-8 and must still come out as a readable letter.
  result.outcomes = {
      {"/c/a/a.def", OutcomeKind::kPatched, ""},
      {"/c/b/b.def", OutcomeKind::kSkipped, "/c/b/b.cmd: missing"},
      {"/c/c/c.def", OutcomeKind::kPatched, "no [Statedef -1] header"},
      {"/c/d/\xe9.def", OutcomeKind::kFailed, "disk full"},
  };
  // This failure belongs to the run and not to a character, so its line comes after all the
  // others.
  result.patch_setting = Status::IOError("/home/Config.ini", "read-only");
  EXPECT_EQ(RunReportLines(result),
            QStringList({"skipped: /c/b/b.def: /c/b/b.cmd: missing",
                         "warning: /c/c/c.def: no [Statedef -1] header",
                         QString::fromUtf8("failed: /c/d/\xc3\xa9.def: disk "
                                           "full"),
                         "warning: the chosen patch was not remembered: "
                         "/home/Config.ini: read-only"}));
  EXPECT_TRUE(RunReportLines(BatchResult()).isEmpty());
}

TEST(RunStatusTextTest, SaysWhatTheRunDidAndWhereItStopped) {
  // Builds a list with the given number of each kind. Paths and reasons stay empty, because the
  // status text counts the kinds and nothing else.
  const auto outcomes = [](int patched, int skipped, int failed) {
    std::vector<CharacterOutcome> list;
    for (int i = 0; i < patched; ++i)
      list.push_back({"", OutcomeKind::kPatched, ""});
    for (int i = 0; i < skipped; ++i)
      list.push_back({"", OutcomeKind::kSkipped, ""});
    for (int i = 0; i < failed; ++i)
      list.push_back({"", OutcomeKind::kFailed, ""});
    return list;
  };
  struct Case {
    int patched, skipped, failed, total;
    bool stopped, unpatch;
    const char* expected;
  } cases[] = {
      {305, 0, 0, 1958, true, false,
       "Stopped: 305 of 1,958 patched, 1,653 not reached"},
      {300, 4, 1, 1958, true, false,
       "Stopped: 300 of 1,958 patched, 4 skipped, 1 failed, 1,653 not "
       "reached"},
      {2, 0, 0, 3, true, true, "Stopped: 2 of 3 un-patched, 1 not reached"},
      {3, 0, 0, 3, false, false, "SUMMARY"},
      {2, 1, 0, 3, false, false, "SUMMARY"},
      {0, 3, 0, 3, false, false, "Nothing was patched: 3 skipped\nSUMMARY"},
      {0, 1957, 1, 1958, false, true,
       "Nothing was un-patched: 1,957 skipped, 1 failed\nSUMMARY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    BatchResult result;
    result.outcomes = outcomes(c.patched, c.skipped, c.failed);
    // Matches the number of successes and not of characters reached; the skipped and failed ones
    // are known from the outcomes alone.
    result.done = c.patched;
    result.total = c.total;
    result.stopped = c.stopped;
    result.summary = "SUMMARY";
    EXPECT_EQ(RunStatusText(result, c.unpatch), c.expected);
  }
}

}  // namespace
}  // namespace zendri
