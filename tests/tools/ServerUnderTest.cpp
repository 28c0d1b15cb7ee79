#include "tools/ServerUnderTest.h"

#include <chrono>
#include <stdexcept>

namespace {

constexpr std::string_view kListening = "listening on http://127.0.0.1:";

std::vector<std::string> Arguments(const std::filesystem::path& root,
                                   const std::vector<std::string>& extra) {
  std::vector<std::string> arguments = {"--root", root.string(), "--port", "0"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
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
  port_ = std::stoi(line->substr(kListening.size()));
}

testsupport::ChildProcess::Ended ServerUnderTest::Stop(int signal) {
  process_.Signal(signal);
  std::optional<testsupport::ChildProcess::Ended> ended = process_.Finish(std::chrono::seconds(30));
  if (!ended) throw std::runtime_error("tessivar-serve did not stop within 30 s");
  return *std::move(ended);
}
