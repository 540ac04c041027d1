/*
 * Shows the tag definition lines of a patch run, ready to copy, and carries them into the game's
 * select.def or offers to take them out again. SetTagDefFiles keeps the text twice: whole in the
 * text box and split into entries in lines_, with the run's cautions beside them. AddToSelectDef
 * narrows a copy of those entries by what is still on disk and by the user's answer, settles on a
 * file, and passes both to AddToSelectList. OfferRemoval works from the lines its caller gives it,
 * not from lines_. Both share the character directory and the last select.def used, and both
 * report through ChangeReport.
 */
#include "ui/tag_def_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "characters/select_list.h"
#include "controls/progressbar/twips.h"
#include "engine/tag_definition.h"
#include "foundation/display_text.h"
#include "foundation/paths.h"
#include "foundation/status.h"
#include "foundation/text.h"
#include "ui/shown_text.h"
#include "ui/text_window.h"

namespace zendri {
namespace {

// A twip is 1/1440 inch, so the window starts 3.75 inches wide and 3 inches high; the constructor
// converts both to pixels.
constexpr double kWidthTwips = 5400;
constexpr double kHeightTwips = 4320;

QString Lines(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines) shown << Shown(line);
  return shown.join(QLatin1Char('\n'));
}

// The box after an add: what went in, what was there already, what the game
// could not have read, and where the old file is kept.
QString PassedOverLines(
    const std::vector<SelectListChange::PassedOver>& items) {
  QStringList passed;
  for (const SelectListChange::PassedOver& item : items) {
    passed << Shown(item.line) + QStringLiteral(": ") + Shown(item.reason);
  }
  return passed.join(QLatin1Char('\n'));
}

// Builds the closing message for adding and removing alike. Removed lines decide the heading
// first, then changed(), and otherwise the file is reported as unchanged. The parts are joined by
// a blank line, and empty lists leave no part behind.
QString ChangeReport(const std::string& select_def,
                     const SelectListChange& change) {
  QStringList parts;
  if (!change.removed.empty()) {
    const qsizetype removed = static_cast<qsizetype>(change.removed.size());
    parts << QStringLiteral("%1 line%2 taken out of %3:\n")
                     .arg(removed)
                     .arg(removed == 1 ? "" : "s")
                     .arg(Shown(select_def)) +
                 Lines(change.removed);
  } else if (change.changed()) {
    const qsizetype added = static_cast<qsizetype>(change.added.size());
    parts << QStringLiteral("%1 line%2 added to %3:\n")
                     .arg(added)
                     .arg(added == 1 ? "" : "s")
                     .arg(Shown(select_def)) +
                 Lines(change.added);
  } else {
    parts << QStringLiteral("Nothing added: %1 is unchanged.")
                 .arg(Shown(select_def));
  }
  if (!change.already_listed.empty()) {
    parts << QStringLiteral("Already listed:\n") + Lines(change.already_listed);
  }
  if (!change.passed_over.empty()) {
    // The same list means different things: after an add these lines stayed out of the file, after
    // a removal they stayed in it.
    parts << (change.removed.empty() ? QStringLiteral("Not added:\n")
                                     : QStringLiteral("Kept:\n")) +
                 PassedOverLines(change.passed_over);
  }
  if (change.changed()) {
    parts << QStringLiteral(
                 "The file as it was before Zendri first changed it is kept as "
                 "%1.")
                 .arg(Shown(change.backup_path));
  }
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace

TagDefWindow::TagDefWindow(FileSystem& fs, Dialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window),
      fs_(fs),
      dialogs_(dialogs),
      text_edit_(new QPlainTextEdit(this)),
      add_to_select_button_(
          new QPushButton(QString::fromLatin1(kAddToSelectButtonText), this)) {
  setObjectName(QStringLiteral("tagDefWindow"));
  setWindowTitle(QStringLiteral("Tag Def Files"));
  text_edit_->setObjectName(QStringLiteral("tagDefTextEdit"));
  // Read-only keeps the text as the run wrote it; selection and the copy
  // shortcut still work.
  text_edit_->setReadOnly(true);
  // setReadOnly sets the interaction flags itself, so this has to follow it; the keyboard flag is
  // what allows selecting without a mouse.
  text_edit_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                      Qt::TextSelectableByKeyboard);
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  add_to_select_button_->setObjectName(QStringLiteral("addToSelectButton"));
  add_to_select_button_->setToolTip(QStringLiteral(
      "Adds these lines to the game's select.def, in one block marked as "
      "Zendri's; a backup of the file is kept"));
  // Enter and the focus stay with the text, so ctrl + c copies at once.
  add_to_select_button_->setAutoDefault(false);
  add_to_select_button_->setFocusPolicy(Qt::TabFocus);
  add_to_select_button_->setEnabled(false);
  connect(add_to_select_button_, &QPushButton::clicked, this,
          &TagDefWindow::AddToSelectDef);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 0, 6, 6);
  buttons->addStretch(1);
  buttons->addWidget(add_to_select_button_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_edit_, 1);
  layout->addLayout(buttons);
  resize(TwipsToPixelsX(*this, kWidthTwips),
         TwipsToPixelsY(*this, kHeightTwips));
}

