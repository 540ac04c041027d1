// The main of the window test programs: widgets need a QApplication, made
// once before any test runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

namespace {

QtMessageHandler previous_handler = nullptr;

// The offscreen platform says this of every dialog it shows; it means
// nothing for the tests and would bury their output.
void DropOffscreenNoise(QtMsgType type, const QMessageLogContext& context,
                        const QString& message) {
  if (message.startsWith(
          QStringLiteral("This plugin does not support propagateSizeHints"))) {
    return;
  }
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display a QApplication aborts, and the build runs this program
  // to list its tests. The offscreen platform needs none, so it is the
  // default here too: running the program by hand behaves as under ctest. A
  // QT_QPA_PLATFORM set in the environment still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  previous_handler = qInstallMessageHandler(DropOffscreenNoise);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
