/*
 * Opens an IPv4 UDP socket tied to one peer and exchanges text datagrams with it. The constructor
 * either leaves a connected descriptor or throws, so sending and receiving need no address of
 * their own. A failed send comes back as false, while a failed receive throws.
 */
#include "net/ConnectedUdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace tessivar {

namespace {

constexpr std::size_t kLargestDatagram = 254;

[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

ConnectedUdpSocket::ConnectedUdpSocket(const std::string& address, std::uint16_t port)
    : socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (!socket_.IsOpen()) ThrowSystemError("socket");
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  // inet_pton answers 0 for malformed text without setting errno, so this failure gets an error
  // code of its own.
  if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), address);
  if (::connect(socket_.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
    ThrowSystemError("connect");
}

bool ConnectedUdpSocket::Send(std::string_view text) const {
  return ::send(socket_.Get(), text.data(), text.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(text.size());
}

std::string ConnectedUdpSocket::Receive() const {
  std::array<char, kLargestDatagram + 1> buffer{};
  for (;;) {
    // Reading one byte less than the buffer holds keeps a zero at the end for the string built
    // below.
    const ssize_t received = ::recv(socket_.Get(), buffer.data(), kLargestDatagram, 0);
    if (received >= 0) return std::string(buffer.data());
    if (errno != EINTR) ThrowSystemError("recv");
  }
}

}  // namespace tessivar
