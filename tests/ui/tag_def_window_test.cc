/*
 * Drives a TagDefWindow through its widgets and compares its text, the boxes it asks for and the
 * bytes left in select.def. A test fills the window with SetTagDefFiles, queues answers in a
 * ScriptedDialogs, presses the button or calls AddToSelectDef, then reads the recorded boxes and
 * the files on disk. Answers have to be queued before the press, because a question that meets an
 * empty queue fails the test, and so does an answer left over when the ScriptedDialogs goes. The
 * fixture supplies a game folder that has a select.def; the plain tests build their own window.
 */
#include "ui/tag_def_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <string>

#include "characters/select_list.h"
#include "foundation/file_system.h"
#include "support/test_support.h"
#include "ui/scripted_dialogs.h"

namespace zendri {
namespace {

using testing::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;
namespace stdfs = std::filesystem;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// sendEvent delivers straight to the widget and returns once it is handled, so no focus or running
// event loop is needed and the effect can be checked on the next line. It does not take ownership,
// which is why both events can live on the stack.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers,
         const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

TEST(TagDefWindowTest, TheTextIsSelectedCopyableAndReadOnly) {
  ScriptedDialogs dialogs;
  // Declared before the window so that it is destroyed after it: a QWidget deletes its children,
  // and a child on the stack must be gone by then.
  QWidget owner;
  TagDefWindow window(FileSystem::Default(), dialogs, &owner);
  EXPECT_EQ(window.windowTitle(), "Tag Def Files");
  // Having an owner must not turn it into a widget embedded in that owner.
  EXPECT_TRUE(window.isWindow());
  // The line end goes in as CRLF and is expected back as a single LF, both from Text() and from
  // the clipboard.
  window.SetTagDefFiles(";Tag def files...ctrl + c to copy\r\nkfm/kfm_tag.def",
                        "");
  window.ShowWindow();
  const QString text = ";Tag def files...ctrl + c to copy\nkfm/kfm_tag.def";
  EXPECT_EQ(window.Text(), text);
  EXPECT_EQ(window.SelectedText(), text);

  auto* edit =
      window.findChild<QPlainTextEdit*>(QStringLiteral("tagDefTextEdit"));
  ASSERT_NE(edit, nullptr);
  // Emptied first, so that the text found afterwards can only have come from the key press.
  QApplication::clipboard()->clear();
  Key(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), text);

  // Typing and deleting change nothing.
  Key(edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  // The whole text is still selected here, so an editable field would lose all of it to either
  // key.
  Key(edit, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(window.Text(), text);
}

TEST(TagDefWindowTest, ClosingEmptiesIt) {
  ScriptedDialogs dialogs;
  TagDefWindow window(FileSystem::Default(), dialogs, nullptr);
  window.SetTagDefFiles("a\r\nb", "");
  window.ShowWindow();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Text(), "");
  // Nothing left to add either.
  EXPECT_FALSE(
      window.findChild<QPushButton*>("addToSelectButton")->isEnabled());
}

// A game folder with chars/ and data/select.def, and the Tag Def Files
// window of a run over chars/ that patched ember and kfm; kfm is listed in
// select.def already.
class AddToSelectTest : public ::testing::Test {
 protected:
  // kfm stands here twice, as its tag definition and as a plain character with a stage; only the
  // first matches a line of the window. The blank line before [ExtraStages] shows where an added
  // block has to end.
  static constexpr char kSelectDef[] =
      "; the game's own list\r\n[Characters]\r\nkfm/kfm_tag.def\r\n"
      "kfm, stages/kfm.def\r\n\r\n[ExtraStages]\r\nstages/x.def\r\n";

  AddToSelectTest() : window_(FileSystem::Default(), dialogs_, nullptr) {
    // The tag definitions must exist on disk, since a line whose file is gone is reported and not
    // added.
    dir_.Write("game/chars/ember/ember_tag.def", "[Info]\r\n");
    dir_.Write("game/chars/kfm/kfm_tag.def", "[Info]\r\n");
    dir_.Write("game/data/select.def", kSelectDef);
    window_.SetTagDefFiles(
        ";Tag def files...ctrl + c to copy\r\nember/ember_tag.def\r\n"
        "kfm/kfm_tag.def",
        chars());
    window_.ShowWindow();
  }