// Replaces the lines, the cautions and the directory together, since AddToSelectDef matches
// cautions to lines by their text and looks the lines up in that directory. The entries are copied
// into lines_, so the caller's text need not outlive the call.
void TagDefWindow::SetTagDefFiles(std::string_view tag_def_files,
                                  std::string character_directory,
                                  std::vector<Caution> cautions) {
  character_directory_ = std::move(character_directory);
  cautions_ = std::move(cautions);
  lines_.clear();
  for (std::string_view line : SplitLines(tag_def_files)) {
    // The heading and blank lines stay visible in the text box but are no entries, so a text
    // holding nothing else leaves the button disabled.
    if (line.empty() || line == kTagDefFilesHeading) continue;
    lines_.emplace_back(line);
  }
  add_to_select_button_->setEnabled(!lines_.empty());
  text_edit_->setPlainText(WithNewlines(Shown(tag_def_files)));
  // With everything selected, and ShowWindow giving the text the focus, one copy shortcut takes
  // the whole list.
  text_edit_->selectAll();
}

QString TagDefWindow::Text() const { return text_edit_->toPlainText(); }

QString TagDefWindow::SelectedText() const {
  // The text cursor marks paragraph ends with U+2029; copying gives '\n'.
  QString selected = text_edit_->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return selected;
}

// Places the window only when it was hidden, so one the user has moved stays put when a later run
// shows it again. Placing comes after show() because the frame's size is not known before the
// window is on screen.
void TagDefWindow::ShowWindow() {
  const bool was_visible = isVisible();
  show();
  if (!was_visible) PlaceBesideOwner();
  raise();
  activateWindow();
  text_edit_->setFocus();
}

void TagDefWindow::PlaceBesideOwner() {
  QWidget* owner = parentWidget();
  if (owner == nullptr || owner->screen() == nullptr) return;
  // A main window whose contents just changed may be about to grow.
  if (QLayout* layout = owner->layout()) layout->activate();
  const QRect screen = owner->screen()->availableGeometry();
  const QRect main = owner->frameGeometry();
  // A window that already stands clear of the main window is left where it is.
  if (!frameGeometry().intersects(main)) return;
  // Beside the main window where the screen has room: to its right, its
  // left, below or above it, made smaller down to what it needs when the
  // room is less than its size; never over the main window's status line.
  const QSize frame = frameGeometry().size() - geometry().size();
  const QSize least = minimumSizeHint().expandedTo(QSize(200, 120)) + frame;
  // QRect's right() and bottom() are the last pixels inside, hence the + 1 and - 1. On a screen
  // 1920 wide starting at 0, a main window covering x 100 to 899 leaves a right-hand room from 900
  // to 1919, which is 1020 wide.
  const QRect rooms[] = {
      QRect(QPoint(main.right() + 1, screen.top()), screen.bottomRight()),
      QRect(screen.topLeft(), QPoint(main.left() - 1, screen.bottom())),
      QRect(QPoint(screen.left(), main.bottom() + 1), screen.bottomRight()),
      QRect(screen.topLeft(), QPoint(screen.right(), main.top() - 1)),
  };
  // The first room that is big enough wins, so the order of the array is the order of preference.
  // When none is, the window keeps its size and place.
  for (const QRect& room : rooms) {
    if (room.width() < least.width() || room.height() < least.height()) {
      continue;
    }
    const QSize size = frameGeometry().size().boundedTo(room.size());
    resize(size - frame);
    QPoint place = room.topLeft();
    // Level with the main window when beside it.
    if (room.height() == screen.height()) {
      // Keeps the bottom edge on the screen. In a room from y 0 to 1039, a window 320 high beside
      // a main window at y 900 is placed at 720. The size was bounded to the room above, so the
      // upper limit cannot fall below the lower one, as std::clamp requires.
      place.setY(std::clamp(main.top(), room.top(),
                            room.bottom() - size.height() + 1));
    }
    move(place);
    return;
  }
}

