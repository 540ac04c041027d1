/*
 * Builds a window around one word-wrapped label of fixed width, so that the text alone decides how
 * tall the window becomes.
 */
#include "ui/first_run_window.h"

#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include "controls/progressbar/twips.h"
#include "scrambler/scrambled_texts.h"

namespace zendri {
namespace {

constexpr double kWidthTwips = 5400;

}  // namespace

FirstRunWindow::FirstRunWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("firstRunWindow"));
  setWindowTitle(QStringLiteral("Zendri"));
  auto* label = new QLabel(QString::fromStdString(FirstRunText()), this);
  label->setObjectName(QStringLiteral("firstRunLabel"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  // The 5400 twips, 3.75 inches, cover text and margins together, so the margins come off before
  // the label gets its width.
  const int width = TwipsToPixelsX(*this, kWidthTwips);
  label->setFixedWidth(width - layout->contentsMargins().left() -
                       layout->contentsMargins().right());
  adjustSize();
}

}  // namespace zendri
