// The trial window: what a trial in the game showed, after it has ended. A
// line above says whether it passed, failed (and why) or was stopped; below
// it the matches as the command line prints them, and a link per match to
// its timeline picture, which opens in the system's viewer for SVG files.
#ifndef ZENDRI_UI_TRIAL_WINDOW_H_
#define ZENDRI_UI_TRIAL_WINDOW_H_

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace zendri {

class TrialWindow : public QWidget {
  Q_OBJECT

 public:
  // A separate window over `owner`, hidden until shown; it goes when the
  // owner goes.
  explicit TrialWindow(QWidget* owner);

  // Opens the window (or brings it forward) showing `verdict` above the
  // trial's `text`, with a link to each of `pictures` (file paths; the
  // first is match 1's, "" for a match that drew none).
  void ShowTrial(const QString& verdict, const QString& text,
                 const QStringList& pictures);

  QString Verdict() const;
  QString Text() const;
  const QStringList& pictures() const { return pictures_; }
  // The links' text as rich text, for a test to read.
  QString PictureLinks() const;

 private:
  QLabel* verdict_label_;
  QPlainTextEdit* text_edit_;
  QLabel* pictures_label_;
  QStringList pictures_;
};

}  // namespace zendri

#endif  // ZENDRI_UI_TRIAL_WINDOW_H_