// Finds the data folder next to the character directory, or returns "" when there is none.
// Trailing separators are stripped first so that the parent is taken from the directory's own
// name: "/game/chars/" leads to "/game" and then to "/game/data".
std::string TagDefWindow::GameDataFolder() {
  std::string chars = character_directory_;
  while (chars.size() > 1 && IsPathSeparator(chars.back())) chars.pop_back();
  const std::string game = FolderOfPath(chars);
  if (game.empty()) return {};
  const std::string data = ResolveCaseInsensitive(fs_, game, "data");
  return DirectoryExists(fs_, data) ? data : std::string();
}

// Prefers the select.def used last, as long as it still exists, over the one found beside the
// character directory. An empty result tells AddToSelectDef to look for a bare data folder and
// OfferRemoval to give up quietly.
std::string TagDefWindow::SuggestedSelectDef() {
  if (!last_select_def_.empty() && FileExists(fs_, last_select_def_)) {
    return last_select_def_;
  }
  // The usual game folder: chars and data side by side.
  std::string chars = character_directory_;
  while (chars.size() > 1 && IsPathSeparator(chars.back())) chars.pop_back();
  const std::string game = FolderOfPath(chars);
  if (game.empty()) return {};
  const std::string select_def =
      ResolveCaseInsensitive(fs_, game, "data/select.def");
  return FileExists(fs_, select_def) ? select_def : std::string();
}

// Splits lines_ into those whose file still exists under the character directory, which are
// returned, and the rest, which go to `gone` with a reason for the report. Without a directory
// nothing can be checked, so all lines count as present.
std::vector<std::string> TagDefWindow::LinesStillThere(
    std::vector<SelectListChange::PassedOver>& gone) {
  if (character_directory_.empty()) return lines_;
  std::vector<std::string> there;
  for (const std::string& line : lines_) {
    if (FileExists(fs_,
                   ResolveCaseInsensitive(fs_, character_directory_, line))) {
      there.push_back(line);
    } else {
      gone.push_back({line,
                      "its tag definition is no longer there (was the "
                      "character un-patched since?)"});
    }
  }
  return there;
}

