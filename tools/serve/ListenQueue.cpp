/*
 * Finds the process's own listening socket by walking its open descriptors in /proc/self/fd, and
 * calls listen on it again with a longer queue. The port must already be bound and listening by
 * then; when no descriptor matches, or the folder cannot be opened, nothing changes.
 */
#include "ListenQueue.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>

namespace tessivar {

namespace {

// The port of a bound IPv4 or IPv6 socket; -1 for anything else.
int BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

bool IsListening(int fd) {
  int listening = 0;
  socklen_t length = sizeof listening;
  return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening;
}

}  // namespace

void WidenListenQueue(int port) {
  std::error_code unreadable;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", unreadable)) {
    const std::string name = entry.path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    // The first test drops files and pipes, where getsockopt fails, and accepted connections,
    // which share the listening socket's local port.
    if (!IsListening(fd) || BoundPort(fd) != port) continue;
    ::listen(fd, kListenQueue);
    return;
  }
}

}  // namespace tessivar
