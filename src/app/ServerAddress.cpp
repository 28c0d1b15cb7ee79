/*
 * Finds a host's IPv4 address as dotted text. ResolveIpv4 asks the system resolver, and
 * LookupServerAddress picks from whatever list its resolver argument returns, so another resolver
 * can stand in for the system's.
 */
#include "app/ServerAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>

namespace tessivar {

std::optional<std::vector<Ipv4Address>> ResolveIpv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // One entry per address instead of one per socket type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return std::nullopt;
  // Taken over only after a successful call, so the list is freed on every way out, even if
  // growing the vector throws.
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, freeaddrinfo);
  std::vector<Ipv4Address> addresses;
  for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    const auto& inet = *reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    Ipv4Address address;
    // The source is already in network order, so the first byte is the leftmost number of the
    // dotted form.
    std::memcpy(address.data(), &inet.sin_addr, address.size());
    addresses.push_back(address);
  }
  return addresses;
}

std::string LookupServerAddress(const std::string& host, const Ipv4Resolver& resolve) {
  const auto addresses = resolve(host);
  if (!addresses || addresses->empty()) return "";
  // The emptiness test above must come first, since back() on an empty vector is undefined.
  const auto& last = addresses->back();
  const auto dotted = std::to_string(last[0]) + "." + std::to_string(last[1]) + "." +
                      std::to_string(last[2]) + "." + std::to_string(last[3]);
  return dotted == "0.0.0.0" ? "" : dotted;
}

}  // namespace tessivar
