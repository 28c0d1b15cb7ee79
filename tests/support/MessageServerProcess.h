#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"

namespace tessivar {

namespace testsupport {

// tessivar-msgd (at `program`) on any free port of 127.0.0.1; the constructor
// returns once it has said where it listens. Its log, one line per datagram,
// is its standard output.
class MessageServerProcess {
 public:
  MessageServerProcess(const std::string& program, std::vector<std::string> arguments)
      : process_(program, {.arguments = WithAnyPort(std::move(arguments))}) {
    using namespace std::chrono_literals;
    process_.CloseInput();
    const std::optional<std::string> line = process_.ReadLine(30s);
    if (!line || !line->starts_with(kListening))
      throw std::runtime_error("tessivar-msgd did not say where it listens: " +
                               line.value_or(process_.Errors()));
    port_ = std::stoi(line->substr(kListening.size()));
  }

  int Port() const { return port_; }

  // The next log line; nothing when none came within the time-out.
  std::optional<std::string> ReadLogLine(
      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return process_.ReadLine(timeout);
  }

  ChildProcess::Ended Stop(int signal) {
    using namespace std::chrono_literals;
    process_.Signal(signal);
    std::optional<ChildProcess::Ended> ended = process_.Finish(30s);
    if (!ended) throw std::runtime_error("tessivar-msgd did not stop within 30 s");
    return *std::move(ended);
  }

 private:
  static constexpr std::string_view kListening = "listening on 127.0.0.1:";

  static std::vector<std::string> WithAnyPort(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--port", "0"});
    return arguments;
  }

  ChildProcess process_;
  int port_ = 0;
};

}  // namespace testsupport

}  // namespace tessivar
