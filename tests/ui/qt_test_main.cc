// The main of the window test programs: widgets need a QApplication, made
// once before any test runs.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // Without a display a QApplication aborts, and the build runs this program
  // to list its tests. The offscreen platform needs none, so it is the
  // default here too: running the program by hand behaves as under ctest. A
  // QT_QPA_PLATFORM set in the environment still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
