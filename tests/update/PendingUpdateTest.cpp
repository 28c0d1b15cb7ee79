/*
 * Checks when FindPendingUpdate hands over a downloaded program and its updater. The fixture
 * points the global AppFolder at a temporary folder, Install() places a signed pair with its
 * recorded signatures there, and Find() asks with the test key. The tests then vary the file
 * name's spelling, spoil one part, or sign for the wrong thing, and expect no result unless
 * everything fits.
 */
#include "update/PendingUpdate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"
#include "update/UpdateTestSupport.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using updatetest::TestKey;

class PendingUpdateTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so savedEnvironment exists before AppFolder changes.
  PendingUpdateTest() { AppFolder = folder.Slashed(); }

  void Install(const std::string& newProgramName = "korrin.new") const {
    updatetest::PlacePendingUpdate(folder.Path(), "updater", "new program", newProgramName);
  }
  std::optional<PendingUpdate> Find() const {
    return FindPendingUpdate(TestKey().PublicKeyBase64());
  }

  const apptest::SavedEnvironment savedEnvironment;
  TempFolder folder;
};

TEST_F(PendingUpdateTest, SignedFilesInEitherSpellingAreHandedOver) {
  for (const char* name : {"korrin.new", "Korrin.new"}) {
    SCOPED_TRACE(name);
    // Without this the second pass would find both spellings in the folder; on the first pass
    // there is nothing to remove, which is no error.
    fs::remove(folder / "korrin.new");
    Install(name);
    const std::optional<PendingUpdate> update = Find();
    ASSERT_TRUE(update);
    EXPECT_EQ(update->updater, folder / "update.exe");
    EXPECT_EQ(update->newProgram, folder / name);
  }
}

TEST_F(PendingUpdateTest, MissingChangedOrUnsignedFilesAreNeverRun) {
  struct Case {
    const char* name;
    void (*spoil)(const TempFolder&);
  };
  const Case cases[] = {
      {"no new program", [](const TempFolder& f) { fs::remove(f / "korrin.new"); }},
      {"no updater", [](const TempFolder& f) { fs::remove(f / "update.exe"); }},
      {"a changed new program",
       [](const TempFolder& f) { WriteFileBytes(f / "korrin.new", "planted program"); }},
      {"a changed updater",
       [](const TempFolder& f) { WriteFileBytes(f / "update.exe", "planted updater"); }},
      {"no recorded signatures", [](const TempFolder& f) { fs::remove(f / "korrin.xn"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Placing the whole set again undoes the previous case's damage, so a refusal has one cause.
    Install();
    c.spoil(folder);
    EXPECT_FALSE(Find());
  }
  // The set is complete again, so the empty key alone explains the refusal.
  Install();
  EXPECT_FALSE(FindPendingUpdate(""));
}

// The hand-over checks again what the update thread checked: each file's
// signature for its own section and the version recorded beside it.
TEST_F(PendingUpdateTest, OnlyFilesSignedForTheirSectionAndRecordedVersionAreHandedOver) {
  for (const updatetest::SignatureCase& c : updatetest::kSignatureCases) {
    SCOPED_TRACE(c.name);
    updatetest::PlacePendingUpdate(folder.Path(), "updater", "new program", "korrin.new", c.kind);
    EXPECT_EQ(Find().has_value(), c.kind == updatetest::SignatureKind::Good);
  }
  // A signature recorded without its version, as recorded before versions were.
  Install();
  // The signature itself stays in the settings; just the version beside it is blanked.
  platform::IniFile settings(folder / "korrin.xn");
  settings.WriteString("app", "sigver", "");
  EXPECT_FALSE(Find());
}

}  // namespace

}  // namespace tessivar
