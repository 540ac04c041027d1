// Converting the twips in which the windows' lengths are given (1440 to the
// inch) to the pixels Qt draws in, at the logical resolution of the screen a
// widget is on.
#ifndef ZENDRI_CONTROLS_PROGRESSBAR_TWIPS_H_
#define ZENDRI_CONTROLS_PROGRESSBAR_TWIPS_H_

#include <QPaintDevice>
#include <cmath>

namespace zendri {

inline constexpr double kTwipsPerInch = 1440.0;

// Pixels, with their fraction, for `twips` at `dots_per_inch`.
constexpr double TwipsToPixels(double twips, double dots_per_inch) {
  return twips * dots_per_inch / kTwipsPerInch;
}

// Twips, with their fraction, for `pixels` at `dots_per_inch`.
constexpr double PixelsToTwips(double pixels, double dots_per_inch) {
  return pixels * kTwipsPerInch / dots_per_inch;
}

// Whole pixels across (X) or down (Y) for `twips` on `device`'s screen,
// rounded to the nearest pixel.
inline int TwipsToPixelsX(const QPaintDevice& device, double twips) {
  return static_cast<int>(
      std::lround(TwipsToPixels(twips, device.logicalDpiX())));
}
inline int TwipsToPixelsY(const QPaintDevice& device, double twips) {
  return static_cast<int>(
      std::lround(TwipsToPixels(twips, device.logicalDpiY())));
}

}  // namespace zendri

#endif  // ZENDRI_CONTROLS_PROGRESSBAR_TWIPS_H_
