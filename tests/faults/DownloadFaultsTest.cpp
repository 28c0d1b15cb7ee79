#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "faults/PeakMemory.h"
#include "faults/WorkerRun.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace faulttest {
namespace {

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
  SetFault(GetParam().fault, run);
  const std::uint64_t peakBefore = PeakResidentBytes();

  run.RunDirectoryAndCatalogue();
  run.RunPreviewsAndPictures();

  run.ExpectEarlierRunInUse();
  run.ExpectNothingWrittenOutside();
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

}  // namespace tessivar
