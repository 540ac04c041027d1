/*
 * Builds a window over its owner with three stacked parts: a bold verdict, a read-only text area
 * and a label of links. The constructor sets up the widgets once. ShowTrial then replaces the
 * contents of all three and brings the window forward, so one window serves any number of trials.
 * Verdict, Text and PictureLinks read back from the widgets, while the picture paths are also kept
 * as given.
 */
#include "ui/trial_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/progressbar/twips.h"

namespace zendri {
namespace {

// At 1440 twips to the inch this is 6.25 inches wide, and the height below is 5 inches.
constexpr double kWidthTwips = 9000;
constexpr double kHeightTwips = 7200;

}  // namespace

TrialWindow::TrialWindow(QWidget* owner)
    : QWidget(owner, Qt::Window),
      verdict_label_(new QLabel(this)),
      text_edit_(new QPlainTextEdit(this)),
      pictures_label_(new QLabel(this)) {
  setObjectName(QStringLiteral("trialWindow"));
  setWindowTitle(QStringLiteral("Trial in the Game"));
  verdict_label_->setObjectName(QStringLiteral("trialVerdict"));
  verdict_label_->setWordWrap(true);
  verdict_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = verdict_label_->font();
  bold.setBold(true);
  verdict_label_->setFont(bold);
  text_edit_->setObjectName(QStringLiteral("trialText"));
  text_edit_->setReadOnly(true);
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  pictures_label_->setObjectName(QStringLiteral("trialPictures"));
  pictures_label_->setWordWrap(true);
  pictures_label_->setTextFormat(Qt::RichText);
  // A click opens the picture with the system's own viewer.
  pictures_label_->setOpenExternalLinks(true);
  pictures_label_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(verdict_label_);
  // The stretch of 1 gives spare height to the text area, not to the labels.
  layout->addWidget(text_edit_, 1);
  layout->addWidget(pictures_label_);
  resize(TwipsToPixelsX(*this, kWidthTwips),
         TwipsToPixelsY(*this, kHeightTwips));
}

void TrialWindow::ShowTrial(const QString& verdict, const QString& text,
                            const QStringList& pictures) {
  verdict_label_->setText(verdict);
  text_edit_->setPlainText(text);
  pictures_ = pictures;
  QString links;
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    // Skipping leaves the numbering alone: with "" first and a path second, the only link reads
    // match 2.
    if (pictures[i].isEmpty()) continue;
    // The last two values go in through one arg call, so a "%3" inside the address is not taken
    // for a placeholder.
    links +=
        QStringLiteral("Timeline of match %1: <a href=\"%2\">%3</a><br>")
            .arg(i + 1)
            .arg(QUrl::fromLocalFile(pictures[i]).toString().toHtmlEscaped(),
                 pictures[i].toHtmlEscaped());
  }
  pictures_label_->setText(links);
  pictures_label_->setVisible(!links.isEmpty());
  // show() alone would leave a minimised window in the task bar.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
}

QString TrialWindow::Verdict() const { return verdict_label_->text(); }
QString TrialWindow::Text() const { return text_edit_->toPlainText(); }
QString TrialWindow::PictureLinks() const { return pictures_label_->text(); }

}  // namespace zendri
