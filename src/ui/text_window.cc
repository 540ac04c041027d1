/*
 * Shows one text at a time in a read-only area: ShowText normalises the line ends, replaces the
 * text and brings the window forward, and closing empties it. WithNewlines also serves the Tag Def
 * Files window.
 */
#include "ui/text_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "controls/progressbar/twips.h"

namespace zendri {
namespace {

// In twips, 1/1440 inch each: 5 by 3.75 inches, or 480 by 360 pixels at 96 dots per inch.
constexpr double kWidthTwips = 7200;
constexpr double kHeightTwips = 5400;

}  // namespace

QString WithNewlines(const QString& text) {
  QString result = text;
  // Pairs go before lone CRs; the other way round "a\r\nb" would gain an empty line.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

TextWindow::TextWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), text_edit_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("textWindow"));
  text_edit_->setObjectName(QStringLiteral("textEdit"));
  text_edit_->setReadOnly(true);
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_edit_);
  resize(TwipsToPixelsX(*this, kWidthTwips),
         TwipsToPixelsY(*this, kHeightTwips));
}

void TextWindow::ShowText(const QString& text, const QString& title) {
  text_edit_->setPlainText(WithNewlines(text));
  setWindowTitle(title);
  // Clears only the minimised bit, so a maximised window stays maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

QString TextWindow::Text() const { return text_edit_->toPlainText(); }

void TextWindow::closeEvent(QCloseEvent* event) {
  text_edit_->clear();
  QWidget::closeEvent(event);
}

}  // namespace zendri
