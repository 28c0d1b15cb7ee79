// A process killed at a random moment while it replaces the directory file, a
// block catalogue and the settings file leaves each of them as its earlier or
// its new version, whole and readable: never a broken copy, never none.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "crash/CatalogueFiles.h"
#include "crash/CrashVersions.h"
#include "platform/IniFile.h"
#include "platform/WholeFile.h"
#include "support/ChildProcess.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/GetDBThread.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using crashtest::SoundCatalogueRows;
using crashtest::Version;
using crashtest::WriteCatalogue;
using namespace std::chrono_literals;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

constexpr int kRuns = 200;
// The kills fall anywhere from the child's start to several rounds of
// replacing each file: in a download, the unpacking, the flush, the rename or
// between rounds.
constexpr auto kLongestDelay = 100ms;
constexpr auto kBound = 30s;

// TESSIVAR_CRASH_SEED repeats the kill moments of an earlier run.
std::uint32_t ChosenSeed() {
  if (const char* given = std::getenv("TESSIVAR_CRASH_SEED"))
    return static_cast<std::uint32_t>(std::stoul(given));
  return std::random_device{}();
}

// The file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> FileBytes(const std::string& path) {
  platform::WholeFileRead read = platform::ReadWholeFile(path);
  if (read.outcome != platform::WholeFileRead::Outcome::Read) return std::nullopt;
  return std::move(read.contents);
}

// The version whose content was found; nothing for neither.
std::optional<Version> Which(const std::map<Version, std::string>& versions,
                             const std::optional<std::string>& found) {
  for (const auto& [version, content] : versions)
    if (found == content) return version;
  return std::nullopt;
}

// What one file was found as after the kill, for the totals.
struct Tally {
  int foundA = 0;
  int foundB = 0;
  int foundBetween = 0;  // the settings between A and B, some keys written
  int midReplacement = 0;

  void Count(std::optional<Version> found) {
    if (!found)
      ++foundBetween;
    else if (*found == Version::A)
      ++foundA;
    else
      ++foundB;
  }
};

