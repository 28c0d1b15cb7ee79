// Names a server gives that the toolkit would read: the real program, run
// against a site that plants qt.conf as its start picture, starts again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QImageReader>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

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

// A copy of the program in an application folder of its own (portable: it
// keeps its files there), pointed at `directoryUrl`, logging to a file.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& directoryUrl) {
    fs::create_directory(folder_ / "app");
    fs::copy_file(TESSIVAR_EXECUTABLE, folder_ / "app/tessivar");
    fs::create_directory(folder_ / "run");
    ::chmod((folder_ / "run").c_str(), 0700);
    WriteFileBytes(folder_ / "app/korrin.xn", "[DDF]\r\nurl=" + directoryUrl + "\r\n");
  }

  fs::path App() const { return folder_ / "app"; }

  // A start of the program; its log goes to a file of its own.
  std::unique_ptr<ChildProcess> Start(const std::string& logName) {
    log_ = folder_ / logName;
    return std::make_unique<ChildProcess>(
        App() / "tessivar",
        ChildProcess::Options{.environment = {"QT_QPA_PLATFORM=offscreen",
                                              "XDG_RUNTIME_DIR=" + (folder_ / "run"),
                                              "TESSIVAR_CONTENT_HOST=127.0.0.1:1",
                                              "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1",
                                              "TESSIVAR_LOG=debug", "TESSIVAR_LOG_FILE=" + log_}});
  }

  std::string Log() const { return ReadFileBytes(log_); }

  // Waits, with a generous bound, until the log of the last start holds
  // `line`; false when the copy ended or the bound passed first.
  bool WaitForLog(ChildProcess& copy, const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Log().find(line) != std::string::npos) return true;
      if (copy.Wait(20ms)) return false;
    }
    return false;
  }

 private:
  TempFolder folder_;
  std::string log_;
};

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
