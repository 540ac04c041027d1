/*
 * Drives the real main window through a whole patch run and writes PNG pictures of it along the
 * way. RenderScreenshots goes by finding child widgets by object name and clicking them, while
 * Save lets the window catch up, has Picture add a caption strip and writes the file. The steps
 * depend on each other: the scan fills the list, the run needs the selection, and the filtered
 * picture reuses the same window afterwards. A failed picture turns the result to 1, but the later
 * ones are still tried.
 */
#include "ui/screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <cstdio>
#include <optional>

#include "ui/character_table.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/tag_def_window.h"
#include "ui/text_window.h"

namespace zendri {
namespace {

// The widget as it looks, under a plain strip with its caption: a grab holds
// only what is inside the window's frame, and the caption tells the windows
// apart.
QPixmap Picture(QWidget& widget) {
  const QPixmap inside = widget.grab();
  const QFontMetrics metrics(widget.font());
  // With a font 16 pixels high the strip is 24, and the picture is 24 pixels taller than the grab.
  const int strip = metrics.height() + 8;
  QPixmap picture(inside.width(), inside.height() + strip);
  picture.fill(widget.palette().color(QPalette::Mid));
  QPainter painter(&picture);
  painter.setFont(widget.font());
  painter.setPen(widget.palette().color(QPalette::BrightText));
  painter.drawText(QRect(8, 0, inside.width() - 16, strip),
                   Qt::AlignVCenter | Qt::AlignLeft, widget.windowTitle());
  painter.drawPixmap(0, strip, inside);
  return picture;
}

bool Save(QWidget& widget, const QString& out_dir, const QString& name) {
  // Layout and repaint requests wait in the event queue, so they are handled before the grab.
  QCoreApplication::processEvents();
  const QString path = QDir(out_dir).filePath(name);
  if (!Picture(widget).save(path, "PNG")) {
    std::fprintf(stderr, "%s: the picture could not be written\n",
                 qUtf8Printable(path));
    return false;
  }
  return true;
}

}  // namespace

int RenderScreenshots(FileSystem& fs, const std::string& program_folder,
                      const std::string& chars_dir, const QString& out_dir,
                      const std::string& many_dir, const QString& filter) {
  UnattendedDialogs dialogs;
  // No location file for a picture session.
  MainWindow window(fs, dialogs, program_folder, std::string());
  window.show();
  window.ScanDirectory(chars_dir);
  if (window.entries().empty()) {
    std::fprintf(stderr, "%s: no characters to show\n", chars_dir.c_str());
    return 1;
  }
  window.findChild<QPushButton*>(QStringLiteral("selectAllButton"))->click();
  bool ok = Save(window, out_dir, QStringLiteral("main-window-before.png"));

  bool during_taken = false;
  QObject::connect(&window, &MainWindow::characterDone, &window, [&](int) {
    if (during_taken) return;
    // Set before Save, which processes events and could deliver another characterDone while this
    // one is still being handled.
    during_taken = true;
    // Save stands left of && so that it runs even when an earlier picture failed.
    ok = Save(window, out_dir, QStringLiteral("main-window-during.png")) && ok;
  });
  {
    // The run works on a thread of its own; the pictures wait for its end.
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::runFinished, &loop,
                     &QEventLoop::quit);
    window.findChild<QPushButton*>(QStringLiteral("patchButton"))->click();
    // When no run is in progress after the click, there may be no runFinished left to end the
    // loop, so waiting would hang.
    if (window.run_in_progress() != MainWindow::Run::kNone) loop.exec();
  }
  ok = during_taken && ok;
  ok = Save(window, out_dir, QStringLiteral("main-window-after.png")) && ok;
  ok = Save(*window.tag_def_window(), out_dir,
            QStringLiteral("tag-def-files.png")) &&
       ok;
  if (!many_dir.empty()) {
    window.tag_def_window()->close();
    window.text_window()->close();
    window.resize(720, 560);
    window.ScanDirectory(many_dir);
    window.findChild<QLineEdit*>(QStringLiteral("characterFilter"))
        ->setText(filter);
    auto* table =
        window.findChild<QTableView*>(QStringLiteral("characterList"));
    QAbstractItemModel* rows = table->model();
    // Ticks rows 0 and 2 at most; a filter that leaves one row ticks just that one.
    for (int row = 0; row < rows->rowCount() && row < 3; ++row) {
      if (row == 1) continue;  // a gap, as a hand-made choice has
      rows->setData(rows->index(row, CharacterTableModel::kTick), Qt::Checked,
                    Qt::CheckStateRole);
    }
    ok =
        Save(window, out_dir, QStringLiteral("main-window-filtered.png")) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace zendri
