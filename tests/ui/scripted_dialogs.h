// Dialogs for window tests: nothing is shown; each question takes the next
// answer queued for its kind, and every box is recorded with its title, text
// and icon so a test can compare them word for word. A question with no
// answer queued fails the test (and gets No / Cancel); answers still queued
// when the object goes fail it too.
#ifndef ZENDRI_TESTS_UI_SCRIPTED_DIALOGS_H_
#define ZENDRI_TESTS_UI_SCRIPTED_DIALOGS_H_

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/dialogs.h"

namespace zendri::testing {

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind {
    kMessage,
    kQuestion,
    kTextInput,
    kPickFolder,
    kPickFile,
    kPickSaveFile
  };

  // One box as the window asked for it. `text` is the prompt of a text
  // input, and the suggested start of a file picker; `position` and `echo`
  // apply to text inputs only, `filter` to file pickers only.
  struct Shown {
    Kind kind;
    QString title;
    QString text;
    Icon icon = Icon::kNone;
    QPoint position;
    Echo echo = Echo::kNormal;
    QString filter;
    // A question's list under its Details button.
    QString details;
  };

  ScriptedDialogs() = default;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
  ~ScriptedDialogs() override {
    EXPECT_TRUE(questions_.empty()) << questions_.size() << " Yes/No unused";
    EXPECT_TRUE(texts_.empty()) << texts_.size() << " text answers unused";
    EXPECT_TRUE(folders_.empty()) << folders_.size() << " folders unused";
    EXPECT_TRUE(files_.empty()) << files_.size() << " files unused";
    EXPECT_TRUE(save_files_.empty())
        << save_files_.size() << " files to save unused";
  }

  // The answers, used in the order queued. nullopt stands for Cancel.
  void AnswerQuestion(bool yes) { questions_.push_back(yes); }
  void AnswerTextInput(const std::optional<QString>& text) {
    texts_.push_back({text.has_value(), text.value_or(QString())});
  }
  void AnswerPickFolder(const std::optional<QString>& folder) {
    folders_.push_back({folder.has_value(), folder.value_or(QString())});
  }
  void AnswerPickFile(const std::optional<QString>& file) {
    files_.push_back({file.has_value(), file.value_or(QString())});
  }
  void AnswerPickSaveFile(const std::optional<QString>& file) {
    save_files_.push_back({file.has_value(), file.value_or(QString())});
  }

  // Every box so far, oldest first; Clear() forgets them.
  const std::vector<Shown>& shown() const { return shown_; }
  void Clear() { shown_.clear(); }

  void Message(const QString& title, const QString& text, Icon icon) override {
    shown_.push_back(
        {Kind::kMessage, title, text, icon, {}, Echo::kNormal, {}, {}});
  }

  using Dialogs::Question;

  bool Question(const QString& title, const QString& text,
                const QString& details) override {
    shown_.push_back({Kind::kQuestion,
                      title,
                      text,
                      Icon::kNone,
                      {},
                      Echo::kNormal,
                      {},
                      details});
    if (questions_.empty()) {
      ADD_FAILURE() << "unexpected question \"" << text.toStdString() << "\"";
      return false;
    }
    const bool yes = questions_.front();
    questions_.pop_front();
    return yes;
  }

  std::optional<QString> TextInput(const QString& title, const QString& prompt,
                                   QPoint screen_pos_twips,
                                   Echo echo) override {
    shown_.push_back({Kind::kTextInput,
                      title,
                      prompt,
                      Icon::kNone,
                      screen_pos_twips,
                      echo,
                      {},
                      {}});
    if (texts_.empty()) {
      ADD_FAILURE() << "unexpected text input \"" << prompt.toStdString()
                    << "\"";
      return std::nullopt;
    }
    return Pop(texts_);
  }

  std::optional<QString> PickFolder(const QString& title) override {
    shown_.push_back({Kind::kPickFolder,
                      title,
                      QString(),
                      Icon::kNone,
                      {},
                      Echo::kNormal,
                      {},
                      {}});
    if (folders_.empty()) {
      ADD_FAILURE() << "unexpected folder picker \"" << title.toStdString()
                    << "\"";
      return std::nullopt;
    }
    return Pop(folders_);
  }

  std::optional<QString> PickFile(const QString& title, const QString& filter,
                                  const QString& suggested) override {
    shown_.push_back({Kind::kPickFile,
                      title,
                      suggested,
                      Icon::kNone,
                      {},
                      Echo::kNormal,
                      filter,
                      {}});
    if (files_.empty()) {
      ADD_FAILURE() << "unexpected file picker \"" << title.toStdString()
                    << "\"";
      return std::nullopt;
    }
    return Pop(files_);
  }

  std::optional<QString> PickSaveFile(const QString& title,
                                      const QString& suggested) override {
    shown_.push_back({Kind::kPickSaveFile,
                      title,
                      suggested,
                      Icon::kNone,
                      {},
                      Echo::kNormal,
                      {},
                      {}});
    if (save_files_.empty()) {
      ADD_FAILURE() << "unexpected save picker \"" << title.toStdString()
                    << "\"";
      return std::nullopt;
    }
    return Pop(save_files_);
  }

 private:
  // A queued text, folder or file; `given` false stands for Cancel.
  struct Answer {
    bool given;
    QString text;
  };
  static std::optional<QString> Pop(std::deque<Answer>& queue) {
    const Answer answer = queue.front();
    queue.pop_front();
    if (!answer.given) return std::nullopt;
    return answer.text;
  }

  std::vector<Shown> shown_;
  std::deque<bool> questions_;
  std::deque<Answer> texts_;
  std::deque<Answer> folders_;
  std::deque<Answer> files_;
  std::deque<Answer> save_files_;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_UI_SCRIPTED_DIALOGS_H_
