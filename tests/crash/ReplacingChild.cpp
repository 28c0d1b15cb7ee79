// The crash suite's child: replaces the directory file, a block catalogue and
// the settings file again and again through the program's own code, each
// between its versions A and B, until it is killed or its input ends.
//
// Usage: tessivar-crash-child FOLDER SERVER
// FOLDER holds the three files as version A; SERVER is the root URL (ending
// with "/") of a content server with the packed versions. The child writes
// "replacing" on its output once it has begun, and "replaced every file" once
// each file has been replaced, and changed, once.

#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <latch>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "crash/CrashVersions.h"
#include "platform/IniFile.h"
#include "platform/WholeFile.h"
#include "sync/GetBlocksThread.h"
#include "sync/GetDBThread.h"

using namespace tessivar;

namespace {

using crashtest::Version;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The workers' window. The child has no screen: each step only has to be taken.
class NoWindow : public MainWindowPort {
 public:
  void BuildBlockBar(const std::string&) override {}
  void LoadBlockImage(int, const std::string&) override {}
  void CatalogueArrived(int, const std::string&) override {}
  bool SetPreviewImage(int, int, const std::string&) override { return true; }
  Task CurrentSelection() override { return {}; }
  void ClearPictures() override {}
  void AddStripPicture(const std::string&, const std::string&, std::int32_t) override {}
  void ShowLoading() override {}
  void ShowDownloadsFailed() override {}
  void DirectoryFileFetched(DirectoryFileSource) override {}
};

// Round 0 puts B over the A the folder starts with; the rounds then alternate.
Version VersionOfRound(int round) {
  return round % 2 == 0 ? Version::B : Version::A;
}

// Starts a self-freeing worker with the finish hook handed to `launch` and
// waits until the worker is gone.
void RunWorker(const std::function<void(std::function<void()> onFinished)>& launch) {
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> gone = finished->get_future();
  launch([finished] { finished->set_value(); });
  gone.wait();
}

// Runs `replace` for round after round. After round 0 the file must differ
// from the copy it replaced: otherwise nothing is being replaced and the child
// gives up rather than let the test check files that never change.
void ReplaceForEver(const std::string& path, const std::function<void(Version)>& replace,
                    std::latch& replacedOnce) {
  const std::string before = platform::ReadWholeFile(path).contents;
  replace(VersionOfRound(0));
  if (platform::ReadWholeFile(path).contents == before) {
    std::cerr << "tessivar-crash-child: " << path << " was not replaced\n";
    std::_Exit(kFailed);
  }
  replacedOnce.count_down();
  for (int round = 1;; ++round) replace(VersionOfRound(round));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: tessivar-crash-child FOLDER SERVER\n";
    return kUsage;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const std::string server = argv[2];
  NoWindow window;
  std::latch replacedOnce(3);

  const std::string directoryFile = folder + crashtest::kDirectoryFile;
  std::thread([&] {
    ReplaceForEver(
        directoryFile,
        [&](Version version) {
          RunWorker([&](std::function<void()> onFinished) {
            GetBlocksThread::Launch(window, directoryFile,
                                    server + crashtest::PackedDirectoryPath(version), {}, {},
                                    std::move(onFinished));
          });
        },
        replacedOnce);
  }).detach();

  const std::string catalogueFile = folder + crashtest::kCatalogueFile;
  std::thread([&] {
    ReplaceForEver(
        catalogueFile,
        [&](Version version) {
          RunWorker([&](std::function<void()> onFinished) {
            GetDBThread::Launch(window, 0, server + crashtest::PackedCataloguePath(version),
                                catalogueFile, {}, std::move(onFinished));
          });
        },
        replacedOnce);
  }).detach();

  const std::string settingsFile = folder + crashtest::kSettingsFile;
  std::thread([&] {
    platform::IniFile settings(settingsFile);
    ReplaceForEver(
        settingsFile,
        [&](Version version) {
          for (const crashtest::Setting& setting : crashtest::SettingsOf(version))
            settings.WriteString(crashtest::kSettingsSection, setting.key, setting.value);
        },
        replacedOnce);
  }).detach();

  std::cout << "replacing" << std::endl;
  std::thread([&] {
    replacedOnce.wait();
    std::cout << "replaced every file" << std::endl;
  }).detach();
  // The end of the input (the test closed it, or the test itself is gone)
  // ends the child, so no child outlives its test.
  std::cin.ignore(std::numeric_limits<std::streamsize>::max());
  std::_Exit(kDone);
}