std::ostream& operator<<(std::ostream& out, const Tally& tally) {
  out << tally.midReplacement << " kills mid-replacement; found A " << tally.foundA << ", B "
      << tally.foundB;
  if (tally.foundBetween > 0) out << ", between " << tally.foundBetween;
  return out;
}

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Version version : {Version::A, Version::B}) {
      const std::string letter(1, crashtest::Letter(version));
      directory[version] = crashtest::DirectoryText(version);
      server.AddFile(crashtest::PackedDirectoryPath(version), synctest::Packed(directory[version]));
      const std::string catalogue = references / (letter + ".db");
      WriteCatalogue(catalogue, version);
      server.AddFile(crashtest::PackedCataloguePath(version),
                     synctest::Packed(ReadFileBytes(catalogue)));
      const std::optional<std::string> rows = SoundCatalogueRows(catalogue);
      ASSERT_TRUE(rows.has_value());
      catalogueRows[version] = *rows;
    }
    RecordSettingsStates();
  }

  // Replays the child's key-by-key writes: A, then each key of B, then each
  // key of A again. Each write leaves a whole file, so these are every state
  // the settings file may be found in.
  void RecordSettingsStates() {
    const std::string path = references / crashtest::kSettingsFile;
    platform::IniFile settings(path);
    const auto write = [&](Version version, bool recordEachKey) {
      for (const crashtest::Setting& setting : crashtest::SettingsOf(version)) {
        settings.WriteString(crashtest::kSettingsSection, setting.key, setting.value);
        if (recordEachKey) settingsStates.emplace(ReadFileBytes(path), std::nullopt);
      }
      settingsStates[ReadFileBytes(path)] = version;
    };
    write(Version::A, false);
    settingsA = ReadFileBytes(path);
    write(Version::B, true);
    write(Version::A, true);
  }

  // The three files as version A, as the child expects to find them.
  void PutVersionA(const TempFolder& folder) const {
    WriteFileBytes(folder / crashtest::kDirectoryFile, directory.at(Version::A));
    fs::copy_file(references / "A.db", folder / crashtest::kCatalogueFile);
    WriteFileBytes(folder / crashtest::kSettingsFile, settingsA);
  }

  // Checks what the kill left and counts it.
  void CheckFiles(const TempFolder& folder) {
    const std::optional<std::string> directoryFile = FileBytes(folder / crashtest::kDirectoryFile);
    ASSERT_TRUE(directoryFile.has_value()) << "the directory file is missing";
    const std::optional<Version> directoryVersion = Which(directory, directoryFile);
    EXPECT_TRUE(directoryVersion.has_value()) << "the directory file is neither A nor B";
    directoryTally.Count(directoryVersion);

    const std::string catalogue = folder / crashtest::kCatalogueFile;
    ASSERT_TRUE(fs::is_regular_file(catalogue)) << "the catalogue is missing";
    const std::optional<std::string> rows = SoundCatalogueRows(catalogue);
    ASSERT_TRUE(rows.has_value()) << "the catalogue does not open as a sound database";
    const std::optional<Version> catalogueVersion = Which(catalogueRows, rows);
    EXPECT_TRUE(catalogueVersion.has_value()) << "the catalogue's rows are neither A's nor B's";
    catalogueTally.Count(catalogueVersion);

    const std::optional<std::string> settings = FileBytes(folder / crashtest::kSettingsFile);
    ASSERT_TRUE(settings.has_value()) << "the settings file is missing";
    const auto state = settingsStates.find(*settings);
    ASSERT_NE(state, settingsStates.end()) << "the settings file is none of its whole states";
    settingsTally.Count(state->second);
  }

  // A work file of the replacement that the kill cut short is still there: it
  // lives from the creation of the new copy until the rename that puts it in
  // place. What the program reads is only ever the file's own name.
  void CountMidReplacementKills(const TempFolder& folder) {
    const std::string directoryWork = std::string(crashtest::kDirectoryFile) + "~unpacked";
    const std::string catalogueWork = ReplaceFileExtension(crashtest::kCatalogueFile, ".td2");
    const std::string settingsWork = std::string(crashtest::kSettingsFile) + ".~";
    bool settingsCaught = false;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      if (name == directoryWork) ++directoryTally.midReplacement;
      if (name == catalogueWork) ++catalogueTally.midReplacement;
      settingsCaught |= name.starts_with(settingsWork);
    }
    if (settingsCaught) ++settingsTally.midReplacement;
  }

  TempFolder site;
  TempFolder references;
  testsupport::ContentServer server{site.Path()};
  std::map<Version, std::string> directory;
  std::map<Version, std::string> catalogueRows;
  std::string settingsA;
  std::map<std::string, std::optional<Version>> settingsStates;  // nullopt: between A and B
  Tally directoryTally;
  Tally catalogueTally;
  Tally settingsTally;
};

TEST_F(CrashSafetyTest, AKillAtAnyMomentLeavesTheEarlierOrTheNewVersionOfEachFile) {
  const std::uint32_t seed = ChosenSeed();
  std::cout << "kill moments from seed " << seed << " (TESSIVAR_CRASH_SEED)" << std::endl;
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delayMicroseconds(0, kLongestDelay / 1us);

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
    TempFolder folder;
    PutVersionA(folder);
    testsupport::ChildProcess child(TESSIVAR_CRASH_CHILD,
                                    {.arguments = {folder.Path().string(), server.Url("/")}});
    ASSERT_EQ(child.ReadLine(kBound), "replacing") << child.Errors();
    // The first child shows that the files do get replaced, so that the kills
    // are not checking files that never change.
    if (run == 0) {
      ASSERT_EQ(child.ReadLine(kBound), "replaced every file") << child.Errors();
    }
    // The delay is the point of the test: it picks the moment of the kill.
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ASSERT_FALSE(child.Wait(0ms).has_value()) << "the child ended by itself: " << child.Errors();
    child.Signal(SIGKILL);
    ASSERT_TRUE(child.Wait(kBound).has_value());

    CheckFiles(folder);
    CountMidReplacementKills(folder);
    if (HasFailure()) return;  // one broken run says enough
  }

  std::cout << kRuns << " kills\n"
            << "directory file: " << directoryTally << "\n"
            << "catalogue: " << catalogueTally << "\n"
            << "settings file: " << settingsTally << std::endl;
}

}  // namespace

}  // namespace tessivar
