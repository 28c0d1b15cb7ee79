/*
 * Runs the tessivar-pack program on files in a temporary folder. One test packs a text and unpacks
 * it again to compare the bytes; the other goes through a table of bad calls and checks exit code
 * and message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace tessivar {

using testsupport::ReadFileBytes;
using testsupport::RunProgram;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

testsupport::ChildProcess::Ended Pack(const std::vector<std::string>& arguments) {
  return RunProgram(TESSIVAR_PACK_PROGRAM, {.arguments = arguments});
}

}  // namespace

TEST(PackTool, PacksAndUnpacksAFileBackToItsBytes) {
  TempFolder folder;
  // CRLF and non-ASCII text would show a conversion on the way. The 2000 similar lines give
  // packing enough repetition to make the file smaller.
  std::string plain = "[BLOCK]\r\nnum=1\r\n";
  for (int i = 0; i < 2000; ++i) plain += "text" + std::to_string(i) + "=风景\r\n";
  WriteFileBytes(folder / "ddf.ini", plain);

  const auto packed = Pack({"pack", folder / "ddf.ini", folder / "ddf.txt"});
  // Fatal on failure, since the unpacking below needs the packed file.
  ASSERT_EQ(packed.exitCode, 0) << packed.errors;
  EXPECT_LT(ReadFileBytes(folder / "ddf.txt").size(), plain.size());
  const auto unpacked = Pack({"unpack", folder / "ddf.txt", folder / "df.rar"});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.errors;
  EXPECT_EQ(ReadFileBytes(folder / "df.rar"), plain);
}

TEST(PackTool, BadInputFailsWithAMessageAndWrongUsageWithTheUsage) {
  TempFolder folder;
  // Eight bytes that do not unpack but can be packed, so the pack case with no-such-folder fails
  // because of its output path.
  WriteFileBytes(folder / "short.txt", "12345678");
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"unpack", folder / "short.txt", folder / "out"}, 1, "cannot unpack"},
      {{"unpack", folder / "missing.txt", folder / "out"}, 1, "cannot unpack"},
      {{"pack", folder / "missing.txt", folder / "out"}, 1, "cannot pack"},
      {{"pack", folder / "short.txt", folder / "no-such-folder/out"}, 1, "cannot pack"},
      {{"squeeze", folder / "short.txt", folder / "out"}, 2, "unknown command"},
      {{"pack", folder / "short.txt"}, 2, "Usage:"},
      {{}, 2, "Usage:"},
  };
  for (const auto& c : cases) {
    const auto run = Pack(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
  }
  // Help asked for lands in the output stream, unlike the usage shown for wrong calls.
  const auto help = Pack({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("Usage:"), std::string::npos);
}

}  // namespace tessivar
