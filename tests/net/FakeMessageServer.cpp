/*
 * Plays a UDP server on the loopback address for tests, with a second sender to go with it. A
 * background thread waits for datagrams, records each one and sends back whatever the answer
 * function returns. The record is shared with the test's thread under a mutex, and the destructor
 * ends the thread through the stop signal.
 */
#include "net/FakeMessageServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace tessivar {

namespace nettest {

namespace {

platform::FileDescriptor LoopbackUdpSocket() {
  platform::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // Zeroed, so the port is 0 and the system picks a free one.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!socket.IsOpen() ||
      ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1");
  return socket;
}

}  // namespace

FakeMessageServer::FakeMessageServer(Answer answer)
    : answer_(std::move(answer)), socket_(LoopbackUdpSocket()) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&local), &length);
  // The port chosen at bind time is known only by asking the socket for it.
  port_ = ntohs(local.sin_port);
  // Started last, once the members set above are ready for Serve.
  thread_ = std::thread(&FakeMessageServer::Serve, this);
}

FakeMessageServer::~FakeMessageServer() {
  // Must come before the join, which would otherwise wait on a thread still blocked in Serve.
  stop_.Raise();
  thread_.join();
}

sockaddr_in FakeMessageServer::Address() const {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  return address;
}

std::vector<ReceivedDatagram> FakeMessageServer::Received() const {
  // Returns a copy made under the lock, so the caller can walk it while Serve appends more.
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> FakeMessageServer::Texts() const {
  std::vector<std::string> texts;
  for (const ReceivedDatagram& datagram : Received()) texts.push_back(datagram.text);
  return texts;
}

int FakeMessageServer::Count(const std::string& text) const {
  const std::vector<std::string> texts = Texts();
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

void FakeMessageServer::Serve() {
  // Any result but Readable ends the loop, so an hour without a datagram does too.
  while (stop_.Wait(std::chrono::hours(1), socket_.Get()) == StopSignal::WaitResult::Readable) {
    // A datagram longer than 2048 bytes is cut to that length.
    std::array<char, 2048> buffer{};
    ReceivedDatagram datagram{};
    socklen_t length = sizeof datagram.sender;
    const ssize_t size = ::recvfrom(socket_.Get(), buffer.data(), buffer.size(), 0,
                                    reinterpret_cast<sockaddr*>(&datagram.sender), &length);
    if (size < 0) continue;
    datagram.text.assign(buffer.data(), static_cast<std::size_t>(size));
    datagram.arrival = std::chrono::steady_clock::now();
    {
      // Recorded before answering, so a client that has its reply finds its request in Received().
      // The lock is released before answer_ runs, which may therefore call Received() itself.
      std::lock_guard lock(mutex_);
      received_.push_back(datagram);
    }
    // With no answer function the server only listens; an empty optional leaves just that datagram
    // unanswered.
    if (!answer_) continue;
    if (const std::optional<std::string> reply = answer_(datagram))
      ::sendto(socket_.Get(), reply->data(), reply->size(), 0,
               reinterpret_cast<const sockaddr*>(&datagram.sender), sizeof datagram.sender);
  }
}

// Has a socket of its own, so its datagrams come from another port than the server's.
UdpStranger::UdpStranger() : socket_(LoopbackUdpSocket()) {}

void UdpStranger::SendTo(const sockaddr_in& to, const std::string& text) const {
  ::sendto(socket_.Get(), text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

}  // namespace nettest

}  // namespace tessivar
