// Paths on the command line, to the real program and to a second start of it,
// with a site loading behind them; and how the command line is read.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramCopy.h"
#include "main/CommandLine.h"
#include "scene/PictureFiles.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;
using uitest::ProgramCopy;

// A site of one block whose first picture would take the viewer, and a
// folder of local pictures.
class ProgramPathsTest : public ::testing::Test {
 protected:
  // Writes the site into its folder, which the server already serves because members are built
  // before this body runs. The directory file names one block and a first picture with its text
  // and URL.
  ProgramPathsTest() {
    scenetest::SavePicture(site / "first.png", Qt::red, {40, 30});
    testsupport::WriteFileBytes(site / "ddf.plain",
                                "[DDF]\nurl=" + server.Url("ddf.txt") +
                                    "\n[BLOCK]\nnum=1\n[bk1]\ntxt=Block\n"
                                    "[FIRST_PIC]\nname=first.png\ntext=Welcome\nurl=" +
                                    server.Url("first.png") + "\n");
    // The program is pointed at ddf.txt, the packed form; ddf.plain is only what it is packed
    // from.
    EXPECT_TRUE(PackFile(site / "ddf.plain", site / "ddf.txt"));
    // Lies among the pictures yet adds nothing to the strip: the folder case below still counts
    // three.
    fs::create_directory(pictures / "empty");
    for (const char* name : {"a.png", "b.png", "c.png"})
      scenetest::SavePicture(pictures / name, Qt::darkCyan, {64, 48});
  }

  // Ends the copies a test still holds, such as after a failed ASSERT. This body runs before the
  // members are destroyed, so each copy has ended before the server and folders it uses go away.
  ~ProgramPathsTest() override {
    for (const std::unique_ptr<ChildProcess>& copy : copies) {
      copy->Signal(SIGTERM);
      EXPECT_TRUE(copy->Wait(60s).has_value());
    }
  }

  // The fixture owns the process. The reference stays good while more copies are started, since
  // the vector holds pointers, but not past copies.clear().
  ChildProcess& Start(const std::string& logName, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) {
    copies.push_back(program.Start(logName, arguments, environment));
    return *copies.back();
  }

  std::string Picture(const std::string& name) const { return pictures / name; }

  // The order of these members matters: the server needs the site's path and the program needs the
  // server's URL, and they are destroyed the other way round.
  TempFolder site;
  testsupport::ContentServer server{site.Path()};
  TempFolder pictures;
  ProgramCopy program{server.Url("ddf.txt")};
  std::vector<std::unique_ptr<ChildProcess>> copies;
};

TEST_F(ProgramPathsTest, PathsOpenInTheViewerWhileTheSiteLoadsBehindThem) {
  const struct {
    std::vector<std::string> arguments;
    // One picture brings its whole folder into the strip, so b.png alone gives 3, while two named
    // pictures give just those 2. The viewer shows the first one named, or for a folder its first
    // picture, a.png.
    int inStrip;
    std::string shown;
  } cases[] = {
      {{Picture("b.png")}, 3, Picture("b.png")},
      {{pictures.Path().string()}, 3, Picture("a.png")},
      {{Picture("c.png"), Picture("a.png")}, 2, Picture("c.png")},
      // Relative to the folder the program starts in, after the toolkit's
      // own options and their values.
      {{"-platform", "offscreen", "--", (fs::relative(Picture("c.png"))).string()},
       3,
       Picture("c.png")},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    ChildProcess& copy = Start("paths" + std::to_string(++run) + ".log", c.arguments);
    EXPECT_TRUE(program.WaitForLog(copy, "block bar built: 1 blocks")) << program.Log();
    // The line break closes the number, so that a count of 3 is not found in a count of 30.
    EXPECT_TRUE(program.WaitForLog(
        copy, "local pictures in the strip: " + std::to_string(c.inStrip) + "\n"))
        << program.Log();
    EXPECT_TRUE(program.WaitForLog(copy, "viewer shows " + c.shown + "\n")) << program.Log();
    // The site's first picture came, and stayed out of the viewer.
    EXPECT_TRUE(program.WaitForLog(copy, "UpdateAppThread ended")) << program.Log();
    // Asked only after the update thread's end is in the log; before that, the line could still
    // have been on its way.
    EXPECT_EQ(program.Log().find("viewer shows " + (program.App() / "first.png").string()),
              std::string::npos)
        << program.Log();
    // The copy must be gone before the next case starts, or that start would hand its paths to it,
    // as a second start does, and exit.
    copy.Signal(SIGTERM);
    ASSERT_TRUE(copy.Wait(60s).has_value());
    // Dropped once ended, so that the destructor does not signal it again.
    copies.clear();
  }
}

