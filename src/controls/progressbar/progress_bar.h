// PBar: the drawn percentage bar the main window feeds during a batch run.
// It fills from the left with one vertical line per percent and shows the
// percentage as text where its child label lies. Its sizes are in twips;
// colours are 32-bit numbers with red in the lowest byte, then green, then
// blue.
#ifndef ZENDRI_CONTROLS_PROGRESSBAR_PROGRESS_BAR_H_
#define ZENDRI_CONTROLS_PROGRESSBAR_PROGRESS_BAR_H_

#include <QColor>
#include <QLabel>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPainter;

namespace zendri {

// Colour numbers (red in the lowest byte) to and from QColor. Alpha is
// dropped on the way to a number.
QColor ColorNumberToQColor(uint32_t number);
uint32_t QColorToColorNumber(const QColor& color);

// Every property starts at its initial value (0 or "") whatever the bar
// shows: until TextColor or BackColor is set, the text and the surface use
// their own design colours (black text on white). A property read gives the
// stored value. Each setter emits propertyChanged with the property's name
// ("Value", "TextColor", "LineColor", "BackColor", "FontName") as its last
// step. All of it lives on the window thread.
//
// The child label `percentLabel` holds the text, its font, alignment and
// place, but stays hidden: the bar draws the text itself, in the text colour
// over the empty part and in the background colour over the filled part
// (white when the background is the line colour), so every value can be
// read.
class PBar : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Value READ Value WRITE SetValue)
  Q_PROPERTY(uint TextColor READ TextColor WRITE SetTextColor)
  Q_PROPERTY(uint LineColor READ LineColor WRITE SetLineColor)
  Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
  Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
  Q_PROPERTY(bool yieldOnValue READ YieldOnValue WRITE SetYieldOnValue)

 public:
  // A bar of 1250 by 255 twips, the size the main window uses.
  explicit PBar(QWidget* parent = nullptr);

  int16_t Value() const { return value_; }
  // Stores `value` kept within 0 to 100, draws that many lines from the left
  // edge in LineColor with a pen of WidthTwips() / 1000 pixels (halves to
  // the even neighbour; a bar under 500 twips, which would get no pen at
  // all, draws with 1 pixel), sets the label to e.g. "57%", lets pending
  // window events run when YieldOnValue() is set, then emits "Value".
  // Setting the value the bar already has draws it afresh all the same.
  void SetValue(int value);

  uint32_t TextColor() const { return text_color_; }
  // The text's colour over the empty part of the bar.
  void SetTextColor(uint32_t color);

  uint32_t LineColor() const { return line_color_; }
  // Stores the colour, redraws the current value in it (so "Value" is
  // emitted first), then emits "LineColor".
  void SetLineColor(uint32_t color);

  uint32_t BackColor() const { return back_color_; }
  // The surface's background, and the text's colour over the filled part;
  // the lines already drawn stay.
  void SetBackColor(uint32_t color);

  const QString& FontName() const { return font_name_; }
  // The label's font face; its size stays.
  void SetFontName(const QString& name);

  // Whether SetValue lets pending window events run, so the bar is painted
  // at once during long work and a Stop click is seen. True at creation; a
  // host that already yields often (a batch run's observer) can turn it off.
  bool YieldOnValue() const { return yield_on_value_; }
  void SetYieldOnValue(bool yield) { yield_on_value_ = yield; }

  // The bar's size in twips. Setting it resizes the widget to the nearest
  // pixels and keeps the twips exactly; a resize in pixels from outside
  // takes the twips from the pixels.
  void SetSizeTwips(double width, double height);
  double WidthTwips() const { return width_twips_; }
  double HeightTwips() const { return height_twips_; }

  // What the last SetValue drew: the x of each line in pixels from the
  // left edge (first line at 0), and the pen width in pixels.
  const std::vector<double>& LinePositions() const { return line_x_; }
  int PenWidth() const { return pen_width_; }

 signals:
  void propertyChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the surface and the label for the current size.
  void Layout();
  QRect SurfaceRect() const;
  // Draws the lines of the last SetValue in `color`, inside `surface`.
  void DrawLines(QPainter& painter, const QColor& color,
                 const QRect& surface) const;
  // The pixels the lines of the last SetValue cover, as painted.
  QRegion FilledRegion(const QRect& surface) const;
  // The text's colour where it lies over the lines.
  QColor TextOverLinesColor() const;
  // After a resize in pixels from outside, takes the twips from the pixels;
  // a size set in twips is kept as it was set.
  void TakeSizeFromPixels();

  // The stored properties.
  int16_t value_ = 0;
  uint32_t text_color_ = 0;
  uint32_t line_color_ = 0;
  uint32_t back_color_ = 0;
  QString font_name_;

  bool yield_on_value_ = true;
  double width_twips_ = 0;
  double height_twips_ = 0;

  // What is on the surface: its background, the text's colour and the
  // lines of the last SetValue, in the colour and pen they were drawn with.
  QColor surface_color_;
  QColor text_paint_color_;
  std::vector<double> line_x_;
  QColor drawn_line_color_;
  int pen_width_ = 1;

  QLabel* label_;
};

}  // namespace zendri

#endif  // ZENDRI_CONTROLS_PROGRESSBAR_PROGRESS_BAR_H_