// Works on copies and leaves lines_ alone, so the button can be pressed again after a cancel or an
// error. Whatever is dropped on the way collects in left_out and ends up in the final message.
void TagDefWindow::AddToSelectDef() {
  if (lines_.empty()) return;
  std::vector<SelectListChange::PassedOver> left_out;
  std::vector<std::string> lines = LinesStillThere(left_out);

  // Characters the run warned about go in only when the user says so.
  bool asked = false;
  bool add_warned = true;
  QStringList warned;
  for (const Caution& caution : cautions_) {
    // A caution counts only while its line is still to be added; one whose file has gone already
    // has its reason in left_out.
    if (std::find(lines.begin(), lines.end(), caution.line) != lines.end()) {
      warned << Shown(caution.line) + QStringLiteral(": ") + caution.reason;
    }
  }
  if (!warned.isEmpty()) {
    const QLocale english(QLocale::English);
    // Groups digits the English way whatever the system locale is, so 1234 reads "1,234".
    const auto number = [&](qsizetype n) {
      return english.toString(static_cast<qlonglong>(n));
    };
    // With 10 lines left and 2 of them warned about, the question offers all 10 or the other 8.
    const qsizetype others = static_cast<qsizetype>(lines.size()) -
                             static_cast<qsizetype>(warned.size());
    asked = true;
    add_warned = dialogs_.Question(
        QString::fromLatin1(kAddToSelectTitle),
        QStringLiteral("Add %1 lines to select.def, %2 of them of characters "
                       "that may not tag properly?\n\nYes adds all %1; No "
                       "adds only the other %3. Details lists the %2 and "
                       "why.")
            .arg(number(static_cast<qsizetype>(lines.size())),
                 number(warned.size()), number(others)),
        warned.join(QLatin1Char('\n')));
  }
  if (asked && !add_warned) {
    for (const Caution& caution : cautions_) {
      const auto it = std::find(lines.begin(), lines.end(), caution.line);
      // Skips cautions for lines already dropped, which would otherwise be listed twice and pass
      // end() to erase.
      if (it == lines.end()) continue;
      lines.erase(it);
      left_out.push_back(
          {caution.line, "left out: " + caution.reason.toStdString()});
    }
  }
  // Reached when every file has gone or the user declined all that remained; stopping here avoids
  // asking for a file with nothing to put in it.
  if (lines.empty()) {
    dialogs_.Information(QString::fromLatin1(kAddToSelectTitle),
                         QStringLiteral("Nothing to add.\n\nNot added:\n") +
                             PassedOverLines(left_out));
    return;
  }

  std::optional<QString> picked;
  const std::string suggested = SuggestedSelectDef();
  // The data folder is looked up only when no select.def was found, so the question below appears
  // just when the folder exists without one. A No falls through to the ordinary picker.
  const std::string data = suggested.empty() ? GameDataFolder() : std::string();
  if (!data.empty() &&
      dialogs_.Question(
          QString::fromLatin1(kAddToSelectTitle),
          QStringLiteral("The game's data folder %1 holds no select.def.\n\n"
                         "Make one there? (No lets you choose another file.)")
              .arg(Shown(data)))) {
    // The picker opens in the data folder and takes a new name.
    picked = dialogs_.PickSaveFile(
        QString::fromLatin1(kMakeSelectDefTitle),
        QString::fromStdString(JoinPath(data, "select.def")));
    if (!picked || picked->isEmpty()) return;
    const std::string made = picked->toStdString();
    // The starter content is written only where nothing exists yet. If the user picks an existing
    // file in the save dialog, it is kept and the lines are added to it.
    if (fs_.Stat(made).kind == FileKind::kMissing) {
      const Status written = fs_.WriteFileAtomic(made, kNewSelectDef);
      if (!written.ok()) {
        dialogs_.Error(QStringLiteral("Error"),
                       QStringLiteral("No select.def was made.\n") +
                           Shown(written.message()));
        return;
      }
    }
  } else {
    // Opens at the suggested file, else in the data folder whose offer was declined, else with no
    // starting place.
    picked = dialogs_.PickFile(
        QString::fromLatin1(kPickSelectDefTitle),
        QString::fromLatin1(kSelectDefFilter),
        QString::fromStdString(suggested.empty() ? data : suggested));
  }
  if (!picked || picked->isEmpty()) return;
  // Paths reach the file layer as UTF-8 bytes with the platform's
  // separators, as the picker gives them.
  const std::string select_def = picked->toStdString();
  // Remembered before the add is tried, so that after a failure the next attempt starts from the
  // same file if it exists.
  last_select_def_ = select_def;
  Result<SelectListChange> change = AddToSelectList(fs_, select_def, lines);
  if (change.ok()) {
    // The lines dropped before the call join those AddToSelectList passed over, so the report
    // shows both under "Not added".
    change->passed_over.insert(change->passed_over.end(), left_out.begin(),
                               left_out.end());
  }
  if (!change.ok()) {
    dialogs_.Error(QStringLiteral("Error"),
                   QStringLiteral("Nothing was added to select.def.\n") +
                       Shown(change.status().message()));
    return;
  }
  dialogs_.Information(QString::fromLatin1(kAddToSelectTitle),
                       ChangeReport(select_def, *change));
}

