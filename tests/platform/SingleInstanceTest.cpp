#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

namespace tessivar {

using namespace std::chrono_literals;
using platform::SingleInstance;
using testsupport::ChildProcess;
using testsupport::TempFolder;

namespace {

class SingleInstanceTest : public testing::Test {
 protected:
  ~SingleInstanceTest() override {
    testsupport::SetEnvironmentVariable("XDG_RUNTIME_DIR", savedRuntime);
  }

  // A copy of the program that holds (or fails to take) this test's lock.
  std::unique_ptr<ChildProcess> StartCopy() {
    return std::make_unique<ChildProcess>(
        HOLD_SINGLE_INSTANCE_PROGRAM,
        ChildProcess::Options{.arguments = {name}, .environment = {"XDG_RUNTIME_DIR=" + runtime}});
  }

  // Runs Acquire in this process under the test's runtime folder.
  std::unique_ptr<SingleInstance> AcquireHere() {
    testsupport::SetEnvironmentVariable("XDG_RUNTIME_DIR", runtime);
    return SingleInstance::Acquire(name);
  }

  const std::optional<std::string> savedRuntime =
      testsupport::EnvironmentVariable("XDG_RUNTIME_DIR");
  TempFolder folder;
  const std::string runtime = folder.Path().string();
  const std::string name = "tessivar-test-" + std::to_string(::getpid());
};

TEST_F(SingleInstanceTest, ASecondCopyEndsAtOnceWithZeroAndANewOneStartsAfterTheFirst) {
  auto first = StartCopy();
  ASSERT_EQ(first->ReadLine(30s), "acquired");
  EXPECT_TRUE(
      std::filesystem::exists(folder / (name + "." + std::to_string(::getuid()) + ".lock")));

  auto second = StartCopy();
  EXPECT_EQ(second->ReadToEnd(30s), "");  // ends without waiting for its input
  EXPECT_EQ(second->Wait(30s), 0);

  first->CloseInput();
  ASSERT_EQ(first->Wait(30s), 0);

  auto third = StartCopy();
  EXPECT_EQ(third->ReadLine(30s), "acquired");
  third->CloseInput();
  EXPECT_EQ(third->Wait(30s), 0);
}

TEST_F(SingleInstanceTest, TheLockIsHeldForTheLifeOfTheObjectAndNotPassedToChildren) {
  auto held = AcquireHere();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(AcquireHere(), nullptr);

  // A program started while the lock is held must not keep it once we let go.
  ChildProcess bystander("/bin/sh", {.arguments = {"-c", "cat >/dev/null"}});
  held.reset();
  auto copy = StartCopy();
  EXPECT_EQ(copy->ReadLine(30s), "acquired");
  copy->CloseInput();
  EXPECT_EQ(copy->Wait(30s), 0);
  bystander.CloseInput();
  EXPECT_EQ(bystander.Wait(30s), 0);
}

}  // namespace

}  // namespace tessivar