  std::string chars() const { return dir_.Path("game/chars"); }
  std::string select_def() const { return dir_.Path("game/data/select.def"); }
  std::string backup() const { return SelectBackupPath(select_def()); }
  QPushButton* Button() {
    return window_.findChild<QPushButton*>("addToSelectButton");
  }

  // Members are built in this order and destroyed in reverse: dialogs_ must exist before window_
  // is given it, and must outlive it.
  testing::TempDir dir_;
  ScriptedDialogs dialogs_;
  TagDefWindow window_;
};

TEST_F(AddToSelectTest, AddedLinesLandInTheBlockOnceWithABackup) {
  ASSERT_NE(Button(), nullptr);
  EXPECT_EQ(Button()->text(), "Add to select.def...");
  ASSERT_TRUE(Button()->isEnabled());
  // Queued before the click, because click() runs the handler at once and the picker takes its
  // answer inside that call.
  dialogs_.AnswerPickFile(Q(select_def()));
  Button()->click();

  // An ASSERT, because the lines below index both boxes.
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  // The game's select.def beside the character directory is offered.
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kPickFile);
  EXPECT_EQ(dialogs_.shown()[0].title, "Choose the game's select.def");
  EXPECT_EQ(dialogs_.shown()[0].text, Q(select_def()));
  EXPECT_TRUE(dialogs_.shown()[0].filter.startsWith("select.def (select.def)"));
  EXPECT_EQ(dialogs_.shown()[1].kind, Kind::kMessage);
  EXPECT_EQ(dialogs_.shown()[1].icon, Dialogs::Icon::kInformation);
  EXPECT_EQ(dialogs_.shown()[1].title, "Add to select.def");
  EXPECT_EQ(
      dialogs_.shown()[1].text,
      "1 line added to " + Q(select_def()) +
          ":\nember/ember_tag.def\n\nAlready listed:\nkfm/kfm_tag.def"
          "\n\nThe file as it was before Zendri first changed it is kept as " +
          Q(backup()) + ".");
  // Of the two lines in the window kfm is already listed, so the block holds ember alone. It
  // follows the last line of [Characters], ahead of the blank line, and every other byte stays as
  // it was.
  const std::string added =
      "; the game's own list\r\n[Characters]\r\nkfm/kfm_tag.def\r\n"
      "kfm, stages/kfm.def\r\n" +
      std::string(kSelectBlockStart) + "\r\nember/ember_tag.def\r\n" +
      std::string(kSelectBlockEnd) +
      "\r\n\r\n[ExtraStages]\r\nstages/x.def\r\n";
  EXPECT_EQ(dir_.Read("game/data/select.def"), added);
  EXPECT_EQ(dir_.Read("game/data/select.def.zendri-backup"), kSelectDef);

  // A second press finds every line listed and leaves the file alone; the
  // file chosen last is offered now.
  dialogs_.Clear();
  dialogs_.AnswerPickFile(Q(select_def()));
  Button()->click();
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[0].text, Q(select_def()));
  EXPECT_EQ(dialogs_.shown()[1].text,
            "Nothing added: " + Q(select_def()) +
                " is unchanged.\n\nAlready listed:\nember/ember_tag.def\n"
                "kfm/kfm_tag.def");
  EXPECT_EQ(dir_.Read("game/data/select.def"), added);
  // The backup must still hold the first contents, not the file with the block in it.
  EXPECT_EQ(dir_.Read("game/data/select.def.zendri-backup"), kSelectDef);
}

