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
#include "common/ToolMain.h"

using namespace tessivar;

namespace {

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
    return kExitFailed;
  }
  RequestLog log(std::cerr);
  SiteServer server(options.root, log);
  const int port = server.Bind(options.host, options.port);
  if (port < 0) {
    std::cerr << "tessivar-serve: cannot listen on " << options.host << " port " << options.port
              << "\n";
    return kExitFailed;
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
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool<ServeOptions>("tessivar-serve", argc, argv, ParseCommandLine, PrintUsage, Serve);
}
