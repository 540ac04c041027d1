// Every message and question the windows put to the user goes through this
// interface. Windows are handed one in their constructor: the program gives
// them QtDialogs, tests a scripted one that answers without showing anything.
#ifndef ZENDRI_UI_DIALOGS_H_
#define ZENDRI_UI_DIALOGS_H_

#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace zendri {

class Dialogs {
 public:
  enum class Icon { kNone, kInformation, kCritical };
  // kHidden shows dots in place of what is typed, for a password.
  enum class Echo { kNormal, kHidden };

  virtual ~Dialogs() = default;

  // A message box with an OK button; returns when the user has closed it.
  virtual void Message(const QString& title, const QString& text,
                       Icon icon) = 0;
  // A refusal or failure: the critical-stop icon.
  void Error(const QString& title, const QString& text) {
    Message(title, text, Icon::kCritical);
  }
  void Information(const QString& title, const QString& text) {
    Message(title, text, Icon::kInformation);
  }

  // A Yes/No question without an icon: true for Yes, false for No or for a
  // box closed without an answer. `details`, when not "", is a long list
  // the box keeps out of the way under a Details button, so that the
  // question and its buttons come first.
  virtual bool Question(const QString& title, const QString& text,
                        const QString& details) = 0;
  bool Question(const QString& title, const QString& text) {
    return Question(title, text, QString());
  }

  // A one-line text entry, starting empty, with its top-left corner at
  // `screen_pos_twips` from the top-left of the screen (in twips, 1440 to the
  // inch). The entered text on OK (possibly ""), nullopt on Cancel.
  virtual std::optional<QString> TextInput(const QString& title,
                                           const QString& prompt,
                                           QPoint screen_pos_twips,
                                           Echo echo) = 0;

  // The window system's folder picker with `title` above it. The full path
  // of the chosen folder with the platform's separators, nullopt when the
  // user cancels.
  virtual std::optional<QString> PickFolder(const QString& title) = 0;

  // The window system's picker for one existing file, with `title` above it,
  // offering the files `filter` matches (in Qt's form: "select.def
  // (select.def);;All files (*)"), and starting at `suggested`: a file that
  // is then chosen already, a folder, or "" for the picker's own choice. The
  // full path of the chosen file with the platform's separators, nullopt
  // when the user cancels.
  virtual std::optional<QString> PickFile(const QString& title,
                                          const QString& filter,
                                          const QString& suggested) = 0;

  // The window system's picker for a file to write, with `title` above it,
  // starting at `suggested` (a file name or a full path). The full path
  // chosen with the platform's separators, nullopt when the user cancels.
  virtual std::optional<QString> PickSaveFile(const QString& title,
                                              const QString& suggested) = 0;
};

// The real dialogs: modal Qt message boxes, input box and pickers over
// `parent` (which may be null). A message or question too long for a box
// that fits the screen comes in a window of its own whose text scrolls.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

  using Dialogs::Question;

  void Message(const QString& title, const QString& text, Icon icon) override;
  bool Question(const QString& title, const QString& text,
                const QString& details) override;
  std::optional<QString> TextInput(const QString& title, const QString& prompt,
                                   QPoint screen_pos_twips, Echo echo) override;
  std::optional<QString> PickFolder(const QString& title) override;
  std::optional<QString> PickFile(const QString& title, const QString& filter,
                                  const QString& suggested) override;
  std::optional<QString> PickSaveFile(const QString& title,
                                      const QString& suggested) override;

 private:
  QWidget* parent_;
};

// Answers for a window that nobody watches (pictures, benchmarks): Yes to
// every question, nothing for inputs and pickers, and messages on stderr so
// a surprise is still seen.
class UnattendedDialogs : public Dialogs {
 public:
  using Dialogs::Question;

  void Message(const QString& title, const QString& text, Icon icon) override;
  bool Question(const QString& title, const QString& text,
                const QString& details) override;
  std::optional<QString> TextInput(const QString& title, const QString& prompt,
                                   QPoint screen_pos_twips, Echo echo) override;
  std::optional<QString> PickFolder(const QString& title) override;
  std::optional<QString> PickFile(const QString& title, const QString& filter,
                                  const QString& suggested) override;
  std::optional<QString> PickSaveFile(const QString& title,
                                      const QString& suggested) override;
};

// True when `text` is too long for a message box on a screen
// `screen_height` pixels high whose lines are `line_height` pixels: it would
// take more than half the screen.
bool NeedsScrollingBox(const QString& text, int line_height, int screen_height);

}  // namespace zendri

#endif  // ZENDRI_UI_DIALOGS_H_
