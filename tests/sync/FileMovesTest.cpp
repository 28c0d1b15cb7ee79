#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempFolder.h"
#include "sync/FileMoves.h"

namespace {

namespace fs = std::filesystem;

TEST(DeleteUntilGone, RemovesTheNameOrGivesUpOnAFolder) {
  TempFolder folder;
  EXPECT_TRUE(DeleteUntilGone(folder / "never-there"));

  WriteTextFile(folder / "file", "content");
  EXPECT_TRUE(DeleteUntilGone(folder / "file"));
  EXPECT_FALSE(fs::exists(folder / "file"));

  // A folder cannot be deleted as a file: the loop must end, and say so.
  fs::create_directory(folder / "busy");
  WriteTextFile(folder / "busy/inside", "content");
  EXPECT_FALSE(DeleteUntilGone(folder / "busy"));
  EXPECT_TRUE(fs::exists(folder / "busy/inside"));
}

TEST(RenameUntilMoved, ReplacesAnExistingNameAndFailsWithoutSource) {
  TempFolder folder;
  WriteTextFile(folder / "new~", "new content");
  WriteTextFile(folder / "target", "old content");
  EXPECT_TRUE(RenameUntilMoved(folder / "new~", folder / "target"));
  EXPECT_FALSE(fs::exists(folder / "new~"));
  EXPECT_EQ(ReadTextFile(folder / "target"), "new content");

  EXPECT_FALSE(RenameUntilMoved(folder / "new~", folder / "target"));
  EXPECT_EQ(ReadTextFile(folder / "target"), "new content");

  // A target that is a folder can never take the file: bounded, and the file stays.
  WriteTextFile(folder / "stuck~", "content");
  fs::create_directory(folder / "dir");
  WriteTextFile(folder / "dir/inside", "content");
  EXPECT_FALSE(RenameUntilMoved(folder / "stuck~", folder / "dir"));
  EXPECT_EQ(ReadTextFile(folder / "stuck~"), "content");
}

TEST(ReplaceAtomically, SwapsInTheNewFileWhileReadersKeepTheOld) {
  TempFolder folder;
  WriteTextFile(folder / "catalogue", "old catalogue");
  std::ifstream reader(folder / "catalogue", std::ios::binary);
  WriteTextFile(folder / "catalogue.td2", "new catalogue");

  EXPECT_TRUE(ReplaceAtomically(folder / "catalogue.td2", folder / "catalogue"));
  EXPECT_EQ(ReadTextFile(folder / "catalogue"), "new catalogue");
  EXPECT_FALSE(fs::exists(folder / "catalogue.td2"));
  std::string seenByReader;
  std::getline(reader, seenByReader);
  EXPECT_EQ(seenByReader, "old catalogue");

  EXPECT_FALSE(ReplaceAtomically(folder / "catalogue.td2", folder / "catalogue"));
  EXPECT_EQ(ReadTextFile(folder / "catalogue"), "new catalogue");
}

}  // namespace
