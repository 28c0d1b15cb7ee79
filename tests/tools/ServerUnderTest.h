#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace tessivar {

// tessivar-serve started on a folder with any free port; the constructor
// returns once it has said where it listens.
class ServerUnderTest {
 public:
  explicit ServerUnderTest(const std::filesystem::path& root,
                           const std::vector<std::string>& extraArguments = {});

  // "http://127.0.0.1:PORT/" as the server printed it.
  const std::string& BaseUrl() const { return baseUrl_; }
  int Port() const { return port_; }
  // Stops the server (SIGSTOP) and returns once none of its threads runs, so
  // nothing accepts connections until Resume; false when it did not stop.
  bool Pause();
  void Resume();
  // Sends the signal and collects what the server said up to its exit.
  testsupport::ChildProcess::Ended Stop(int signal);

 private:
  testsupport::ChildProcess process_;
  std::string baseUrl_;
  int port_ = 0;
};

}  // namespace tessivar