// A line whose tag definition went (the character was un-patched since the
// run) is never added, and the box says why; a character the run warned
// about goes in only on Yes.
TEST_F(AddToSelectTest, GoneAndWarnedLinesAreLeftOutWithTheReason) {
  dir_.Write("game/chars/moss/moss_tag.def", "[Info]\r\n");
  // Replaces the lines set by the fixture. The last argument pairs a line with the warning the run
  // gave for it.
  window_.SetTagDefFiles(
      ";Tag def files...ctrl + c to copy\r\nember/ember_tag.def\r\n"
      "gone/gone_tag.def\r\nmoss/moss_tag.def",
      chars(), {{"moss/moss_tag.def", "no tag commands"}});
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Written anew for each pass, or the lines added by the No pass would count as already listed
    // in the Yes pass.
    dir_.Write("game/data/select.def", kSelectDef);
    dialogs_.Clear();
    // The two kinds of answer wait in separate queues, so their order here is free; the recorded
    // boxes show that the question comes before the picker.
    dialogs_.AnswerQuestion(yes);
    dialogs_.AnswerPickFile(Q(select_def()));
    Button()->click();
    ASSERT_EQ(dialogs_.shown().size(), 3u);
    EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kQuestion);
    // The question and its counts first, the list under Details.
    EXPECT_TRUE(dialogs_.shown()[0].text.startsWith(
        "Add 2 lines to select.def, 1 of them of characters that may not tag "
        "properly?\n\nYes adds all 2; No adds only the other 1."))
        << dialogs_.shown()[0].text.toStdString();
    EXPECT_EQ(dialogs_.shown()[0].details,
              "moss/moss_tag.def: no tag commands");
    const QString report = dialogs_.shown()[2].text;
    EXPECT_TRUE(report.contains(
        "Not added:\ngone/gone_tag.def: its tag definition is no longer "
        "there"))
        << report.toStdString();
    const std::string listed = dir_.Read("game/data/select.def");
    EXPECT_NE(listed.find("ember/ember_tag.def"), std::string::npos);
    EXPECT_EQ(listed.find("gone/gone_tag.def"), std::string::npos);
    // moss is in the file exactly when the answer was Yes; the report gives its warning as the
    // reason only after No.
    EXPECT_EQ(listed.find("moss/moss_tag.def") != std::string::npos, yes);
    EXPECT_EQ(report.contains("moss/moss_tag.def: left out: no tag commands"),
              !yes)
        << report.toStdString();
  }
}

// A game without select.def: the window offers to make one in its data
// folder; No leaves the choice of another file, in the data folder.
TEST_F(AddToSelectTest, AGameWithoutSelectDefIsOfferedANewOne) {
  // Only the file goes; the data folder stays, and that is what the question names.
  stdfs::remove(select_def());
  dialogs_.AnswerQuestion(true);
  dialogs_.AnswerPickSaveFile(Q(select_def()));
  Button()->click();
  ASSERT_EQ(dialogs_.shown().size(), 3u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kQuestion);
  EXPECT_TRUE(dialogs_.shown()[0].text.contains(Q(dir_.Path("game/data"))));
  EXPECT_EQ(dialogs_.shown()[1].kind, Kind::kPickSaveFile);
  EXPECT_EQ(dialogs_.shown()[1].text, Q(select_def()));
  EXPECT_EQ(dialogs_.shown()[2].kind, Kind::kMessage);
  const std::string made = dir_.Read("game/data/select.def");
  // The heading must be followed directly by CRLF, the line end the added lines use elsewhere.
  EXPECT_EQ(made.find("[Characters]\r\n"), made.find("[Characters]"));
  EXPECT_NE(made.find("ember/ember_tag.def"), std::string::npos);
  EXPECT_NE(made.find("kfm/kfm_tag.def"), std::string::npos);
  // An entry after the [ExtraStages] heading would belong to that section instead.
  EXPECT_LT(made.find("kfm/kfm_tag.def"), made.find("[ExtraStages]"));

  stdfs::remove(select_def());
  // remove() returns false for a file that is not there instead of throwing, so this holds whether
  // or not a backup was made.
  stdfs::remove(backup());
  dialogs_.Clear();
  dialogs_.AnswerQuestion(false);
  dialogs_.AnswerPickFile(std::nullopt);
  Button()->click();
  // The question and the picker only: cancelling brings no closing message.
  ASSERT_EQ(dialogs_.shown().size(), 2u);
  EXPECT_EQ(dialogs_.shown()[1].kind, Kind::kPickFile);
  EXPECT_EQ(dialogs_.shown()[1].text, Q(dir_.Path("game/data")));
  EXPECT_FALSE(dir_.Exists("game/data/select.def"));
}

