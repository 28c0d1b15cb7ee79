#include <gtest/gtest.h>

#include <QApplication>

// The windows need a running application object for their widgets, fonts and
// animation clock.
int main(int argc, char** argv) {
  // Listing the tests at build time has no display either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Each test closes its own windows; the application must live on for the next.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
