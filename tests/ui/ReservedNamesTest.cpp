// Names a server gives that the toolkit would read: the real program, run
// against a site that plants qt.conf as its start picture, starts again.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImageReader>

#include <chrono>
#include <filesystem>
#include <string>

#include "ProgramCopy.h"
#include "catalogue/PictureFileName.h"
#include "platform/IniFile.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

using uitest::ProgramCopy;

TEST(ReservedNames, APlantedQtConfNeverStopsTheNextStart) {
  TempFolder site;
  testsupport::ContentServer server(site.Path());
  server.AddFile("planted/qt.conf", "[Paths]\nPlugins=/nowhere\n");
  // The site names itself for the next start, which builds its block bar again.
  WriteFileBytes(site / "ddf.plain", "[DDF]\nurl=" + server.Url("ddf.txt") +
                                         "\n[BLOCK]\nnum=1\n[bk1]\ntxt=Block\n"
                                         "[FIRST_PIC]\nname=qt.conf\ntext=Welcome\nurl=" +
                                         server.Url("planted/qt.conf") + "\n");
  ASSERT_TRUE(PackFile(site / "ddf.plain", site / "ddf.txt"));
  ProgramCopy program(server.Url("ddf.txt"));

  auto first = program.Start("first.log");
  ASSERT_TRUE(program.WaitForLog(*first, "tessivar.update: UpdateAppThread ended"))
      << program.Log() << first->Errors();
  first->Signal(SIGTERM);
  ASSERT_TRUE(first->Wait(60s).has_value());
  EXPECT_NE(program.Log().find("name qt.conf refused"), std::string::npos) << program.Log();
  EXPECT_FALSE(fs::exists(program.App() / "qt.conf"));
  const platform::IniFile settings(program.App() / "korrin.xn");
  EXPECT_EQ(settings.ReadString("FIRST_PIC", "FILE", "unset"), "");
  EXPECT_EQ(settings.ReadString("FIRST_PIC", "text", ""), "Welcome");

  auto second = program.Start("second.log");
  EXPECT_TRUE(program.WaitForLog(*second, "block bar built: 1 blocks"))
      << program.Log() << second->Errors();
  second->Signal(SIGTERM);
  EXPECT_TRUE(second->Wait(60s).has_value());
}

// The start picture's extensions are those of picture types the window's
// image reader decodes with the plug-ins installed.
TEST(ReservedNames, EveryStartPictureExtensionIsOneTheImageReaderDecodes) {
  const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  for (const std::string_view extension : kPictureExtensions)
    EXPECT_TRUE(readable.contains(QByteArray(extension.data(), extension.size()))) << extension;
}

}  // namespace

}  // namespace tessivar
