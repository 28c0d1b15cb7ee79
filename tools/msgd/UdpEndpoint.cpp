/*
 * Opens one UDP socket, binds it, and receives and sends whole datagrams through it. Receive
 * stores the sender's address beside the bytes, and SendTo takes that same Datagram as the place
 * to answer to. Addresses stay in sockaddr_storage, so IPv4 and IPv6 take the same path.
 */
#include "UdpEndpoint.h"

#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace tessivar {

namespace {

// Larger than any UDP payload, so nothing is cut.
constexpr std::size_t kLargestDatagram = 65536;

std::string CannotBind(const std::string& host, int port, const std::string& reason) {
  return "cannot bind " + host + " port " + std::to_string(port) + ": " + reason;
}

}  // namespace

UdpEndpoint::UdpEndpoint(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  // The port is passed as digits, so AI_NUMERICSERV spares a lookup of service names.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
    throw std::runtime_error(CannotBind(host, port, gai_strerror(error)));
  // Frees the address list on every way out from here, the throw below included.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
  fd_ = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  if (fd_ < 0 || ::bind(fd_, found->ai_addr, found->ai_addrlen) != 0) {
    // Read errno before close, which may overwrite it.
    const std::string reason = std::generic_category().message(errno);
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here.
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error(CannotBind(host, port, reason));
  }
}

UdpEndpoint::~UdpEndpoint() {
  ::close(fd_);
}

int UdpEndpoint::Port() const {
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
  // Printing the port as digits and reading it back works for both address families without
  // looking into their structures.
  char service[NI_MAXSERV] = {};
  ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, nullptr, 0, service, sizeof service,
                NI_NUMERICSERV);
  return std::stoi(service);
}

UdpEndpoint::Datagram UdpEndpoint::Receive() const {
  Datagram datagram;
  datagram.bytes.resize(kLargestDatagram);
  // Goes in as the room available and comes back as the address's real length, which SendTo passes
  // on.
  datagram.senderLength = sizeof datagram.sender;
  const ssize_t size =
      ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                 reinterpret_cast<sockaddr*>(&datagram.sender), &datagram.senderLength);
  // Only a negative size is a failure. Zero is a valid empty datagram, not the end of a stream as
  // with TCP.
  if (size < 0) throw std::system_error(errno, std::generic_category(), "cannot receive");
  datagram.bytes.resize(static_cast<std::size_t>(size));
  return datagram;
}

// A failed send gives -1, which equals no size, so it answers false like a short send.
bool UdpEndpoint::SendTo(const Datagram& to, std::string_view bytes) const {
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to.sender),
                  to.senderLength) == static_cast<ssize_t>(bytes.size());
}

std::string AddressText(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  ::getnameinfo(address, length, host, sizeof host, service, sizeof service,
                NI_NUMERICHOST | NI_NUMERICSERV);
  const bool ipv6 = address->sa_family == AF_INET6;
  return (ipv6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + service;
}

}  // namespace tessivar
