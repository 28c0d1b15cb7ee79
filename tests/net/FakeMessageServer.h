#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/StopSignal.h"
#include "platform/FileDescriptor.h"

namespace tessivar {

namespace nettest {

// One datagram the server received.
struct ReceivedDatagram {
  std::string text;
  std::chrono::steady_clock::time_point arrival;
  sockaddr_in sender;
};

// A message server on 127.0.0.1 for the client tests: records every datagram
// and sends back what `answer` gives for it (nothing: no answer).
class FakeMessageServer {
 public:
  using Answer = std::function<std::optional<std::string>(const ReceivedDatagram&)>;

  explicit FakeMessageServer(Answer answer = {});
  ~FakeMessageServer();
  FakeMessageServer(const FakeMessageServer&) = delete;
  FakeMessageServer& operator=(const FakeMessageServer&) = delete;

  std::uint16_t Port() const { return port_; }
  sockaddr_in Address() const;
  std::vector<ReceivedDatagram> Received() const;
  std::vector<std::string> Texts() const;
  // How many received datagrams read exactly `text`.
  int Count(const std::string& text) const;

 private:
  void Serve();

  const Answer answer_;
  platform::FileDescriptor socket_;
  std::uint16_t port_ = 0;
  StopSignal stop_;
  mutable std::mutex mutex_;
  std::vector<ReceivedDatagram> received_;
  std::thread thread_;
};

// A second UDP socket on 127.0.0.1 that sends datagrams to anyone.
class UdpStranger {
 public:
  UdpStranger();
  void SendTo(const sockaddr_in& to, const std::string& text) const;

 private:
  platform::FileDescriptor socket_;
};

}  // namespace nettest

}  // namespace tessivar
