#include "app/ServerAddress.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace tessivar {

namespace {

TEST(LookupServerAddress, TakesTheLastAddressOfTheList) {
  using Addresses = std::optional<std::vector<Ipv4Address>>;
  const struct {
    const char* name;
    Addresses resolved;
    const char* address;
  } cases[] = {
      {"two addresses", std::vector<Ipv4Address>{{10, 0, 0, 1}, {10, 0, 0, 2}}, "10.0.0.2"},
      {"high bytes", std::vector<Ipv4Address>{{192, 168, 255, 254}}, "192.168.255.254"},
      {"the null address", std::vector<Ipv4Address>{{0, 0, 0, 0}}, ""},
      {"no address", std::vector<Ipv4Address>{}, ""},
      {"does not resolve", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::string asked;
    // Stands in for the network and notes the host it was asked for, which must arrive unchanged.
    const Ipv4Resolver resolve = [&](const std::string& host) {
      asked = host;
      return c.resolved;
    };
    EXPECT_EQ(LookupServerAddress("messages.example", resolve), c.address) << c.name;
    EXPECT_EQ(asked, "messages.example");
  }
}

TEST(LookupServerAddress, ResolvesTheServerHostWithTheSystemResolver) {
  const apptest::SavedEnvironment saved;
  for (const char* host : {"127.0.0.1", "localhost"}) {
    // The call without arguments takes its host from this global.
    ServerHost = host;
    EXPECT_EQ(LookupServerAddress(), "127.0.0.1") << host;
  }
}

}  // namespace

}  // namespace tessivar
