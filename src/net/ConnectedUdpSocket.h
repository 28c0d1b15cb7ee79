#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace tessivar {

// A UDP socket connected to one peer: the kernel hands it only datagrams from
// that peer's address and port, so no other sender can pass for the peer.
class ConnectedUdpSocket {
 public:
  // `address` is a dotted IPv4 address. Throws std::system_error when the
  // socket cannot be made or connected.
  ConnectedUdpSocket(const std::string& address, std::uint16_t port);

  // Sends `text` as one datagram; false when the send failed. Any thread.
  bool Send(std::string_view text) const;
  // Reads the waiting datagram, at most 254 bytes into a zero-filled buffer of
  // 255, and answers its bytes up to the first zero byte. Throws
  // std::system_error on a receive error (a refusal the peer's host reported
  // included).
  std::string Receive() const;

  int Get() const { return socket_.Get(); }

 private:
  platform::FileDescriptor socket_;
};

}  // namespace tessivar
