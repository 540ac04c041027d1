// A patch and an un-patch run from the main window next to the same runs
// of `zendri-cli` on the same character directory, one after the other, so
// that both meet the same disk and caches. The window is driven as a user
// drives it (scan, Select All, the run button) on Qt's offscreen platform,
// timed from the click to the end of the run; the command line from the
// start of its process to its end.
//
// Usage: window_run_bench CHARDIR [rounds]   (default: 3 rounds)
//        window_run_bench --rows N             (the list of N characters)
// CHARDIR is patched and un-patched in place: use a copy. The program folder
// (the bundled patch) is made in the system's temporary folder.
// --rows makes N small character folders there instead and times what a
// user does with a long list: the scan that fills it, a filter typed letter
// by letter, a sort by each column, Select All.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// Seconds from the click on `button` to the end of the run it starts.
double WindowRun(MainWindow& window, const char* button) {
  window.findChild<QPushButton*>(QStringLiteral("selectAllButton"))->click();
  QEventLoop loop;
  QObject::connect(&window, &MainWindow::runFinished, &loop, &QEventLoop::quit);
  QElapsedTimer timer;
  timer.start();
  window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
  if (window.run_in_progress() != MainWindow::Run::kNone) loop.exec();
  return timer.nsecsElapsed() / 1e9;
}

double CliRun(const QString& home, const QStringList& command) {
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(QStringLiteral(ZENDRI_CLI_PATH),
                QStringList{QStringLiteral("--home"), home} + command);
  process.waitForFinished(-1);
  return timer.nsecsElapsed() / 1e9;
}

// The list's own work over `rows` characters, each step timed.
int ListBench(int rows) {
  const stdfs::path root =
      stdfs::temp_directory_path() / "zendri-window-bench-rows";
  stdfs::remove_all(root);
  stdfs::create_directories(root / "home");
  for (int i = 0; i < rows; ++i) {
    const std::string name = "Fighter_" + std::to_string(i);
    stdfs::create_directories(root / "chars" / name);
    std::FILE* file =
        std::fopen((root / "chars" / name / (name + ".def")).c_str(), "wb");
    if (file == nullptr) return 1;
    std::fprintf(file, "[Info]\r\nname = \"%s\"\r\nauthor = \"Maker %d\"\r\n",
                 name.c_str(), i % 97);
    std::fclose(file);
  }
  UnattendedDialogs dialogs;
  MainWindow window(FileSystem::Default(), dialogs, (root / "home").string(),
                    "");
  window.show();
  QElapsedTimer timer;
  const auto step = [&](const char* what, const auto& action) {
    timer.start();
    action();
    QCoreApplication::processEvents();
    std::printf("%-28s %7.1f ms\n", what, timer.nsecsElapsed() / 1e6);
  };
  step("scan and fill the list",
       [&] { window.ScanDirectory((root / "chars").string()); });
  auto* filter =
      window.findChild<QLineEdit*>(QStringLiteral("characterFilter"));
  step("filter typed, 6 letters", [&] {
    for (const char* text : {"F", "Fi", "Fig", "Figh", "Fight", "Fighter_9"}) {
      filter->setText(QString::fromLatin1(text));
      QCoreApplication::processEvents();
    }
  });
  step("filter cleared", [&] { filter->clear(); });
  auto* table = window.findChild<QTableView*>(QStringLiteral("characterList"));
  for (int column = 1; column < table->model()->columnCount(); ++column) {
    const std::string what = "sort by column " + std::to_string(column);
    step(what.c_str(),
         [&] { table->sortByColumn(column, Qt::DescendingOrder); });
  }
  step("Select All", [&] {
    window.findChild<QPushButton*>(QStringLiteral("selectAllButton"))->click();
  });
  std::printf("%d rows, %zu listed\n", rows, window.entries().size());
  window.close();
  stdfs::remove_all(root);
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: window_run_bench CHARDIR [rounds] | --rows N\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (std::string(argv[1]) == "--rows") {
    return ListBench(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000);
  }
  const std::string chars = stdfs::absolute(argv[1]).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const stdfs::path home =
      stdfs::temp_directory_path() / "zendri-window-bench-home";
  stdfs::remove_all(home);
  stdfs::create_directories(home);
  stdfs::copy(ZENDRI_SOURCE_DIR "/examples/patches/zendri_tag.ini",
              home / "zendri_tag.ini");
  const QString home_text = QString::fromStdString(home.string());
  const QString chars_text = QString::fromStdString(chars);

  UnattendedDialogs dialogs;
  MainWindow window(FileSystem::Default(), dialogs, home.string(), "");
  window.show();
  window.ScanDirectory(chars);
  std::printf("%zu definitions in %s\n", window.entries().size(),
              chars.c_str());
  std::vector<double> window_patch, window_unpatch, cli_patch, cli_unpatch;
  for (int round = 0; round < rounds; ++round) {
    window_patch.push_back(WindowRun(window, "patchButton"));
    window_unpatch.push_back(WindowRun(window, "unpatchButton"));
    cli_patch.push_back(
        CliRun(home_text, {QStringLiteral("patch"), QStringLiteral("--patch"),
                           QStringLiteral("Zendri Tag"), chars_text}));
    cli_unpatch.push_back(
        CliRun(home_text, {QStringLiteral("unpatch"), chars_text}));
    std::printf(
        "round %d: patch window %.2f s, cli %.2f s; un-patch window %.2f s, "
        "cli %.2f s\n",
        round + 1, window_patch.back(), cli_patch.back(), window_unpatch.back(),
        cli_unpatch.back());
  }
  const double patch_ratio = Median(window_patch) / Median(cli_patch);
  const double unpatch_ratio = Median(window_unpatch) / Median(cli_unpatch);
  std::printf(
      "median: patch window %.2f s, cli %.2f s (%.2fx); un-patch window "
      "%.2f s, cli %.2f s (%.2fx)\n",
      Median(window_patch), Median(cli_patch), patch_ratio,
      Median(window_unpatch), Median(cli_unpatch), unpatch_ratio);
  window.close();
  stdfs::remove_all(home);
  return 0;
}

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) { return zendri::Main(argc, argv); }
