#pragma once

// A virtual X server for the tests that read what only a real display shows.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

namespace tessivar {

namespace uitest {

// A virtual X server of the test's own, on the first display number that no
// other server holds. Suites started together may pick the same number: the
// server that finds it taken ends at once, and the next number is tried.
class VirtualScreen {
 public:
  VirtualScreen() {
    for (int number = 90; number < 190 && !ready_; ++number) {
      const std::string n = std::to_string(number);
      if (std::filesystem::exists("/tmp/.X" + n + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
        continue;
      }
      Start(n);
    }
  }

  // The server is killed, which leaves its lock and socket behind: they
  // are ours to remove, or every run would take two more display numbers.
  ~VirtualScreen() {
    if (!ready_) return;
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + display_.substr(1) + "-lock", ignored);
    std::filesystem::remove(socket_, ignored);
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Display() const { return display_; }

  // Every window of the screen, one line each, with the title the desktop shows.
  std::string WindowList() const { return WindowTree().output; }

 private:
  // Starts a server on display `n`; ready once it takes clients, nothing
  // when it ends first (the number was taken meanwhile) or never answers.
  void Start(const std::string& n) {
    display_ = ":" + n;
    socket_ = "/tmp/.X11-unix/X" + n;
    // Without -noreset the server resets whenever its last client leaves, and
    // refuses connections meanwhile: the program, started right after the
    // readiness probe below disconnected, could then not connect.
    server_ = std::make_unique<testsupport::ChildProcess>(
        "/usr/bin/Xvfb", testsupport::ChildProcess::Options{
                             .arguments = {display_, "-nolisten", "tcp", "-noreset"}});
    // The socket's file appears when the server binds it, a moment before it
    // takes connections: ready is when a client gets through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready_ && std::chrono::steady_clock::now() < deadline) {
      if (server_->Wait(std::chrono::milliseconds(10))) break;
      ready_ = std::filesystem::exists(socket_) && AnswersClients();
    }
    if (!ready_) server_.reset();
  }

  testsupport::ChildProcess::Ended WindowTree() const {
    return testsupport::RunProgram("/usr/bin/xwininfo",
                                   {.arguments = {"-root", "-tree"},
                                    .environment = {"DISPLAY=" + display_, "LC_ALL=C.UTF-8"}});
  }
  bool AnswersClients() const { return WindowTree().exitCode == 0; }

  bool ready_ = false;
  std::string display_;
  std::string socket_;
  std::unique_ptr<testsupport::ChildProcess> server_;
};

}  // namespace uitest

}  // namespace tessivar