// In the user's language: the designed texts under the suite's C locale,
// English under an English one.
TEST_F(ProgramPathsTest, APathThatGivesNoPictureIsNamedAndTheProgramStartsAsUsual) {
  const std::string missing = Picture("gone.png");
  const std::string empty = pictures / "empty";
  const struct {
    const char* locale;
    // An empty LC_ALL counts as unset, which leaves the choice of locale to LANG.
    std::vector<std::string> environment;
    std::vector<std::string> named;
  } cases[] = {
      {"C", {}, {missing + "：文件不存在", empty + "：没有可显示的图片"}},
      {"en_US",
       {"LC_ALL=", "LANG=en_US.UTF-8"},
       {missing + ": no such file", empty + ": no pictures to show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // Both paths go to one start, so a refusal of the first must not keep the second from being
    // named.
    ChildProcess& copy =
        Start(std::string("refused-") + c.locale + ".log", {missing, empty}, c.environment);
    ASSERT_TRUE(program.WaitForLog(copy, "block bar built: 1 blocks")) << program.Log();
    for (const std::string& line : c.named) {
      EXPECT_TRUE(program.WaitForLog(copy, line)) << program.Log();
      // On standard error, where a user who typed the command looks.
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      // Wait(10ms) is both the pause between two looks and the way out when the program ends
      // early. The loop can stop without the line, so it is looked for once more below.
      while (copy.Errors().find(line) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline && !copy.Wait(10ms)) {
      }
      EXPECT_NE(copy.Errors().find(line), std::string::npos) << copy.Errors();
    }
    // The site's own first picture is shown as on any start.
    EXPECT_TRUE(program.WaitForLog(copy, "viewer shows " + (program.App() / "first.png").string()))
        << program.Log();
    // No value from a wait of no length means the program is still running: refused paths do not
    // end it.
    EXPECT_FALSE(copy.Wait(0ms).has_value());
    copy.Signal(SIGTERM);
    ASSERT_TRUE(copy.Wait(60s).has_value());
    copies.clear();
  }
}

TEST_F(ProgramPathsTest, ASecondStartHandsItsPathsToTheRunningCopy) {
  ChildProcess& first = Start("first.log", {});
  ASSERT_TRUE(program.WaitForLog(first, "block bar built: 1 blocks")) << program.Log();
  const std::string firstLog = program.Log();
  // In the second round gone.png comes first and b.png must still be shown, so a missing file does
  // not hold back the paths after it.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{Picture("c.png")},
        std::vector<std::string>{Picture("gone.png"), Picture("b.png")}}) {
    SCOPED_TRACE(arguments.front());
    // This start has the run folder beside the program's folder as its XDG_RUNTIME_DIR. It is run
    // to its end, where the first copy goes on.
    const ChildProcess::Ended second = testsupport::RunProgram(
        (program.App() / "tessivar").string(),
        {.arguments = arguments,
         .environment = {"QT_QPA_PLATFORM=offscreen",
                         "XDG_RUNTIME_DIR=" + (program.App().parent_path() / "run").string(),
                         "TESSIVAR_LOG=warning"}});
    EXPECT_EQ(second.exitCode, 0);
    // Silent even about gone.png: the running copy names that file, as checked after the loop.
    EXPECT_EQ(second.output + second.errors, "");
    EXPECT_TRUE(program.WaitForLog(first, "viewer shows " + arguments.back() + "\n"))
        << program.Log();
  }
  EXPECT_TRUE(program.WaitForLog(first, Picture("gone.png") + "：文件不存在")) << program.Log();
}

TEST(CommandLineTest, OptionsAndPathsAreToldApart) {
  const std::string here = fs::current_path().string();
  // Relative paths are joined to the current folder and tidied, so from /x/y the word ../b/c.png
  // gives /x/b/c.png. Toolkit options are dropped, -style together with the word after it. After
  // -- every word is a path, even --help, and an empty word gives none.
  const struct {
    std::vector<const char*> words;
    bool help;
    bool version;
    std::vector<std::string> paths;
  } cases[] = {
      {{}, false, false, {}},
      {{"--help"}, true, false, {}},
      {{"/p/a.jpg", "-h"}, true, false, {"/p/a.jpg"}},
      {{"--version"}, false, true, {}},
      {{"a.jpg", "../b/c.png"},
       false,
       false,
       {here + "/a.jpg", (fs::path(here).parent_path() / "b/c.png").string()}},
      {{"-style", "fusion", "-platform=offscreen", "--reverse", "/x.png"},
       false,
       false,
       {"/x.png"}},
      {{"--", "--help", "-x.png"}, false, false, {here + "/--help", here + "/-x.png"}},
      {{"/a/./b//c.png", ""}, false, false, {"/a/b/c.png"}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"tessivar"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    // The count includes the program's own name, which must not turn up among the paths.
    const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.paths, c.paths);
  }
}

}  // namespace

}  // namespace tessivar
