/*
 * Checks what the dialogs show and what they return, first through a recording double and then
 * through real Qt windows. A real dialog blocks its caller until it is closed, so each Qt test
 * first schedules a callback with WhenModal and then opens the dialog; the callback runs inside
 * the dialog's event loop, reads what is on show and answers it. The values it captured are
 * compared after the dialog call returns. Long or wide texts are expected in a separate scrolling
 * window, recognised by its object name.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "controls/progressbar/twips.h"
#include "support/test_support.h"
#include "ui/scripted_dialogs.h"

namespace zendri {
namespace {

using testing::ScriptedDialogs;

// Runs `act` on the modal dialog that the next call opens, once it is up.
void WhenModal(std::function<void(QWidget*)> act, int tries = 200) {
  // Must be called before the dialog opens, since the opening call doesn't return until the dialog
  // is closed. The action is copied into the timer because this function returns at once. It looks
  // again every 10 ms, about two seconds in all with 200 tries, and then records a failure.
  QTimer::singleShot(10, [act, tries] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else if (tries > 0) {
      WhenModal(act, tries - 1);
    } else {
      ADD_FAILURE() << "no dialog came up";
    }
  });
}

TEST(DialogsTest, ErrorAndInformationCarryTheirIcons) {
  ScriptedDialogs dialogs;
  dialogs.Error("Error", "Unable to continue.. You have not selected a patch");
  dialogs.Information("Zendri", "done");
  // Stops the test here if a record is missing, since the lines below index into the list.
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].title, "Error");
  EXPECT_EQ(dialogs.shown()[0].text,
            "Unable to continue.. You have not selected a patch");
  EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::kCritical);
  EXPECT_EQ(dialogs.shown()[1].icon, Dialogs::Icon::kInformation);
}

TEST(QtDialogsTest, MessageShowsTitleTextAndIconAsPlainText) {
  struct Case {
    Dialogs::Icon icon;
    QMessageBox::Icon qt_icon;
  } cases[] = {{Dialogs::Icon::kNone, QMessageBox::NoIcon},
               {Dialogs::Icon::kInformation, QMessageBox::Information},
               {Dialogs::Icon::kCritical, QMessageBox::Critical}};
  for (const Case& c : cases) {
    QtDialogs dialogs;
    QString title, text;
    // Warning and RichText match none of the expected values, so a callback that never ran can't
    // look like a pass.
    QMessageBox::Icon icon = QMessageBox::Warning;
    Qt::TextFormat format = Qt::RichText;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      format = box->textFormat();
      // The click closes the box and lets Message return, so the properties are read before it.
      box->button(QMessageBox::Ok)->click();
    });
    dialogs.Message("Incorrect", "<b>Incorrect Password</b>", c.icon);
    EXPECT_EQ(title, "Incorrect");
    // The tags come back untouched and the format is plain text, so the user sees them as typed
    // instead of bold words.
    EXPECT_EQ(text, "<b>Incorrect Password</b>");
    EXPECT_EQ(icon, c.qt_icon);
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST(QtDialogsTest, QuestionIsYesOnlyForYes) {
  struct Case {
    std::function<void(QMessageBox*)> answer;
    bool expected;
  } cases[] = {
      {[](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); }, true},
      {[](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, false},
      {[](QMessageBox* b) { b->reject(); }, false},
  };
  // The third answer dismisses the box without pressing a button, and must count as No.
  for (const Case& c : cases) {
    QtDialogs dialogs;
    QMessageBox::Icon icon = QMessageBox::Warning;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      icon = box->icon();
      c.answer(box);
    });
    EXPECT_EQ(dialogs.Question("Confirm", "Are you sure?"), c.expected);
    EXPECT_EQ(icon, QMessageBox::NoIcon);
  }
}

// A path too long for the screen wraps in a box that fits it, as Character
// Info shows a deep definition path: nothing is cut off.
TEST(QtDialogsTest, ALineTooWideForTheScreenWraps) {
  // The run of 300 x's has no space to break at, so wrapping at words alone would leave it wider
  // than the window.
  const QString path = "/home/player/games/mugen/chars/" +
                       QString(300, QLatin1Char('x')) + "/character.def";
  const QString text = "Character Display Name: X\nDef File Location: " + path;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QtDialogs dialogs;
  bool fits = false;
  QString shown;
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), "scrollingBox");
    // The frame geometry includes the window's borders, and the available screen area leaves out
    // space reserved for panels, so this compares what the user would really see.
    fits = w->frameGeometry().width() <= screen.width();
    auto* view = w->findChild<QPlainTextEdit*>("scrollingBoxText");
    ASSERT_NE(view, nullptr);
    shown = view->toPlainText();
    EXPECT_EQ(view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  dialogs.Message("Zendri: X", text, Dialogs::Icon::kNone);
  EXPECT_TRUE(fits);
  // Wrapping changes only the display: the text read back has no added line breaks.
  EXPECT_EQ(shown, text);
}

// A long list goes under Details: the box shows the question and its
// buttons at its normal size whatever the list's length.
TEST(QtDialogsTest, AQuestionKeepsItsLongListUnderDetails) {
  QStringList lines;
  for (int i = 0; i < 2000; ++i) lines << QStringLiteral("chars/c%1").arg(i);
  const QString details = lines.join(QLatin1Char('\n'));
  QtDialogs dialogs;
  QString text, detailed;
  WhenModal([&](QWidget* w) {
    // The cast also shows which window was chosen: with the list passed as details, the question
    // stays an ordinary message box despite its 2,000 lines.
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    text = box->text();
    detailed = box->detailedText();
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(dialogs.Question("Take out of select.def",
                               "Take 2,000 lines out?", details));
  EXPECT_EQ(text, "Take 2,000 lines out?");
  EXPECT_EQ(detailed, details);
}

TEST(QtDialogsTest, ALongTextScrollsInAWindowThatFitsTheScreen) {
  QStringList lines;
  for (int i = 0; i < 400; ++i) lines << QStringLiteral("line %1").arg(i);
  const QString text = lines.join(QLatin1Char('\n'));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Questions and messages share the scrolling window but not its buttons: a question is answered
  // with Yes, a message with Ok.
  for (bool question : {false, true}) {
    SCOPED_TRACE(question ? "question" : "message");
    QtDialogs dialogs;
    bool fits = false;
    QString shown;
    WhenModal([&](QWidget* w) {
      EXPECT_EQ(w->objectName(), "scrollingBox");
      fits = w->frameGeometry().height() <= screen.height();
      auto* view = w->findChild<QPlainTextEdit*>("scrollingBoxText");
      ASSERT_NE(view, nullptr);
      shown = view->toPlainText();
      auto* box = w->findChild<QDialogButtonBox*>();
      ASSERT_NE(box, nullptr);
      box->button(question ? QDialogButtonBox::Yes : QDialogButtonBox::Ok)
          ->click();
    });
    if (question) {
      EXPECT_TRUE(dialogs.Question("Confirm", text));
    } else {
      dialogs.Message("Add to select.def", text, Dialogs::Icon::kInformation);
    }
    EXPECT_TRUE(fits);
    EXPECT_EQ(shown, text);
  }
}

// At 16 pixels a line on a screen 768 high, half the screen is 384: 24 lines take exactly 384 and
// don't scroll, while 25 take 400 and do. On 2160, 40 lines take 640 of 1080 and fit.
TEST(QtDialogsTest, OnlyTextsTallerThanHalfTheScreenScroll) {
  const struct {
    int lines;
    int screen_height;
    bool scrolls;
  } kCases[] = {{1, 768, false},
                {24, 768, false},
                {25, 768, true},
                {191, 768, true},
                {40, 2160, false}};
  for (const auto& c : kCases) {
    QStringList lines;
    for (int i = 0; i < c.lines; ++i) lines << QStringLiteral("x");
    EXPECT_EQ(
        NeedsScrollingBox(lines.join(QLatin1Char('\n')), 16, c.screen_height),
        c.scrolls)
        << c.lines << " lines on " << c.screen_height;
  }
}

TEST(QtDialogsTest, TextInputGivesTheEntryOrNothingOnCancel) {
  QtDialogs dialogs;
  QPoint position;
  // Starts as the opposite of the expected Password mode, so the check depends on the callback
  // having run.
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  QString label;
  WhenModal([&](QWidget* w) {
    auto* input = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(input, nullptr);
    position = input->pos();
    echo = input->textEchoMode();
    label = input->labelText();
    EXPECT_EQ(input->textValue(), "");
    input->setTextValue("s3cret");
    input->accept();
  });
  // The position is given in twips, 1440 to the inch, so this point is one inch across and half an
  // inch down.
  EXPECT_EQ(dialogs.TextInput("Secret Area", "Enter Password",
                              QPoint(1440, 720), Dialogs::Echo::kHidden),
            QString("s3cret"));
  EXPECT_EQ(label, "Enter Password");
  EXPECT_EQ(echo, QLineEdit::Password);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // At 96 dots per inch the offset is 96 by 48 pixels. It is added to the screen's corner, which
  // need not be at 0,0 on a desktop with several screens.
  EXPECT_EQ(position,
            screen->geometry().topLeft() +
                QPoint(static_cast<int>(screen->logicalDotsPerInchX()),
                       static_cast<int>(screen->logicalDotsPerInchY() / 2)));

  // Cancelling gives no value at all, which a caller can tell apart from an entry left empty.
  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(dialogs.TextInput("Title", "Prompt", QPoint(0, 0),
                              Dialogs::Echo::kNormal),
            std::nullopt);
}

TEST(QtDialogsTest, PickFolderGivesNothingOnCancel) {
  QtDialogs dialogs;
  QString title;
  WhenModal([&](QWidget* w) {
    title = w->windowTitle();
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_EQ(dialogs.PickFolder("This is the title"), std::nullopt);
  EXPECT_EQ(title, "This is the title");
}

TEST(QtDialogsTest, PickFolderGivesTheChosenFolder) {
  testing::TempDir dir;
  dir.Write("chars/kfm/kfm.def", "[Info]\r\n");
  QtDialogs dialogs;
  WhenModal([&](QWidget* w) {
    auto* picker = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(picker, nullptr);
    // Nothing inside the folder is selected, so accepting picks the folder being shown and not its
    // kfm subfolder.
    picker->setDirectory(QString::fromStdString(dir.Path("chars")));
    // accept is virtual, so calling it through the base class still runs the file dialog's own
    // handling.
    static_cast<QDialog*>(picker)->accept();  // public in QDialog
  });
  // With the platform's separators, as TempDir writes the path.
  EXPECT_EQ(dialogs.PickFolder("Pick"),
            QString::fromStdString(dir.Path("chars")));
}

TEST(QtDialogsTest, PickFileStartsAtTheSuggestedFileAndGivesTheChosenOne) {
  testing::TempDir dir;
  dir.Write("game/data/select.def", "[Characters]\r\n");
  const QString select_def =
      QString::fromStdString(dir.Path("game/data/select.def"));
  QtDialogs dialogs;
  QString title;
  QStringList filters;
  QStringList preselected;
  WhenModal([&](QWidget* w) {
    auto* picker = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(picker, nullptr);
    title = picker->windowTitle();
    filters = picker->nameFilters();
    // Read before accepting. The callback chooses nothing itself, so the path returned must be the
    // suggested one.
    preselected = picker->selectedFiles();
    static_cast<QDialog*>(picker)->accept();
  });
  EXPECT_EQ(dialogs.PickFile("Choose", "select.def (select.def);;All files (*)",
                             select_def),
            select_def);
  EXPECT_EQ(title, "Choose");
  // The two semicolons in the filter argument separate its entries.
  EXPECT_EQ(filters, QStringList({"select.def (select.def)", "All files (*)"}));
  ASSERT_EQ(preselected.size(), 1);
  // Qt hands out paths with forward slashes, so this one is converted before it is compared with
  // the native path.
  EXPECT_EQ(QDir::toNativeSeparators(preselected[0]), select_def);

  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  // A suggested file must not be returned when the user cancels.
  EXPECT_EQ(dialogs.PickFile("Choose", "All files (*)", select_def),
            std::nullopt);
}

}  // namespace
}  // namespace zendri
