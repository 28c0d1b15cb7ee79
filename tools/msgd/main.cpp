// tessivar-msgd: answers Tessivar's message client over UDP, for demos and
// tests.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <stdexcept>

#include "DatagramLog.h"
#include "MessageAnswers.h"
#include "MsgdOptions.h"
#include "UdpEndpoint.h"
#include "common/ToolMain.h"

using namespace tessivar;

namespace {

// Serves until SIGINT or SIGTERM. The stop signals are blocked and read from
// a descriptor polled next to the socket, so stopping runs as ordinary code
// rather than in a signal handler.
int Serve(const MsgdOptions& options) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int stopRequests = signalfd(-1, &stopSignals, SFD_CLOEXEC);
  if (stopRequests < 0) throw std::runtime_error("cannot watch the stop signals");

  const UdpEndpoint endpoint(options.host, options.port);
  const bool ipv6 = options.host.find(':') != std::string::npos;
  std::cout << "listening on " << (ipv6 ? "[" + options.host + "]" : options.host) << ":"
            << endpoint.Port() << std::endl;

  pollfd watched[] = {{endpoint.Descriptor(), POLLIN, 0}, {stopRequests, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) continue;  // interrupted: poll again
    if (watched[1].revents != 0) return kExitOk;
    if (watched[0].revents == 0) continue;
    const UdpEndpoint::Datagram datagram = endpoint.Receive();
    const std::string sender =
        AddressText(reinterpret_cast<const sockaddr*>(&datagram.sender), datagram.senderLength);
    std::cout << DatagramLogLine(sender, datagram.bytes) << std::endl;
    const std::optional<std::string> answer = AnswerTo(datagram.bytes, options);
    if (answer && !endpoint.SendTo(datagram, *answer))
      std::cerr << "tessivar-msgd: cannot answer " << sender << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool<MsgdOptions>("tessivar-msgd", argc, argv, ParseCommandLine, PrintUsage, Serve);
}
