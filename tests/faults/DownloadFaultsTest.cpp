#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/PeakMemory.h"
#include "faults/WorkerRun.h"
#include "sync/PackedFile.h"
#include "sync/RecordingWindow.h"

namespace faulttest {
namespace {

using synctest::LcltOf;
using synctest::WindowCall;

enum class ServerFault {
  Down,
  NotFound,
  ServerError,
  Stall,
  ShortBody,
  SlowBody,
  EndlessBody,
  DamagedPacked,
  HugeSizeField,
};

struct FaultCase {
  const char* name;
  ServerFault fault;
};

// A peak-memory rise that only a body or a size field taken at its word
// could cause; a fault check, not a measure of speed.
constexpr std::uint64_t kMemoryBound = std::uint64_t{256} << 20;

// `plain` packed, its size field saying 4 GiB - 1.
std::string HugeSizeField(const std::string& plain) {
  std::string packed = synctest::Packed(plain);
  packed.replace(0, 4, 4, '\xFF');
  return packed;
}

// Sets the fault on every path the workers fetch. The packed-file faults
// only exist for packed files: the images are then simply not found, so
// every download of the run fails either way.
void SetFault(ServerFault fault, WorkerRun& run) {
  if (fault == ServerFault::Down) {
    run.StopServer();
    return;
  }
  testsupport::ContentServer& server = *run.Server();
  for (const std::string& path : WorkerRun::FetchedPaths()) {
    const bool packed = WorkerRun::IsPacked(path);
    switch (fault) {
      case ServerFault::Down:
        break;
      case ServerFault::NotFound:
        server.FailWith(path, 404);
        break;
      case ServerFault::ServerError:
        server.FailWith(path, 500);
        break;
      case ServerFault::Stall:
        server.Stall(path);
        break;
      case ServerFault::ShortBody:
        server.CutShort(path);
        break;
      case ServerFault::SlowBody:
        // 5 bytes a second, far below the floor of 1 KiB a second.
        server.Trickle(path, 1, std::chrono::milliseconds(200));
        break;
      case ServerFault::EndlessBody:
        server.Endless(path);
        break;
      case ServerFault::DamagedPacked:
        if (packed)
          server.AddFile(path, synctest::DamagedPacked(run.NewContent(path)));
        else
          server.FailWith(path, 404);
        break;
      case ServerFault::HugeSizeField:
        if (packed)
          server.AddFile(path, HugeSizeField(run.NewContent(path)));
        else
          server.FailWith(path, 404);
        break;
    }
  }
}

class DownloadFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Every download of the run fails. The workers all end, the earlier run's
// files stay byte for byte and are what the window is shown, no failed
// download is taken for a picture, nothing is written outside the two
// folders, no file there outgrows the ceiling and memory stays bounded.
TEST_P(DownloadFaultTest, EveryWorkerEndsAndTheEarlierRunStaysInUse) {
  WorkerRun run;
  run.PlaceEarlierRun();
  const auto outsideBefore = run.Folders().Outside();
  SetFault(GetParam().fault, run);
  const std::uint64_t peakBefore = PeakResidentBytes();

  run.RunDirectoryAndCatalogue();
  run.RunPreviewsAndPictures();

  const auto& earlier = run.EarlierCopies();
  synctest::RecordingWindow& window = run.Window();
  EXPECT_EQ(window.CallsOf({"StartUpdate", "BuildBlockBar", "LoadBlockImage"}),
            run.BlockBarCalls(earlier.at(run.DirectoryFile()), earlier.at(run.ButtonImage())));
  EXPECT_EQ(window.CallsOf({"CatalogueArrived"}),
            (std::vector<WindowCall>{
                {"CatalogueArrived", 0, run.Catalogue(), true, earlier.at(run.Catalogue())}}));
  EXPECT_EQ(window.CallsOf({"SetPreviewImage"}), run.CachedPreviewCalls());
  EXPECT_EQ(
      window.CallsOf({"ClearPictures", "AddStripPicture", "ShowLoading", "ShowDownloadsFailed"}),
      run.CachedPictureCalls());

  for (const auto& [path, content] : earlier)
    EXPECT_TRUE(testsupport::ReadFileBytes(path) == content) << path << " has changed";
  EXPECT_EQ(LcltOf(run.Catalogue(), 2), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(run.UncachedPreview()));
  EXPECT_FALSE(std::filesystem::exists(run.UncachedPicture()));
  EXPECT_EQ(run.Folders().Outside(), outsideBefore);
  EXPECT_LE(run.Folders().LargestFile(), kTestCeiling);
  EXPECT_LT(PeakResidentBytes() - peakBefore, kMemoryBound);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFaultTest,
    ::testing::Values(FaultCase{"ServerDown", ServerFault::Down},
                      FaultCase{"NotFound", ServerFault::NotFound},
                      FaultCase{"ServerError", ServerFault::ServerError},
                      FaultCase{"Stall", ServerFault::Stall},
                      FaultCase{"ShortBody", ServerFault::ShortBody},
                      FaultCase{"SlowBody", ServerFault::SlowBody},
                      FaultCase{"EndlessBody", ServerFault::EndlessBody},
                      FaultCase{"DamagedPackedFile", ServerFault::DamagedPacked},
                      FaultCase{"SizeField4GiB", ServerFault::HugeSizeField}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace faulttest