// No answer is queued, so a file picker would fail the test by itself.
TEST_F(AddToSelectTest, NothingLeftToAddAsksForNoFile) {
  stdfs::remove(dir_.Path("game/chars/ember/ember_tag.def"));
  stdfs::remove(dir_.Path("game/chars/kfm/kfm_tag.def"));
  Button()->click();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kMessage);
  // The text compared stops before the reason given for ember.
  EXPECT_TRUE(dialogs_.shown()[0].text.startsWith(
      "Nothing to add.\n\nNot added:\nember/ember_tag.def: "));
  EXPECT_EQ(dir_.Read("game/data/select.def"), kSelectDef);
}

TEST_F(AddToSelectTest, CancelChangesNothing) {
  dialogs_.AnswerPickFile(std::nullopt);
  Button()->click();
  ASSERT_EQ(dialogs_.shown().size(), 1u);
  EXPECT_EQ(dialogs_.shown()[0].kind, Kind::kPickFile);
  EXPECT_EQ(dir_.Read("game/data/select.def"), kSelectDef);
  // Cancelling must come before any write, the backup included.
  EXPECT_FALSE(dir_.Exists("game/data/select.def.zendri-backup"));
}

TEST_F(AddToSelectTest, AFileThatCannotTakeTheLinesIsNamedInTheError) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no such file
    const char* problem;
  } cases[] = {
      {"game/data/stages.def", "[ExtraStages]\r\nstages/x.def\r\n",
       "has no [Characters] section"},
      {"game/data/gone.def", nullptr, "no such file"},
  };
  for (const Case& c : cases) {
    if (c.content != nullptr) dir_.Write(c.name, c.content);
    dialogs_.Clear();
    // The answer is a path other than the select.def on offer, so the error has to name the file
    // chosen.
    dialogs_.AnswerPickFile(Q(dir_.Path(c.name)));
    Button()->click();
    ASSERT_EQ(dialogs_.shown().size(), 2u) << c.name;
    const ScriptedDialogs::Shown& box = dialogs_.shown()[1];
    EXPECT_EQ(box.title, "Error") << c.name;
    EXPECT_EQ(box.icon, Dialogs::Icon::kCritical) << c.name;
    EXPECT_TRUE(box.text.contains(Q(dir_.Path(c.name))))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(c.problem)) << box.text.toStdString();
    // A refused file must keep its bytes; the missing one has none to compare.
    if (c.content != nullptr) {
      EXPECT_EQ(dir_.Read(c.name), c.content);
    }
  }
}

// There is no data folder beside chars here, so the picker opens with no suggestion and no
// question about a new file comes first. With a data folder but no select.def, that question is
// asked.
TEST(TagDefWindowTest, NoSelectDefIsOfferedWhereTheGameHasNone) {
  testing::TempDir dir;
  dir.Write("chars/kfm/kfm_tag.def", "[Info]\r\n");
  ScriptedDialogs dialogs;
  TagDefWindow window(FileSystem::Default(), dialogs, nullptr);
  window.SetTagDefFiles(";Tag def files...ctrl + c to copy\r\nkfm/kfm_tag.def",
                        dir.Path("chars"));
  dialogs.AnswerPickFile(std::nullopt);
  window.AddToSelectDef();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].text, "");
}

TEST(TagDefWindowTest, TheButtonWaitsForLinesBesidesTheHeading) {
  ScriptedDialogs dialogs;
  TagDefWindow window(FileSystem::Default(), dialogs, nullptr);
  auto* button = window.findChild<QPushButton*>("addToSelectButton");
  ASSERT_NE(button, nullptr);
  // Neither an empty text nor the heading alone holds a line to add.
  for (const char* text : {"", ";Tag def files...ctrl + c to copy"}) {
    window.SetTagDefFiles(text, "");
    EXPECT_FALSE(button->isEnabled()) << text;
  }
  // One line below the heading is enough, even with no character directory given: the button goes
  // by the text, not by files on disk.
  window.SetTagDefFiles(";Tag def files...ctrl + c to copy\r\nkfm/kfm_tag.def",
                        "");
  EXPECT_TRUE(button->isEnabled());
}

}  // namespace
}  // namespace zendri
