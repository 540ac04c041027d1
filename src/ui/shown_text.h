// Bytes from a file, a path or the settings, as the windows show them.
#ifndef ZENDRI_UI_SHOWN_TEXT_H_
#define ZENDRI_UI_SHOWN_TEXT_H_

#include <QString>
#include <string_view>

#include "foundation/display_text.h"

namespace zendri {

// The bytes decoded for showing (DisplayText).
inline QString Shown(std::string_view bytes) {
  return QString::fromStdString(DisplayText(bytes));
}

}  // namespace zendri

#endif  // ZENDRI_UI_SHOWN_TEXT_H_
