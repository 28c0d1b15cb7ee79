// A screen reader reads the real program's window: an AT-SPI client of the
// test's own, in a private D-Bus session on a virtual X screen, against a
// published site served on 127.0.0.1.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <filesystem>
#include <string>

#include "ProgramCopy.h"
#include "VirtualScreen.h"
#include "platform/CodePage.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;

// Two blocks; the first has two categories.
void DrawSite(const fs::path& source) {
  for (const char* picture :
       {"Animals/Birds/owl.png", "Animals/Fish/carp.png", "Scenery/Hills/alps.png"}) {
    // Each path reads block/category/picture, and the publishing tool turns the folders into
    // blocks and categories. The client is later told to press exactly these names, so Animals,
    // Birds, Fish and owl have to match its arguments below.
    const fs::path file = source / picture;
    fs::create_directories(file.parent_path());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
  }
}

TEST(ScreenReader, PressesABlockAndACellAndReadsTheCellsThePictureAndTheStatusBar) {
  // Declared first and so destroyed last, which keeps the X server up until the reader and the
  // program copy are gone.
  const uitest::VirtualScreen screen;
  ASSERT_TRUE(screen.Ready()) << "no virtual X server could be started";
  const TempFolder source;
  const TempFolder site;
  DrawSite(source.Path());
  // The server has to exist before the site is published, because its address goes into the
  // published files as the base URL. It serves the folder while that is still empty, and the tool
  // fills it afterwards.
  testsupport::ContentServer server(site.Path());
  const ChildProcess::Ended published = testsupport::RunProgram(
      TESSIVAR_PUBLISH,
      {.arguments = {"--source", source.Path().string(), "--out", site.Path().string(),
                     "--base-url", server.Url(""), "--codepage", platform::CodePage::Ansi().Name(),
                     "--bar-top", "5", "--status", "欢迎光临", "--status", "每日更新"}});
  ASSERT_EQ(published.exitCode, 0) << published.errors;
  uitest::ProgramCopy program(server.Url("ddf.txt"));

  // The first "--" ends the options of dbus-run-session, the second those of the client, after
  // which comes the program's path. The xcb platform and DISPLAY put the window on the virtual
  // screen.
  ChildProcess reader("/usr/bin/dbus-run-session",
                      {.arguments = {"--", "/usr/bin/python3", TESSIVAR_SCREEN_READER_CLIENT,
                                     "--block", "Animals", "--cell", "Birds", "--cell", "Fish",
                                     "--picture", "owl", "--", (program.App() / "tessivar")},
                       .environment = program.Environment(
                           "reader.log", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + screen.Display()})});
  // The client gives up after 90 s of its own.
  const std::optional<int> exitCode = reader.Wait(110s);
  // The longer wait lets the client reach its own limit first and report what it missed. Without
  // an exit code there is nothing to dereference below, hence the assertion.
  ASSERT_TRUE(exitCode.has_value()) << reader.Output() << reader.Errors();
  EXPECT_EQ(*exitCode, 0) << reader.Output() << reader.Errors() << program.Log();
  const std::string& found = reader.Output();
  // Each search covers the whole output, so these checks prove that a line was printed, not in
  // which order.
  EXPECT_NE(found.find("found: page tab 'Animals' in page tab list"), std::string::npos) << found;
  EXPECT_NE(found.find("focused: page tab 'Animals'"), std::string::npos) << found;
  EXPECT_NE(found.find("found: page tab 'Animals' selected"), std::string::npos) << found;
  EXPECT_NE(found.find("focus moved: list item 'Birds'"), std::string::npos) << found;
  EXPECT_NE(found.find("found: list item 'Birds' in list"), std::string::npos) << found;
  EXPECT_NE(found.find("found: list item 'Fish' in list"), std::string::npos) << found;
  // The first cell pressed: the strip and the viewer show its picture.
  EXPECT_NE(found.find("found: list item 'owl' in list '' selected"), std::string::npos) << found;
  EXPECT_NE(found.find("found: image 'owl'"), std::string::npos) << found;
  EXPECT_NE(found.find("status: 欢迎光临"), std::string::npos) << found;
  // Two status texts were published so that the bar has something to change to; which text follows
  // is left open.
  EXPECT_NE(found.find("status changed: "), std::string::npos) << found;
}

}  // namespace

}  // namespace tessivar
