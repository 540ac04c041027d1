// zendri: the window over the same core as zendri-cli.
//
//   zendri [--home DIR] [CHARDIR]
//
// --home names the program folder (else $ZENDRI_HOME, else the executable's
// folder); CHARDIR, when given, is scanned once the window is up, as if it
// had been chosen from the directory menu; without it the directory used
// last is listed again. The hidden option
// --screenshots OUTDIR [--many MANYDIR FILTER] renders the documentation's
// pictures instead.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "foundation/file_system.h"
#include "foundation/program_folder.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/screenshots.h"

namespace {

// The Qt dialogs, made once the main window exists, so every box opens
// over it rather than somewhere on the screen on its own.
class OwnedDialogs : public zendri::Dialogs {
 public:
  void SetOwner(QWidget* owner) {
    dialogs_ = std::make_unique<zendri::QtDialogs>(owner);
  }
  void Message(const QString& title, const QString& text, Icon icon) override {
    dialogs_->Message(title, text, icon);
  }
  using zendri::Dialogs::Question;
  bool Question(const QString& title, const QString& text,
                const QString& details) override {
    return dialogs_->Question(title, text, details);
  }
  std::optional<QString> TextInput(const QString& title, const QString& prompt,
                                   QPoint screen_pos_twips,
                                   Echo echo) override {
    return dialogs_->TextInput(title, prompt, screen_pos_twips, echo);
  }
  std::optional<QString> PickFolder(const QString& title) override {
    return dialogs_->PickFolder(title);
  }
  std::optional<QString> PickFile(const QString& title, const QString& filter,
                                  const QString& suggested) override {
    return dialogs_->PickFile(title, filter, suggested);
  }
  std::optional<QString> PickSaveFile(const QString& title,
                                      const QString& suggested) override {
    return dialogs_->PickSaveFile(title, suggested);
  }

 private:
  std::unique_ptr<zendri::QtDialogs> dialogs_ =
      std::make_unique<zendri::QtDialogs>();
};

// Paths reach the file layer as UTF-8 bytes on every platform.
std::string Bytes(const QString& path) {
  return QDir::toNativeSeparators(path).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(zendri::kProgramName));

  QString home;
  QString screenshots;
  QString many;
  QString filter;
  QString chars_dir;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if ((arg == QLatin1String("--home") ||
         arg == QLatin1String("--screenshots")) &&
        i + 1 < args.size()) {
      (arg == QLatin1String("--home") ? home : screenshots) = args[++i];
    } else if (arg == QLatin1String("--many") && i + 2 < args.size()) {
      many = args[++i];
      filter = args[++i];
    } else if (arg.startsWith(QLatin1String("--home="))) {
      home = arg.mid(7);
    } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      std::printf("Usage: zendri [--home DIR] [CHARDIR]\n");
      return 0;
    } else if (!arg.startsWith(QLatin1String("--")) && chars_dir.isEmpty()) {
      chars_dir = arg;
    } else {
      std::fprintf(stderr, "zendri: unknown argument %s\n",
                   qUtf8Printable(arg));
      std::fprintf(stderr, "Usage: zendri [--home DIR] [CHARDIR]\n");
      return 2;
    }
  }

  zendri::FileSystem& fs = zendri::FileSystem::Default();
  const std::string program_folder =
      zendri::ResolveProgramFolder(Bytes(home), argc > 0 ? argv[0] : "");
  if (!screenshots.isEmpty()) {
    return zendri::RenderScreenshots(fs, program_folder, Bytes(chars_dir),
                                     screenshots, Bytes(many), filter);
  }

  OwnedDialogs dialogs;
  zendri::MainWindow window(fs, dialogs, program_folder,
                            zendri::ExecutablePath(argc > 0 ? argv[0] : ""));
  dialogs.SetOwner(&window);
  window.show();
  if (!chars_dir.isEmpty()) {
    window.ScanDirectory(Bytes(chars_dir));
  } else {
    window.RestoreLastDirectory();
  }
  return QApplication::exec();
}
