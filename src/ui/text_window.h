// The text window: one read-only text area filling the window. It shows the
// read-me file when the user asks for it and, during a patch run, the report
// of characters that lack a move the patch needs.
#ifndef ZENDRI_UI_TEXT_WINDOW_H_
#define ZENDRI_UI_TEXT_WINDOW_H_

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace zendri {

class TextWindow : public QWidget {
  Q_OBJECT

 public:
  // A separate window over `owner`, hidden until shown; it goes when the
  // owner goes.
  explicit TextWindow(QWidget* owner);

  // Opens the window (or brings it forward, out of the task bar when it was
  // minimised) showing `text` under the caption `title`; the text replaces
  // whatever it showed before. Line ends may be CR LF, CR or LF.
  void ShowText(const QString& text, const QString& title);
  QString Text() const;

 protected:
  // Closing only closes the window, and empties it, so a later report
  // starts afresh.
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* text_edit_;
};

// CR LF and lone CR made LF, the line end Qt's text widgets and message
// boxes expect.
QString WithNewlines(const QString& text);

}  // namespace zendri

#endif  // ZENDRI_UI_TEXT_WINDOW_H_
