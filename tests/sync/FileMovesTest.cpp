#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"
#include "sync/FileMoves.h"

namespace tessivar {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

TEST(DeleteUntilGone, RemovesTheNameOrGivesUpOnAFolder) {
  TempFolder folder;
  // A name that does not exist counts as gone: the result says whether the name is free, not
  // whether something was deleted.
  EXPECT_TRUE(DeleteUntilGone(folder / "never-there"));

  WriteFileBytes(folder / "file", "content");
  EXPECT_TRUE(DeleteUntilGone(folder / "file"));
  EXPECT_FALSE(fs::exists(folder / "file"));

  // A folder cannot be deleted as a file: the loop must end, and say so.
  fs::create_directory(folder / "busy");
  // The file inside keeps the folder from being empty, because std::filesystem::remove would
  // delete an empty one.
  WriteFileBytes(folder / "busy/inside", "content");
  EXPECT_FALSE(DeleteUntilGone(folder / "busy"));
  EXPECT_TRUE(fs::exists(folder / "busy/inside"));
}

TEST(RenameUntilMoved, ReplacesAnExistingNameAndFailsWithoutSource) {
  TempFolder folder;
  WriteFileBytes(folder / "new~", "new content");
  WriteFileBytes(folder / "target", "old content");
  EXPECT_TRUE(RenameUntilMoved(folder / "new~", folder / "target"));
  EXPECT_FALSE(fs::exists(folder / "new~"));
  EXPECT_EQ(ReadFileBytes(folder / "target"), "new content");

  // The first move used up the source, so the same call must now fail, and without clearing the
  // target first.
  EXPECT_FALSE(RenameUntilMoved(folder / "new~", folder / "target"));
  EXPECT_EQ(ReadFileBytes(folder / "target"), "new content");

  // A target that is a folder can never take the file: bounded, and the file stays.
  WriteFileBytes(folder / "stuck~", "content");
  fs::create_directory(folder / "dir");
  WriteFileBytes(folder / "dir/inside", "content");
  EXPECT_FALSE(RenameUntilMoved(folder / "stuck~", folder / "dir"));
  EXPECT_EQ(ReadFileBytes(folder / "stuck~"), "content");
}

// Flushed or not, the swap is one rename: a reader holding the old file keeps
// it, and a missing temporary leaves the destination as it was.
TEST(ReplaceAtomically, SwapsInTheNewFileWhileReadersKeepTheOld) {
  for (const Durability durability : {Durability::Flushed, Durability::Refetchable}) {
    SCOPED_TRACE(static_cast<int>(durability));
    TempFolder folder;
    WriteFileBytes(folder / "catalogue", "old catalogue");
    std::ifstream reader(folder / "catalogue", std::ios::binary);
    WriteFileBytes(folder / "catalogue.td2", "new catalogue");

    EXPECT_TRUE(ReplaceAtomically(folder / "catalogue.td2", folder / "catalogue", durability));
    EXPECT_EQ(ReadFileBytes(folder / "catalogue"), "new catalogue");
    EXPECT_FALSE(fs::exists(folder / "catalogue.td2"));
    std::string seenByReader;
    std::getline(reader, seenByReader);
    EXPECT_EQ(seenByReader, "old catalogue");

    EXPECT_FALSE(ReplaceAtomically(folder / "catalogue.td2", folder / "catalogue", durability));
    EXPECT_EQ(ReadFileBytes(folder / "catalogue"), "new catalogue");
  }
}

}  // namespace

}  // namespace tessivar
