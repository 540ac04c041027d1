#include "controls/progressbar/progress_bar.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFont>
#include <QLineF>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "controls/progressbar/twips.h"

namespace zendri {
namespace {

// The size of the main window's bar, which every bar starts with.
constexpr double kInitialWidthTwips = 1250;
constexpr double kInitialHeightTwips = 255;

// Nearest whole number, a half going to the even neighbour.
int RoundHalfEven(double v) {
  const double low = std::floor(v);
  const double fraction = v - low;
  double result = low;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(low, 2.0) != 0.0)) {
    result = low + 1;
  }
  return static_cast<int>(result);
}

}  // namespace

QColor ColorNumberToQColor(uint32_t number) {
  return QColor(static_cast<int>(number & 0xFF),
                static_cast<int>((number >> 8) & 0xFF),
                static_cast<int>((number >> 16) & 0xFF));
}

uint32_t QColorToColorNumber(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<uint32_t>(rgb.red()) |
         (static_cast<uint32_t>(rgb.green()) << 8) |
         (static_cast<uint32_t>(rgb.blue()) << 16);
}

PBar::PBar(QWidget* parent)
    : QWidget(parent),
      surface_color_(Qt::white),
      text_paint_color_(Qt::black),
      drawn_line_color_(ColorNumberToQColor(0)),
      label_(new QLabel(QStringLiteral("0%"), this)) {
  label_->setObjectName(QStringLiteral("percentLabel"));
  label_->setAlignment(Qt::AlignCenter);
  // The classic dialog font; where it is not installed Qt picks a close
  // default and keeps the size.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(8.25);
  label_->setFont(font);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A label paints its text in one colour, which vanishes on a fill of the
  // same darkness; paintEvent draws the label's text in two.
  label_->hide();
  SetSizeTwips(kInitialWidthTwips, kInitialHeightTwips);
}

void PBar::SetValue(int value) {
  value_ = static_cast<int16_t>(std::clamp(value, 0, 100));
  TakeSizeFromPixels();

  // Drawing afresh replaces every line of the previous value.
  int pen = RoundHalfEven(width_twips_ / 1000.0);
  // A bar narrower than 500 twips would get a pen of no width at all; one
  // pixel still shows the fill.
  pen_width_ = std::max(pen, 1);
  drawn_line_color_ = ColorNumberToQColor(line_color_);
  const double surface_twips = width_twips_ - 5;
  const double dpi = logicalDpiX();
  line_x_.clear();
  for (int i = 1; i <= value_; ++i) {
    line_x_.push_back(TwipsToPixels(surface_twips / 100.0 * (i - 1), dpi));
  }
  label_->setText(QString::number(value_) + QLatin1Char('%'));
  update();

  // Lets the bar paint at once and a Stop click come through during long
  // work; everything above is complete before other handlers run.
  if (yield_on_value_ && QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents();
  }
  emit propertyChanged(QStringLiteral("Value"));
}

void PBar::SetTextColor(uint32_t color) {
  text_color_ = color;
  text_paint_color_ = ColorNumberToQColor(color);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, text_paint_color_);
  label_->setPalette(palette);
  update();
  emit propertyChanged(QStringLiteral("TextColor"));
}

void PBar::SetLineColor(uint32_t color) {
  line_color_ = color;
  SetValue(value_);
  emit propertyChanged(QStringLiteral("LineColor"));
}

void PBar::SetBackColor(uint32_t color) {
  back_color_ = color;
  surface_color_ = ColorNumberToQColor(color);
  update();
  emit propertyChanged(QStringLiteral("BackColor"));
}

void PBar::SetFontName(const QString& name) {
  font_name_ = name;
  QFont font = label_->font();
  font.setFamily(name);
  label_->setFont(font);
  Layout();
  update();
  emit propertyChanged(QStringLiteral("FontName"));
}

void PBar::SetSizeTwips(double width, double height) {
  width_twips_ = width;
  height_twips_ = height;
  resize(TwipsToPixelsX(*this, width), TwipsToPixelsY(*this, height));
  // A hidden widget gets its resize event only when shown.
  Layout();
}

void PBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void PBar::TakeSizeFromPixels() {
  const QSize from_twips(TwipsToPixelsX(*this, width_twips_),
                         TwipsToPixelsY(*this, height_twips_));
  if (size() != from_twips) {
    width_twips_ = PixelsToTwips(width(), logicalDpiX());
    height_twips_ = PixelsToTwips(height(), logicalDpiY());
  }
}

QRect PBar::SurfaceRect() const {
  return QRect(0, 0, TwipsToPixelsX(*this, width_twips_ - 5),
               TwipsToPixelsY(*this, height_twips_ - 5));
}

void PBar::Layout() {
  TakeSizeFromPixels();
  // The label spans the bar but for 5 twips each side, and stands a little
  // below the middle, where the digits look centred.
  const double label_width = width_twips_ - 10;
  const double label_height =
      PixelsToTwips(label_->sizeHint().height(), logicalDpiY());
  const double left = width_twips_ / 2 - label_width / 2;
  const double top = height_twips_ / 2 - label_height + 110;
  label_->setGeometry(TwipsToPixelsX(*this, left), TwipsToPixelsY(*this, top),
                      TwipsToPixelsX(*this, label_width),
                      TwipsToPixelsY(*this, label_height));
}

void PBar::DrawLines(QPainter& painter, const QColor& color,
                     const QRect& surface) const {
  painter.setClipRect(surface);
  QPen pen(color);
  pen.setWidth(pen_width_);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  for (double x : line_x_) {
    painter.drawLine(QLineF(x, 0, x, height()));
  }
}

QRegion PBar::FilledRegion(const QRect& surface) const {
  if (line_x_.empty() || width() <= 0 || height() <= 0) return QRegion();
  // The lines drawn once more as a mask, with the same pen and clip, so the
  // text changes colour exactly where the fill begins, gaps included.
  QBitmap mask(size());
  mask.fill(Qt::color0);
  QPainter painter(&mask);
  DrawLines(painter, Qt::color1, surface);
  painter.end();
  return QRegion(mask);
}

QColor PBar::TextOverLinesColor() const {
  if (surface_color_ != drawn_line_color_) return surface_color_;
  return drawn_line_color_ == QColor(Qt::white) ? QColor(Qt::black)
                                                : QColor(Qt::white);
}

void PBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect surface = SurfaceRect();
  painter.fillRect(surface, surface_color_);
  DrawLines(painter, drawn_line_color_, surface);

  // The text: one colour over the empty part, another over the lines.
  const QRegion filled = FilledRegion(surface);
  const QRect text_rect = label_->geometry();
  painter.setFont(label_->font());
  const struct {
    QRegion clip;
    QColor color;
  } parts[] = {{QRegion(rect()).subtracted(filled), text_paint_color_},
               {filled, TextOverLinesColor()}};
  for (const auto& part : parts) {
    if (part.clip.isEmpty()) continue;
    painter.setClipRegion(part.clip);
    painter.setPen(part.color);
    painter.drawText(text_rect, static_cast<int>(label_->alignment()),
                     label_->text());
  }
}

}  // namespace zendri
