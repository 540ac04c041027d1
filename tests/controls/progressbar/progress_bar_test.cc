#include "controls/progressbar/progress_bar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "controls/progressbar/twips.h"

namespace zendri {
namespace {

// A bar the size of the main window's, with every notice it sends recorded.
class PBarTest : public ::testing::Test {
 protected:
  PBarTest() {
    QObject::connect(&bar_, &PBar::propertyChanged,
                     [this](const QString& name) { notices_ << name; });
  }

  QLabel* Label() {
    return bar_.findChild<QLabel*>(QStringLiteral("percentLabel"));
  }
  QImage Grab() { return bar_.grab().toImage(); }

  PBar bar_;
  QStringList notices_;
};

TEST_F(PBarTest, StartsAtItsInitialValues) {
  EXPECT_EQ(bar_.Value(), 0);
  EXPECT_EQ(bar_.TextColor(), 0u);
  EXPECT_EQ(bar_.LineColor(), 0u);
  EXPECT_EQ(bar_.BackColor(), 0u);
  EXPECT_EQ(bar_.FontName(), QString());
  EXPECT_TRUE(bar_.YieldOnValue());
  EXPECT_TRUE(bar_.LinePositions().empty());
  ASSERT_NE(Label(), nullptr);
  EXPECT_EQ(Label()->text(), QStringLiteral("0%"));
  EXPECT_DOUBLE_EQ(Label()->font().pointSizeF(), 8.25);
  EXPECT_EQ(bar_.WidthTwips(), 1250);
  EXPECT_EQ(bar_.HeightTwips(), 255);
}

TEST_F(PBarTest, LabelSpansTheBarButFiveTwipsEachSide) {
  bar_.SetSizeTwips(3000, 400);
  EXPECT_EQ(Label()->x(), TwipsToPixelsX(bar_, 5));
  EXPECT_EQ(Label()->width(), TwipsToPixelsX(bar_, 2990));
  EXPECT_EQ(Label()->alignment(), Qt::AlignCenter);
}

TEST_F(PBarTest, ValueIsKeptWithinZeroToHundred) {
  struct Case {
    int set;
    int stored;
    const char* label;
  } cases[] = {{150, 100, "100%"}, {-5, 0, "0%"}, {57, 57, "57%"},
               {100, 100, "100%"}, {0, 0, "0%"},  {40000, 100, "100%"}};
  for (const Case& c : cases) {
    bar_.SetValue(c.set);
    EXPECT_EQ(bar_.Value(), c.stored) << c.set;
    EXPECT_EQ(bar_.LinePositions().size(), static_cast<size_t>(c.stored))
        << c.set;
    EXPECT_EQ(Label()->text(), QString::fromLatin1(c.label)) << c.set;
  }
}

TEST_F(PBarTest, LinesStartAtTheLeftEdgeOneHundredthApart) {
  bar_.SetSizeTwips(3005, 255);  // a surface of 3000 twips
  bar_.SetValue(100);
  const auto& xs = bar_.LinePositions();
  ASSERT_EQ(xs.size(), 100u);
  const double step = TwipsToPixels(30, bar_.logicalDpiX());
  EXPECT_DOUBLE_EQ(xs.front(), 0);
  EXPECT_NEAR(xs[1], step, 1e-9);
  EXPECT_NEAR(xs.back(), 99 * step, 1e-9);
}

TEST_F(PBarTest, SettingTheSameValueDrawsItAfreshAndNotifiesAgain) {
  bar_.SetValue(50);
  const double last_before = bar_.LinePositions().back();
  // The lines stay where they were drawn until the next value is set.
  bar_.resize(bar_.width() * 2, bar_.height());
  EXPECT_EQ(bar_.LinePositions().back(), last_before);
  bar_.SetValue(50);
  EXPECT_GT(bar_.LinePositions().back(), last_before * 1.9);
  EXPECT_EQ(notices_, QStringList({"Value", "Value"}));
}

TEST_F(PBarTest, PenIsOneThousandthOfTheWidthHalvesToEven) {
  struct Case {
    double width_twips;
    int pen;
  } cases[] = {{2500, 2},
               {3500, 4},
               {1250, 1},
               {1500, 2},
               {4499, 4},
               // Under 500 twips there would be no pen at all.
               {400, 1},
               {500, 1}};
  for (const Case& c : cases) {
    bar_.SetSizeTwips(c.width_twips, 255);
    bar_.SetValue(10);
    EXPECT_EQ(bar_.PenWidth(), c.pen) << c.width_twips;
  }
}

TEST_F(PBarTest, LineColorRedrawsTheValueInThatColor) {
  bar_.SetValue(50);
  notices_.clear();
  bar_.SetLineColor(0xC00000);  // a medium blue: red is the lowest byte
  EXPECT_EQ(bar_.LineColor(), 0xC00000u);
  EXPECT_EQ(notices_, QStringList({"Value", "LineColor"}));
  EXPECT_EQ(bar_.LinePositions().size(), 50u);

  const QImage image = Grab();
  // Well inside the filled half, away from the digits in the middle.
  EXPECT_EQ(image.pixelColor(TwipsToPixelsX(bar_, 100), 1), QColor(0, 0, 0xC0));
  // The empty half keeps the background.
  EXPECT_EQ(image.pixelColor(TwipsToPixelsX(bar_, 1150), 1), QColor(Qt::white));
}

TEST_F(PBarTest, BackColorKeepsTheLinesAndTextColorReachesTheLabel) {
  bar_.SetLineColor(0x0000FF);  // red
  bar_.SetValue(30);
  notices_.clear();
  bar_.SetBackColor(0x00FF00);
  bar_.SetTextColor(0x123456);
  bar_.SetFontName(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(notices_, QStringList({"BackColor", "TextColor", "FontName"}));
  EXPECT_EQ(bar_.BackColor(), 0x00FF00u);
  EXPECT_EQ(bar_.TextColor(), 0x123456u);
  EXPECT_EQ(bar_.FontName(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(Label()->palette().color(QPalette::WindowText),
            QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(Label()->font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_DOUBLE_EQ(Label()->font().pointSizeF(), 8.25);

  const QImage image = Grab();
  EXPECT_EQ(image.pixelColor(TwipsToPixelsX(bar_, 100), 1), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(TwipsToPixelsX(bar_, 1150), 1), QColor(Qt::green));
}

int Distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// The pixels of `area` that are nearer to `ink` than to `ground`: the text's
// pixels, when it is drawn in `ink` on `ground`.
int InkPixels(const QImage& image, const QRect& area, const QColor& ink,
              const QColor& ground) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (Distance(c, ink) < Distance(c, ground)) ++count;
    }
  }
  return count;
}

// The percentage must stand out from whatever lies under it: the text
// colour over the empty part, the background colour over the lines, and
// white there when background and lines are one colour.
TEST(PBarTextTest, TextCanBeReadOverTheFillAndOverTheEmptyPart) {
  const QColor blue(0, 0, 0xC0);
  const QColor white(Qt::white);
  const QColor black(Qt::black);
  const QColor yellow(Qt::yellow);
  const QColor green(0, 0x80, 0);
  struct Case {
    const char* name;
    int value;
    std::optional<uint32_t> back_color;
    std::optional<uint32_t> text_color;
    // The colours under the text and of the text, over the filled part and
    // over the empty part; invalid where the bar has no such part.
    QColor surface;
    QColor over_lines;
    QColor over_empty;
  } cases[] = {
      // The main window's bar: dark blue lines, design colours otherwise.
      {"full", 100, std::nullopt, std::nullopt, white, white, {}},
      {"empty", 0, std::nullopt, std::nullopt, white, {}, black},
      {"half", 50, std::nullopt, std::nullopt, white, white, black},
      {"back is the line colour", 100, 0xC00000, std::nullopt, blue, white, {}},
      {"yellow back, green text", 50, 0x00FFFF, 0x008000, yellow, yellow,
       green},
  };
  for (const Case& c : cases) {
    PBar bar;
    bar.SetLineColor(0xC00000);
    if (c.back_color) bar.SetBackColor(*c.back_color);
    if (c.text_color) bar.SetTextColor(*c.text_color);
    bar.SetValue(c.value);
    const QImage image = bar.grab().toImage();
    const QRect text = bar.findChild<QLabel*>("percentLabel")->geometry();
    // The fill ends right of the last line.
    const int fill_end =
        c.value == 0
            ? 0
            : static_cast<int>(bar.LinePositions().back()) + bar.PenWidth();
    const QRect filled(text.left(), text.top(), fill_end - text.left(),
                       text.height());
    const QRect empty(fill_end + 1, text.top(), text.right() - fill_end,
                      text.height());
    if (c.over_lines.isValid()) {
      EXPECT_GE(InkPixels(image, filled, c.over_lines, blue), 5) << c.name;
    }
    if (c.over_empty.isValid()) {
      EXPECT_GE(InkPixels(image, empty, c.over_empty, c.surface), 5) << c.name;
    }
  }
}

TEST_F(PBarTest, SettingValueLetsPendingEventsRunOnlyWhenAllowed) {
  for (bool yield : {true, false}) {
    bar_.SetYieldOnValue(yield);
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    bar_.SetValue(20);
    EXPECT_EQ(ran, yield);
    QCoreApplication::processEvents();  // let a timer left waiting go
  }
}

TEST(ColorNumberTest, RedIsTheLowestByte) {
  EXPECT_EQ(ColorNumberToQColor(0xC00000), QColor(0, 0, 0xC0));
  EXPECT_EQ(ColorNumberToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QColorToColorNumber(QColor(0, 0, 192)), 0xC00000u);
  EXPECT_EQ(QColorToColorNumber(QColor(1, 2, 3)), 0x030201u);
}

}  // namespace
}  // namespace zendri
