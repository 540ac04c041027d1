#include "ui/tag_def_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include "controls/progressbar/twips.h"
#include "ui/text_window.h"

namespace zendri {
namespace {

constexpr double kWidthTwips = 5400;
constexpr double kHeightTwips = 4320;

}  // namespace

TagDefWindow::TagDefWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), text_edit_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("tagDefWindow"));
  setWindowTitle(QStringLiteral("Tag Def Files"));
  text_edit_->setObjectName(QStringLiteral("tagDefTextEdit"));
  // Read-only keeps the text as the run wrote it; selection and the copy
  // shortcut still work.
  text_edit_->setReadOnly(true);
  text_edit_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                      Qt::TextSelectableByKeyboard);
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_edit_);
  resize(TwipsToPixelsX(*this, kWidthTwips),
         TwipsToPixelsY(*this, kHeightTwips));
}

void TagDefWindow::SetText(const QString& text) {
  text_edit_->setPlainText(WithNewlines(text));
  text_edit_->selectAll();
}

QString TagDefWindow::Text() const { return text_edit_->toPlainText(); }

QString TagDefWindow::SelectedText() const {
  // The text cursor marks paragraph ends with U+2029; copying gives '\n'.
  QString selected = text_edit_->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return selected;
}

void TagDefWindow::ShowWindow() {
  show();
  raise();
  activateWindow();
  text_edit_->setFocus();
}

void TagDefWindow::closeEvent(QCloseEvent* event) {
  text_edit_->clear();
  QWidget::closeEvent(event);
}

}  // namespace zendri
