#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/ProcessLauncher.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"

namespace tessivar {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

TEST(ProcessLauncher, StartsTheProgramInItsFolderWithTheArgumentsAsGiven) {
  TempFolder folder;
  const std::string workFolder = folder / "work folder";
  std::filesystem::create_directory(workFolder);
  const std::string report = folder / "report";
  // The script reports its session id, its folder and its arguments, one a
  // line, under another name and renames the report: the test never reads half of it.
  const std::string script =
      "{ cut -d' ' -f6 /proc/$$/stat; pwd; printf '%s\\n' \"$@\"; } > \"$0.tmp\" && "
      "mv \"$0.tmp\" \"$0\"";
  const std::vector<std::string> arguments = {"-c",    script, report,     "two words",
                                              "$HOME", "*",    "'quoted'", ""};
  ASSERT_TRUE(platform::LaunchDetached("/bin/sh", arguments, workFolder));

  testsupport::QueueDispatcher loop;
  ASSERT_TRUE(loop.RunUntil([&] { return std::filesystem::exists(report); }));
  std::string written = ReadFileBytes(report);
  const std::size_t firstLine = written.find('\n');
  ASSERT_NE(firstLine, std::string::npos);
  // Its own session, and no child of ours left to reap: it lives on without us.
  EXPECT_NE(written.substr(0, firstLine), std::to_string(::getsid(0)));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(written.substr(firstLine + 1), workFolder + "\ntwo words\n$HOME\n*\n'quoted'\n\n");
}

TEST(ProcessLauncher, AProgramThatCannotStartAnswersFalse) {
  TempFolder folder;
  EXPECT_FALSE(platform::LaunchDetached(folder / "no such program", {}, folder.Path().string()));
  EXPECT_FALSE(platform::LaunchDetached("/bin/sh", {"-c", "true"}, folder / "no such folder"));
  WriteFileBytes(folder / "not executable", "#!/bin/sh\n");
  EXPECT_FALSE(platform::LaunchDetached(folder / "not executable", {}, folder.Path().string()));
}

}  // namespace

}  // namespace tessivar
