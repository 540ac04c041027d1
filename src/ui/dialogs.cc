/*
 * Asks and tells the user things in two ways: with Qt's modal dialogs, or without anyone present,
 * where messages go to stderr, questions are answered yes and inputs count as cancelled. The Qt
 * side measures a text against the screen first and picks a plain message box or a resizable
 * window with scrolling text. Inputs and pickers return nullopt on cancel, so callers handle both
 * ways alike. The Qt calls block until the dialog closes.
 */
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/progressbar/twips.h"

namespace zendri {
namespace {

QMessageBox::Icon ToQtIcon(Dialogs::Icon icon) {
  switch (icon) {
    case Dialogs::Icon::kInformation:
      return QMessageBox::Information;
    case Dialogs::Icon::kCritical:
      return QMessageBox::Critical;
    case Dialogs::Icon::kNone:
      break;
  }
  // kNone and a value outside the enum both end here.
  return QMessageBox::NoIcon;
}

// The area free of taskbars and the like on the parent's screen, or on the primary one without a
// parent. The fixed size keeps the size sums below usable when Qt reports no screen.
QRect AvailableScreen(const QWidget* parent) {
  const QScreen* screen =
      parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry()
                           : QRect(0, 0, 1024, 768);
}

bool TooLongForABox(const QString& text, const QWidget* parent) {
  return NeedsScrollingBox(text,
                           QFontMetrics(QApplication::font()).lineSpacing(),
                           AvailableScreen(parent).height());
}

// A line no box could show whole without going past the screen's edge: a
// long path has no blank to break at, and a message box cuts it off.
bool TooWideForABox(const QString& text, const QWidget* parent) {
  const QFontMetrics metrics(QApplication::font());
  // On a screen 1920 pixels wide the limit is 1152; a line of just that width still fits.
  const int widest = AvailableScreen(parent).width() * 3 / 5;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (metrics.horizontalAdvance(line) > widest) return true;
  }
  return false;
}

// A long text in a window that fits the screen: the text scrolls, the
// buttons stay in view. Returns the button pressed.
QDialogButtonBox::StandardButton ScrollingBox(
    QWidget* parent, const QString& title, const QString& text,
    QDialogButtonBox::StandardButtons buttons) {
  // The dialog lives on the stack and owns the view, the buttons and the layout, which go with it
  // on return.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("scrollingBox"));
  dialog.setWindowTitle(title);
  auto* view = new QPlainTextEdit(&dialog);
  view->setObjectName(QStringLiteral("scrollingBoxText"));
  view->setReadOnly(true);
  view->setPlainText(text);
  auto* box = new QDialogButtonBox(buttons, &dialog);
  // Stays NoButton when the window is closed without a button, by Escape or its frame, which
  // Question then reads as no.
  QDialogButtonBox::StandardButton pressed = QDialogButtonBox::NoButton;
  // The answer travels in `pressed`, not in the dialog's result, so the 0 given to done() carries
  // no meaning. The captures by reference hold because exec() returns before these locals go.
  QObject::connect(box, &QDialogButtonBox::clicked, &dialog,
                   [&](QAbstractButton* button) {
                     pressed = box->standardButton(button);
                     dialog.done(0);
                   });
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(view, 1);
  layout->addWidget(box);
  // Long lines wrap, at a blank where there is one, else anywhere.
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  const QRect screen = AvailableScreen(parent);
  const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
  const int line_height = view->fontMetrics().lineSpacing();
  // Fits a short text and caps a long one. With 100 lines of 16 pixels on a 1920 by 1080 area, the
  // text asks for 1664 pixels plus the buttons and gets 540; the width is the smaller of 1280 and
  // 720. The four extra lines leave room for margins.
  dialog.resize(std::min(screen.width() * 2 / 3, 720),
                std::min(screen.height() / 2,
                         (lines + 4) * line_height + box->sizeHint().height()));
  dialog.exec();
  return pressed;
}

}  // namespace

// True when the lines, by their newlines, take more than half the screen's height. At 16 pixels a
// line and a height of 768 the limit is 384: 24 lines fit and 25, at 400, do not. An empty text
// counts as one line, and a line height below 1 counts as 1. Wrapping is not counted.
bool NeedsScrollingBox(const QString& text, int line_height,
                       int screen_height) {
  const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
  return lines * std::max(line_height, 1) > screen_height / 2;
}

