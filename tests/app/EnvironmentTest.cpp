/*
 * Checks the process-wide values a start depends on: the speed factor taken from the processor
 * clock, the application and cache folders, and the deployment settings read from environment
 * variables. The functions under test write their results to globals, so a test that runs them
 * declares a SavedEnvironment before anything else. Environment variables are set by scoped
 * objects that must stay alive until LoadDeploymentSettings has run.
 */
#include "app/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/Base64.h"
#include "app/Deployment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

// Below 2000 the factor is 0, from 2000 it is 0.3 and from 2500 it is 0.4; 1999, 2499 and 2500 pin
// both steps.
TEST(SpeedFactor, FollowsTheProcessorClock) {
  const struct {
    std::int32_t mhz;
    float factor;
  } cases[] = {
      {0, 0}, {-5, 0}, {1999, 0}, {2000, 0.3f}, {2499, 0.3f}, {2500, 0.4f}, {4800, 0.4f},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeedFactorForMhz(c.mhz), c.factor) << c.mhz;
}

TEST(InitEnvironment, SetsTheApplicationFolderAndKeepsAnExistingCacheFolder) {
  const apptest::SavedEnvironment saved;
  const testsupport::TempFolder cache;
  // Set before the call, because the test is about a folder that is already chosen.
  CacheFolder = cache.Slashed();
  EXPECT_TRUE(InitEnvironment());
  const auto executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(AppFolder, executable.parent_path().string() + "/");
  EXPECT_EQ(CacheFolder, cache.Slashed());
  EXPECT_EQ(SpeedFactor, SpeedFactorForMhz(ReadCpuMhz()));
}

// A port that is missing, zero, above 65535 or followed by other characters gives 7539 and leaves
// the host intact: "12ab" is not read as 12.
TEST(DeploymentSettings, MessageServerIsHostAndOptionalPort) {
  const struct {
    const char* setting;
    const char* host;
    std::uint16_t port;
  } cases[] = {
      {"messages.example", "messages.example", 7539},
      {"127.0.0.1:7600", "127.0.0.1", 7600},
      {"127.0.0.1:65535", "127.0.0.1", 65535},
      {"127.0.0.1:", "127.0.0.1", 7539},
      {"127.0.0.1:0", "127.0.0.1", 7539},
      {"127.0.0.1:65536", "127.0.0.1", 7539},
      {"127.0.0.1:12ab", "127.0.0.1", 7539},
  };
  for (const auto& c : cases) {
    const auto server = ParseMessageServer(c.setting);
    EXPECT_EQ(server.host, c.host) << c.setting;
    EXPECT_EQ(server.port, c.port) << c.setting;
  }
}

TEST(DeploymentSettings, TheEnvironmentOverridesTheBuiltInValues) {
  const apptest::SavedEnvironment saved;
  {
    const apptest::ScopedEnvironmentVariable server("TESSIVAR_MESSAGE_SERVER", "127.0.0.1:7600");
    const apptest::ScopedEnvironmentVariable content("TESSIVAR_CONTENT_HOST", "127.0.0.1:8080");
    LoadDeploymentSettings();
    EXPECT_EQ(ServerHost, "127.0.0.1");
    EXPECT_EQ(ServerPort, 7600);
    EXPECT_EQ(DefaultDirectoryUrl, "http://127.0.0.1:8080/mirvale/ddf.txt");
  }
  // One variable is unset and the other empty; both must fall back to the built-in value.
  const apptest::ScopedEnvironmentVariable server("TESSIVAR_MESSAGE_SERVER", nullptr);
  const apptest::ScopedEnvironmentVariable content("TESSIVAR_CONTENT_HOST", "");
  LoadDeploymentSettings();
  EXPECT_NE(ServerHost, "127.0.0.1");
  EXPECT_FALSE(ServerHost.empty());
  EXPECT_NE(DefaultDirectoryUrl, "http://127.0.0.1:8080/mirvale/ddf.txt");
  EXPECT_TRUE(DefaultDirectoryUrl.starts_with("http://"));
  EXPECT_TRUE(DefaultDirectoryUrl.ends_with("/mirvale/ddf.txt"));
}

// A key that is not the base64 of 32 bytes is no key: said once, when it is
// read, and never again by what would have used it.
TEST(DeploymentSettings, AMalformedUpdateKeyIsReadAsNone) {
  const apptest::SavedEnvironment saved;
  // 31, 32 and 33 bytes all encode to 44 characters, so only the decoded size can tell a good key
  // from its neighbours.
  const std::string goodKey = EncodeBase64(std::vector<unsigned char>(32, 7));
  struct Case {
    const char* name;
    std::string value;
    std::string readAs;
  };
  const Case cases[] = {
      {"a key", goodKey, goodKey},
      {"a key with a line end", goodKey + "\n", goodKey + "\n"},
      {"not base64", "not a key!", ""},
      {"31 bytes", EncodeBase64(std::vector<unsigned char>(31, 7)), ""},
      {"33 bytes", EncodeBase64(std::vector<unsigned char>(33, 7)), ""},
      {"a secret key", EncodeBase64(std::vector<unsigned char>(64, 7)), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, so the count below covers one load only.
    const testsupport::LogCapture log(std::nullopt);
    const apptest::ScopedEnvironmentVariable key("TESSIVAR_UPDATE_PUBLIC_KEY", c.value.c_str());
    LoadDeploymentSettings();
    EXPECT_EQ(UpdatePublicKey, c.readAs);
    EXPECT_EQ(log.Entries().size(), c.readAs.empty() ? 1u : 0u);
  }
}

}  // namespace

}  // namespace tessivar
