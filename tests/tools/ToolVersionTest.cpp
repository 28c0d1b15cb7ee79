#include <gtest/gtest.h>

#include <string>

#include "support/ChildProcess.h"

namespace tessivar {

using testsupport::RunProgram;

namespace {

struct Tool {
  const char* name;
  const char* program;
};

constexpr Tool kTools[] = {
    {"tessivar-msgd", TESSIVAR_MSGD_PROGRAM},       {"tessivar-pack", TESSIVAR_PACK_PROGRAM},
    {"tessivar-publish", TESSIVAR_PUBLISH_PROGRAM}, {"tessivar-serve", TESSIVAR_SERVE_PROGRAM},
    {"tessivar-sign", TESSIVAR_SIGN_PROGRAM},       {"tessivar-update", TESSIVAR_UPDATE_PROGRAM},
};

}  // namespace

// Every tool's manual page is made from its --help and --version: both answer
// on standard output with exit 0, the version being the project's.
TEST(ToolCommandLine, EveryToolAnswersVersionAndHelp) {
  for (const Tool& tool : kTools) {
    const auto version = RunProgram(tool.program, {.arguments = {"--version"}});
    EXPECT_EQ(version.exitCode, 0) << tool.name << ": " << version.errors;
    EXPECT_EQ(version.output, std::string(tool.name) + " " TESSIVAR_VERSION "\n");

    const auto help = RunProgram(tool.program, {.arguments = {"--help"}});
    EXPECT_EQ(help.exitCode, 0) << tool.name << ": " << help.errors;
    EXPECT_TRUE(help.output.starts_with(std::string("Usage: ") + tool.name + " ")) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos)
        << tool.name << "'s help does not name --version";
  }
}

// --version is an answer only on its own: after other options it is an
// unknown option like any other, and the tool runs nothing.
TEST(ToolCommandLine, VersionAmongOtherOptionsIsWrongUsage) {
  const auto serve =
      RunProgram(TESSIVAR_SERVE_PROGRAM, {.arguments = {"--root", "/nonexistent", "--version"}});
  EXPECT_EQ(serve.exitCode, 2) << serve.output;
  EXPECT_NE(serve.errors.find("unknown option \"--version\""), std::string::npos) << serve.errors;
}

}  // namespace tessivar
