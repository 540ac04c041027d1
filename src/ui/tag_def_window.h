// The "Tag Def Files" window: the list of tag definitions a patch run wrote,
// one per line, all of it selected so that the user can copy it with
// ctrl + c into the game's character list.
#ifndef ZENDRI_UI_TAG_DEF_WINDOW_H_
#define ZENDRI_UI_TAG_DEF_WINDOW_H_

#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace zendri {

class TagDefWindow : public QWidget {
  Q_OBJECT

 public:
  // A separate window over `owner`, hidden until shown.
  explicit TagDefWindow(QWidget* owner);

  // Replaces the text (line ends CR LF, CR or LF) and selects all of it;
  // the text can be selected and copied but not changed.
  void SetText(const QString& text);
  QString Text() const;
  // The selected part of the text.
  QString SelectedText() const;
  // Opens the window (or brings it forward) with the text area in focus, so
  // ctrl + c copies at once.
  void ShowWindow();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPlainTextEdit* text_edit_;
};

}  // namespace zendri

#endif  // ZENDRI_UI_TAG_DEF_WINDOW_H_
