#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VirtualScreen.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "update/UpdateTestSupport.h"

namespace tessivar {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;
using uitest::VirtualScreen;

// A copy of the program in `folder`, started on `screen` with a runtime folder
// of its own and both servers a closed port; `more` are further variables.
std::unique_ptr<ChildProcess> StartCopy(const TempFolder& folder, const VirtualScreen& screen,
                                        const std::vector<std::string>& more = {}) {
  const std::string program = folder / "tessivar";
  std::filesystem::copy_file(TESSIVAR_EXECUTABLE, program);
  std::filesystem::create_directory(folder / "run");
  std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
  std::vector<std::string> environment{
      "DISPLAY=" + screen.Display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + (folder / "run"),
      "TESSIVAR_CONTENT_HOST=127.0.0.1:1", "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1"};
  environment.insert(environment.end(), more.begin(), more.end());
  return std::make_unique<ChildProcess>(program, ChildProcess::Options{.environment = environment});
}

// Desktops show a window's title as the toolkit hands it over; it must be the
// designed caption and nothing more.
TEST(WindowTitles, TheUpdateNoticeShowsExactlyItsCaption) {
  VirtualScreen screen;
  ASSERT_TRUE(screen.Ready()) << "no virtual X server could be started";
  TempFolder folder;
  // A prepared new version and its updater: the program starts with the notice.
  updatetest::PlacePendingUpdate(folder.Path(), "updater", "new version");
  const std::unique_ptr<ChildProcess> started = StartCopy(
      folder, screen, {"TESSIVAR_UPDATE_PUBLIC_KEY=" + updatetest::TestKey().PublicKeyBase64()});
  ChildProcess& copy = *started;

  const std::string caption = "Tessivar升级提示";
  std::string windows;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (windows.find(caption) == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    if (copy.Wait(50ms)) break;
    windows = screen.WindowList();
  }
  ASSERT_NE(windows.find(caption), std::string::npos) << windows << copy.Errors();
  EXPECT_NE(windows.find('"' + caption + '"'), std::string::npos) << windows;
}

// The size of the main window as the desktop sees it ("1200x700"), from a
// window list; "" while it has none. Named by its title as well as its class:
// the program's other windows (a tooltip, the About box) share the class.
std::string MainWindowSize(const std::string& windows) {
  const std::string name = "\"Tessivar\": (\"tessivar\" \"Tessivar\")";
  const std::size_t line = windows.find(name);
  if (line == std::string::npos) return {};
  std::istringstream rest(windows.substr(line + name.size()));
  std::string geometry;
  rest >> geometry;
  return geometry.substr(0, geometry.find('+'));
}

// A start with a saved size and a first picture to show: the window the
// desktop sees goes from its designed size to the saved one and takes no
// other size on the way or after.
TEST(WindowGeometry, AStartWithASavedSizeShowsExactlyThatSize) {
  VirtualScreen screen;
  ASSERT_TRUE(screen.Ready()) << "no virtual X server could be started";
  TempFolder folder;
  QImage first(640, 480, QImage::Format_RGB32);
  first.fill(Qt::darkCyan);
  ASSERT_TRUE(first.save(QString::fromStdString(folder / "first.bmp")));
  testsupport::WriteFileBytes(folder / "korrin.xn",
                              "[WIN]\nwidth=1200\nheight=700\nstate=0\n"
                              "[FIRST_PIC]\nFILE=first.bmp\ntext=hello\n");
  const std::unique_ptr<ChildProcess> started = StartCopy(folder, screen);
  ChildProcess& copy = *started;

  std::vector<std::string> seen;
  int sightingsOfTheSavedSize = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // Watched a while after it first shows the saved size: a late step must
  // not change it either.
  while (sightingsOfTheSavedSize < 20 && std::chrono::steady_clock::now() < deadline) {
    if (copy.Wait(10ms)) break;
    const std::string size = MainWindowSize(screen.WindowList());
    if (size.empty()) continue;
    if (seen.empty() || seen.back() != size) seen.push_back(size);
    if (size == "1200x700") ++sightingsOfTheSavedSize;
  }
  ASSERT_EQ(sightingsOfTheSavedSize, 20) << copy.Errors();
  const std::vector<std::string> expected{"1188x658", "1200x700"};
  // The designed size may already be past when the window is first seen.
  if (seen.front() == "1200x700") seen.insert(seen.begin(), "1188x658");
  EXPECT_EQ(seen, expected);
}

}  // namespace tessivar
