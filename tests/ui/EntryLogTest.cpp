#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tessivar {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempFolder;

namespace {

// Waits, with a generous bound, until the file holds every one of `parts`.
bool WaitForLog(ChildProcess& program, const std::string& file,
                const std::vector<std::string>& parts) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = testsupport::ReadFileBytes(file);
    bool all = true;
    for (const std::string& part : parts) all = all && text.find(part) != std::string::npos;
    if (all) return true;
    if (program.Wait(10ms)) return false;
  }
  return false;
}

}  // namespace

// The real program with its content host refusing: the entry's own category,
// a worker's start and its failed download all reach the one log file, at the
// level TESSIVAR_LOG names or as Qt's logging rules turn them on one by one.
TEST(ProcessEntryLog, TheEntryTheWorkersAndTheDownloadsWriteToOneLogFile) {
  const std::string starting = " INFO tessivar.main: Tessivar " TESSIVAR_VERSION " starting";
  const std::string workerStarted = " DEBUG tessivar.sync: GetBlocksThread started";
  const std::string downloadFailed = " INFO tessivar.net: download of http://127.0.0.1:1/";
  const struct {
    const char* tessivarLog;
    const char* qtLoggingRules;
    bool startingShown;
  } cases[] = {
      {"debug", "", true},
      {"", "tessivar.sync.debug=true;tessivar.net.info=true", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TESSIVAR_LOG=") + c.tessivarLog +
                 " QT_LOGGING_RULES=" + c.qtLoggingRules);
    TempFolder folder;
    const std::string program = folder / "tessivar";
    std::filesystem::copy_file(TESSIVAR_EXECUTABLE, program);
    std::filesystem::create_directory(folder / "run");
    ::chmod((folder / "run").c_str(), 0700);
    const std::string logFile = folder / "tessivar.log";
    ChildProcess copy(
        program,
        {.environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (folder / "run"),
                         "TESSIVAR_CONTENT_HOST=127.0.0.1:1", "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1",
                         std::string("TESSIVAR_LOG=") + c.tessivarLog,
                         std::string("QT_LOGGING_RULES=") + c.qtLoggingRules,
                         "TESSIVAR_LOG_FILE=" + logFile}});
    const bool logged = WaitForLog(copy, logFile, {workerStarted, downloadFailed});
    copy.Signal(SIGTERM);
    ASSERT_TRUE(copy.Wait(60s).has_value());
    const std::string log = testsupport::ReadFileBytes(logFile);
    EXPECT_TRUE(logged) << log << copy.Errors();
    // The entry writes its line before any worker starts.
    EXPECT_EQ(log.find(starting) != std::string::npos, c.startingShown) << log;
  }
}

}  // namespace tessivar
