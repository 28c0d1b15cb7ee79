#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivar {

// An IPv4 address as its four bytes in network order.
using Ipv4Address = std::array<std::uint8_t, 4>;

// A host name's IPv4 addresses in the resolver's order; empty optional when
// the name does not resolve.
using Ipv4Resolver = std::function<std::optional<std::vector<Ipv4Address>>(const std::string&)>;

// The system resolver (getaddrinfo, IPv4 only).
std::optional<std::vector<Ipv4Address>> ResolveIpv4(const std::string& host);

// The last address of the host's list in dotted form; "" when the name does
// not resolve or resolves to 0.0.0.0.
std::string LookupServerAddress(const std::string& host, const Ipv4Resolver& resolve);

}  // namespace tessivar