void QtDialogs::Message(const QString& title, const QString& text, Icon icon) {
  // Either measure alone is enough to choose the scrolling window: many short lines or a single
  // long path.
  if (TooLongForABox(text, parent_) || TooWideForABox(text, parent_)) {
    ScrollingBox(parent_, title, text, QDialogButtonBox::Ok);
    return;
  }
  QMessageBox box(ToQtIcon(icon), title, text, QMessageBox::Ok, parent_);
  // Texts are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtDialogs::Question(const QString& title, const QString& text,
                         const QString& details) {
  if (TooLongForABox(text, parent_) || TooWideForABox(text, parent_)) {
    return ScrollingBox(parent_, title, text,
                        QDialogButtonBox::Yes | QDialogButtonBox::No) ==
           QDialogButtonBox::Yes;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text,
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setTextFormat(Qt::PlainText);
  if (!details.isEmpty()) box.setDetailedText(details);
  // Only Yes counts as consent; closing the box gives false.
  return box.exec() == QMessageBox::Yes;
}

// An accepted but empty text comes back as an empty string and a cancel as nullopt, so callers can
// tell the two apart.
std::optional<QString> QtDialogs::TextInput(const QString& title,
                                            const QString& prompt,
                                            QPoint screen_pos_twips,
                                            Echo echo) {
  QInputDialog dialog(parent_);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setTextValue(QString());
  dialog.setTextEchoMode(echo == Echo::kHidden ? QLineEdit::Password
                                               : QLineEdit::Normal);
  // Twips are 1/1440 of an inch, so the offset depends on the screen's density: 1440 twips are 96
  // pixels at 96 dots an inch. It is added to the primary screen's corner, which need not be at 0,
  // 0. Without a screen Qt places the dialog.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QPoint offset(
        static_cast<int>(
            TwipsToPixels(screen_pos_twips.x(), screen->logicalDotsPerInchX())),
        static_cast<int>(TwipsToPixels(screen_pos_twips.y(),
                                       screen->logicalDotsPerInchY())));
    dialog.move(screen->geometry().topLeft() + offset);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

// Qt's pickers give paths with '/' on every platform; the file layer and
// the user expect the platform's own separator.
std::optional<QString> QtDialogs::PickFolder(const QString& title) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, title);
  // Qt returns an empty string on cancel; it becomes nullopt so that no caller takes "" for a
  // folder.
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder);
}

std::optional<QString> QtDialogs::PickFile(const QString& title,
                                           const QString& filter,
                                           const QString& suggested) {
  // The suggestion goes in with '/', as Qt expects, and the choice goes back with native
  // separators: on Windows C:\a\b.def is passed as C:/a/b.def.
  const QString file = QFileDialog::getOpenFileName(
      parent_, title, QDir::fromNativeSeparators(suggested), filter);
  if (file.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(file);
}

std::optional<QString> QtDialogs::PickSaveFile(const QString& title,
                                               const QString& suggested) {
  // Unlike the open picker this accepts a name that does not exist yet; for one that does, Qt
  // itself asks before it is replaced.
  const QString file = QFileDialog::getSaveFileName(
      parent_, title, QDir::fromNativeSeparators(suggested));
  if (file.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(file);
}

void UnattendedDialogs::Message(const QString& title, const QString& text,
                                Icon /*icon*/) {
  // Written to stderr, so a program's normal output stays free of messages.
  std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
}

bool UnattendedDialogs::Question(const QString& /*title*/,
                                 const QString& /*text*/,
                                 const QString& /*details*/) {
  // Yes to everything lets a run go on with nobody to answer; a new question must therefore be
  // worded so that yes is the answer wanted then.
  return true;
}

std::optional<QString> UnattendedDialogs::TextInput(const QString&,
                                                    const QString&, QPoint,
                                                    Echo) {
  // The same answer as a cancelled dialog, as in the pickers below, so a caller needs no separate
  // path for unattended runs.
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::PickFolder(const QString&) {
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::PickFile(const QString&,
                                                   const QString&,
                                                   const QString&) {
  return std::nullopt;
}

std::optional<QString> UnattendedDialogs::PickSaveFile(const QString&,
                                                       const QString&) {
  return std::nullopt;
}

}  // namespace zendri