// Offers to take un-patched characters out of select.def, and asks only when there is something to
// take out. A missing directory, a select.def that is not found or cannot be read, and a block
// without matching lines all end it without a message.
void TagDefWindow::OfferRemoval(const std::vector<std::string>& unpatched_lines,
                                const std::string& character_directory) {
  if (unpatched_lines.empty() || character_directory.empty()) return;
  // Set before SuggestedSelectDef, which searches from this member.
  character_directory_ = character_directory;
  const std::string select_def = SuggestedSelectDef();
  if (select_def.empty()) return;
  Result<std::string> bytes = fs_.ReadFile(select_def);
  if (!bytes.ok()) return;
  // The un-patched characters that Zendri's block still lists.
  std::vector<std::string> wanted;
  for (const std::string& line : unpatched_lines) {
    // Both sides are compared through SelectEntryKey rather than as raw text, here and in the scan
    // below.
    wanted.push_back(SelectEntryKey(line));
  }
  const std::string start_key = ToLowerAscii(std::string(kSelectBlockStart));
  const std::string end_key = ToLowerAscii(std::string(kSelectBlockEnd));
  QStringList listed;
  bool in_block = false;
  // Only lines between the start and end markers are considered, so entries the user wrote
  // elsewhere in the file do not prompt the question. The markers match regardless of ASCII case
  // and surrounding blanks. Without an end marker the block runs to the end of the file.
  for (std::string_view line : SplitLines(*bytes)) {
    const std::string trimmed = ToLowerAscii(TrimBlanks(line));
    if (trimmed == start_key) {
      in_block = true;
    } else if (trimmed == end_key) {
      in_block = false;
    } else if (in_block && std::find(wanted.begin(), wanted.end(),
                                     SelectEntryKey(line)) != wanted.end()) {
      listed << Shown(line);
    }
  }
  if (listed.isEmpty()) return;
  const QLocale english(QLocale::English);
  if (!dialogs_.Question(
          QString::fromLatin1(kRemoveFromSelectTitle),
          QStringLiteral("Take %1 line%2 of un-patched characters out of "
                         "%3?\n\nA backup of the file is kept; Details lists "
                         "the lines.")
              .arg(english.toString(static_cast<qlonglong>(listed.size())),
                   listed.size() == 1 ? QString() : QStringLiteral("s"),
                   Shown(select_def)),
          listed.join(QLatin1Char('\n')))) {
    return;
  }
  // Receives the directory, not `listed`, which serves only the question. The report is therefore
  // built from what the call says it removed or kept.
  Result<SelectListChange> change =
      RemoveUnpatchedFromSelectList(fs_, select_def, character_directory);
  if (!change.ok()) {
    dialogs_.Error(QStringLiteral("Error"),
                   QStringLiteral("Nothing was taken out of select.def.\n") +
                       Shown(change.status().message()));
    return;
  }
  // Unlike when adding, the file is remembered only once the change has succeeded.
  last_select_def_ = select_def;
  dialogs_.Information(QString::fromLatin1(kRemoveFromSelectTitle),
                       ChangeReport(select_def, *change));
}

// Closing drops the text, the entries and the cautions, and disables the button until
// SetTagDefFiles brings new lines. The character directory and the last select.def stay, so a
// later run or removal still finds its file.
void TagDefWindow::closeEvent(QCloseEvent* event) {
  text_edit_->clear();
  lines_.clear();
  cautions_.clear();
  add_to_select_button_->setEnabled(false);
  QWidget::closeEvent(event);
}

}  // namespace zendri
