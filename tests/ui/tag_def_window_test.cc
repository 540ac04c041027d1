#include "ui/tag_def_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace zendri {
namespace {

void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers,
         const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

TEST(TagDefWindowTest, TheTextIsSelectedCopyableAndReadOnly) {
  QWidget owner;
  TagDefWindow window(&owner);
  EXPECT_EQ(window.windowTitle(), "Tag Def Files");
  EXPECT_TRUE(window.isWindow());
  window.SetText(";Tag def files...ctrl + c to copy\r\nkfm/kfm_tag.def");
  window.ShowWindow();
  const QString text = ";Tag def files...ctrl + c to copy\nkfm/kfm_tag.def";
  EXPECT_EQ(window.Text(), text);
  EXPECT_EQ(window.SelectedText(), text);

  auto* edit =
      window.findChild<QPlainTextEdit*>(QStringLiteral("tagDefTextEdit"));
  ASSERT_NE(edit, nullptr);
  QApplication::clipboard()->clear();
  Key(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), text);

  // Typing and deleting change nothing.
  Key(edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  Key(edit, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(window.Text(), text);
}

TEST(TagDefWindowTest, ClosingEmptiesIt) {
  TagDefWindow window(nullptr);
  window.SetText("a\r\nb");
  window.ShowWindow();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.Text(), "");
}

}  // namespace
}  // namespace zendri
