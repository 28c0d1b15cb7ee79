/*
 * Starts the server program, learns from its first output line which port it got, and then steers
 * it by signals. The constructor has to see that line before BaseUrl and Port mean anything, and
 * it throws if the line does not come or reads differently.
 */
#include "tools/ServerUnderTest.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tessivar {

namespace {

constexpr std::string_view kListening = "listening on http://127.0.0.1:";

std::vector<std::string> Arguments(const std::filesystem::path& root,
                                   const std::vector<std::string>& extra) {
  // Port 0 lets the kernel choose a free port.
  std::vector<std::string> arguments = {"--root", root.string(), "--port", "0"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// True when every thread of the process is stopped by a signal.
bool AllThreadsStopped(pid_t pid) {
  // Set when the task folder cannot be opened, as for a process that has ended. The loop then has
  // nothing to visit, and without this the answer would be true.
  std::error_code gone;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
    // "pid (name) state ...": the name may hold spaces and parentheses.
    std::ifstream in(task.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching from the end finds the name's own closing parenthesis: in "12 (a) b) T 1" the
    // state is the T two characters after the last one.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size() || stat[nameEnd + 2] != 'T')
      return false;
  }
  return !gone;
}

}  // namespace

ServerUnderTest::ServerUnderTest(const std::filesystem::path& root,
                                 const std::vector<std::string>& extraArguments)
    : process_(TESSIVAR_SERVE_PROGRAM, {.arguments = Arguments(root, extraArguments)}) {
  process_.CloseInput();  // the server reads nothing
  const std::optional<std::string> line = process_.ReadLine(std::chrono::seconds(30));
  if (!line || !line->starts_with(kListening) || !line->ends_with("/"))
    throw std::runtime_error("tessivar-serve did not say where it listens: " + line.value_or(""));
  baseUrl_ = line->substr(std::string_view("listening on ").size());
  // stoi stops at the closing slash: "8080/" gives 8080.
  port_ = std::stoi(line->substr(kListening.size()));
}

testsupport::ChildProcess::Ended ServerUnderTest::Stop(int signal) {
  process_.Signal(signal);
  std::optional<testsupport::ChildProcess::Ended> ended = process_.Finish(std::chrono::seconds(30));
  if (!ended) throw std::runtime_error("tessivar-serve did not stop within 30 s");
  return *std::move(ended);
}

bool ServerUnderTest::Pause() {
  process_.Signal(SIGSTOP);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Signal does not tell when the stop has taken effect, so the threads' states are polled.
  while (!AllThreadsStopped(process_.Pid())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ServerUnderTest::Resume() {
  process_.Signal(SIGCONT);
}

}  // namespace tessivar
