#include "ui/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <cmath>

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
  return QMessageBox::NoIcon;
}

}  // namespace

void QtDialogs::Message(const QString& title, const QString& text, Icon icon) {
  QMessageBox box(ToQtIcon(icon), title, text, QMessageBox::Ok, parent_);
  // Texts are shown as they are, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtDialogs::Question(const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text,
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Yes;
}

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
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder);
}

std::optional<QString> QtDialogs::PickFile(const QString& title,
                                           const QString& filter,
                                           const QString& suggested) {
  const QString file = QFileDialog::getOpenFileName(
      parent_, title, QDir::fromNativeSeparators(suggested), filter);
  if (file.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(file);
}

}  // namespace zendri
