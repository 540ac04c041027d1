// The window shown at start while the program has no settings yet: one text
// that tells a new user what to do first. It has no controls of its own; the
// user closes it.
#ifndef ZENDRI_UI_FIRST_RUN_WINDOW_H_
#define ZENDRI_UI_FIRST_RUN_WINDOW_H_

#include <QWidget>

namespace zendri {

class FirstRunWindow : public QWidget {
  Q_OBJECT

 public:
  // A separate window over `owner`, hidden until shown; its text is turned
  // back from its stored scrambled form here.
  explicit FirstRunWindow(QWidget* owner);
};

}  // namespace zendri

#endif  // ZENDRI_UI_FIRST_RUN_WINDOW_H_
