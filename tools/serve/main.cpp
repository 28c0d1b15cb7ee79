// tessivar-serve: serves a content site folder over HTTP, for demos and tests.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "RequestLog.h"
#include "ServeOptions.h"
#include "SiteServer.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

std::string ListeningUrl(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

// Serves until SIGINT or SIGTERM. The stop signals are blocked in every
// thread and taken by sigwait on this one, so stopping runs as ordinary code
// rather than in a signal handler.
int Serve(const ServeOptions& options) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the server.
  signal(SIGPIPE, SIG_IGN);

  std::error_code error;
  if (!std::filesystem::is_directory(options.root, error)) {
    std::cerr << "tessivar-serve: the root folder " << options.root.string() << " does not exist\n";
    return kFailed;
  }
  RequestLog log(std::cerr);
  SiteServer server(options.root, log);
  const int port = server.Bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "tessivar-serve: cannot listen on " << options.host << " port " << options.port
              << "\n";
    return kFailed;
  }
  std::cout << "listening on " << ListeningUrl(options.host, port) << std::endl;

  std::atomic<bool> stopping{false};
  std::atomic<bool> listenerEnded{false};
  std::thread listener([&] {
    server.Run();
    listenerEnded = true;
    // Wakes the wait below when the server ends by itself.
    if (!stopping) ::kill(::getpid(), SIGTERM);
  });
  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  const bool endedByItself = listenerEnded;
  stopping = true;
  server.Stop();
  listener.join();
  if (endedByItself) {
    std::cerr << "tessivar-serve: the server stopped unexpectedly\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<ServeOptions> options;
  try {
    options = ParseCommandLine(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "tessivar-serve: " << error.what() << "\n\n";
    PrintUsage(std::cerr);
    return kUsage;
  }
  if (!options) {
    PrintUsage(std::cout);
    return kOk;
  }
  try {
    return Serve(*options);
  } catch (const std::exception& error) {  // the folder cannot be resolved, or the server failed
    std::cerr << "tessivar-serve: " << error.what() << "\n";
    return kFailed;
  }
}
