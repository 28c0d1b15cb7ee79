#pragma once

#include <sys/socket.h>

#include <string>
#include <string_view>

namespace tessivar {

// A UDP socket bound to one local address, closed when it goes.
class UdpEndpoint {
 public:
  struct Datagram {
    std::string bytes;
    sockaddr_storage sender{};
    socklen_t senderLength = 0;
  };

  // Throws std::runtime_error naming the address when it cannot be bound.
  UdpEndpoint(const std::string& host, int port);
  ~UdpEndpoint();
  UdpEndpoint(const UdpEndpoint&) = delete;
  UdpEndpoint& operator=(const UdpEndpoint&) = delete;

  int Descriptor() const { return fd_; }
  // The bound port: the one chosen by the system when 0 was asked for.
  int Port() const;
  // The next waiting datagram; throws std::system_error when none can be read.
  Datagram Receive() const;
  // False when the system refused to send.
  bool SendTo(const Datagram& to, std::string_view bytes) const;

 private:
  int fd_ = -1;
};

// "ADDRESS:PORT", IPv6 addresses in brackets.
std::string AddressText(const sockaddr* address, socklen_t length);

}  // namespace tessivar
