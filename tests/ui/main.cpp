#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// The windows need a running application object for their widgets, fonts and
// animation clock.
int main(int argc, char** argv) {
  // Listing the tests at build time has no display either.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Local folders browsed by the tests leave their thumbnails in the desktop's
  // shared cache: in one of the run's own, never in the user's.
  const QTemporaryDir cacheHome;
  if (!cacheHome.isValid()) return 1;
  qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
  // The suite's windows and the copies of the program it starts show the
  // designed texts, whatever language the user running it speaks: the tests
  // of other languages install theirs or set the locale of their own copies.
  qputenv("LC_ALL", "C.UTF-8");
  qunsetenv("LANGUAGE");
  QApplication application(argc, argv);
  // Each test closes its own windows; the application must live on for the next.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
