#pragma once

// A copy of the real program for the tests that start it as a user would.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace uitest {

// A copy of the program in an application folder of its own (portable: it
// keeps its files there), pointed at `directoryUrl`, logging to a file.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& directoryUrl) {
    std::filesystem::create_directory(folder_ / "app");
    std::filesystem::copy_file(TESSIVAR_EXECUTABLE, folder_ / "app/tessivar");
    std::filesystem::create_directory(folder_ / "run");
    ::chmod((folder_ / "run").c_str(), 0700);
    testsupport::WriteFileBytes(folder_ / "app/korrin.xn", "[DDF]\r\nurl=" + directoryUrl + "\r\n");
  }

  std::filesystem::path App() const { return folder_ / "app"; }

  // A start of the program with `arguments`, and `more` variables ("NAME=value")
  // beside its own; its log goes to a file of its own.
  std::unique_ptr<testsupport::ChildProcess> Start(const std::string& logName,
                                                   std::vector<std::string> arguments = {},
                                                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> environment = Environment(logName, {"QT_QPA_PLATFORM=offscreen"});
    environment.insert(environment.end(), more.begin(), more.end());
    return std::make_unique<testsupport::ChildProcess>(
        App() / "tessivar", testsupport::ChildProcess::Options{.arguments = std::move(arguments),
                                                               .environment = environment});
  }

  // The environment of a start whose log goes to `logName`, shown through
  // `platform` ("QT_QPA_PLATFORM=..." and the variables that plug-in needs).
  std::vector<std::string> Environment(const std::string& logName,
                                       const std::vector<std::string>& platform) {
    log_ = folder_ / logName;
    std::vector<std::string> environment{
        "XDG_RUNTIME_DIR=" + (folder_ / "run"), "TESSIVAR_CONTENT_HOST=127.0.0.1:1",
        "TESSIVAR_MESSAGE_SERVER=127.0.0.1:1", "TESSIVAR_LOG=debug", "TESSIVAR_LOG_FILE=" + log_};
    environment.insert(environment.end(), platform.begin(), platform.end());
    return environment;
  }

  std::string Log() const { return testsupport::ReadFileBytes(log_); }

  // Waits, with a generous bound, until the log of the last start holds
  // `line`; false when the copy ended or the bound passed first.
  bool WaitForLog(testsupport::ChildProcess& copy, const std::string& line) const {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Log().find(line) != std::string::npos) return true;
      if (copy.Wait(20ms)) return false;
    }
    return false;
  }

 private:
  testsupport::TempFolder folder_;
  std::string log_;
};

}  // namespace uitest

}  // namespace tessivar
