// tessivar-soak: the program's window, started the way the program starts it,
// browsing a served site for a fixed time under a steady stream of
// selections, with its resident memory and threads sampled as it goes.
//
// Leaves through _Exit, without the program's shutdown. The application, the
// dispatcher and the window are never destroyed: the window would stop its
// workers and wait for them, and a worker waiting for a synchronised step
// needs the rest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "LoopWatchdog.h"
#include "SelectionDriver.h"
#include "SoakOptions.h"
#include "SoakRecord.h"
#include "app/Environment.h"
#include "common/ToolMain.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/RealWorkers.h"
#include "ui/UnitMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;

constexpr auto kPace = std::chrono::milliseconds(200);

// A local UDP port nothing listens on: bound for a moment to learn a free
// one, then closed. The message client's datagrams go nowhere.
int ClosedUdpPort() {
  const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket < 0) throw std::runtime_error("cannot open a UDP socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(socket);
  if (!bound) throw std::runtime_error("cannot find a free UDP port");
  return ntohs(address.sin_port);
}

// The deployment settings of a run that reaches no server but the site's.
void PointAwayFromServers() {
  const std::string server = "127.0.0.1:" + std::to_string(ClosedUdpPort());
  testsupport::SetEnvironmentVariable("TESSIVAR_MESSAGE_SERVER", server);
  testsupport::SetEnvironmentVariable("TESSIVAR_UPDATE_PUBLIC_KEY", std::nullopt);
}

void PrintSummary(const SoakRecord& record, const SelectionDriver& driver,
                  const LoopWatchdog& watchdog) {
  const auto line = [](const char* when, const ProcessSample& sample) {
    std::printf("  %-22s %6.1f s %9.1f MiB %5d threads (%d pooled)\n", when, sample.seconds,
                static_cast<double>(sample.rssKib) / 1024.0, sample.threads, sample.pooled);
  };
  std::printf("summary\n");
  line("start", record.First());
  if (const std::optional<ProcessSample> minute = record.AfterFirstMinute())
    line("after the first minute", *minute);
  line("end", record.Last());
  record.PrintCosts(stdout);
  std::printf("  waits that ran out: %d blocks not opened, %d categories without pictures\n",
              driver.BlocksNotOpened(), driver.CategoriesWithoutPictures());
  const Stretch busiest = watchdog.Busiest();
  std::printf("  longest event-loop hold: %.1f ms on the clock\n", watchdog.LongestWall().count());
  std::printf(
      "  busiest event-loop hold: %.1f ms of processor time (%.1f ms on the clock), "
      "ended %.1f s into the run\n",
      busiest.cpu.count(), busiest.wall.count(), watchdog.BusiestEnded().count());
  std::printf("  holds over one frame of processor time: %d\n", watchdog.HoldsOverAFrame());
}

// The exit status of the run: 1 when it shows a leak.
int Verdict(const SoakRecord& record) {
  const std::optional<ProcessSample> minute = record.AfterFirstMinute();
  if (!minute || minute->seconds == record.Last().seconds) {
    std::printf("verdict: too short to judge (no sample after the first minute)\n");
    return kExitOk;
  }
  if (const std::optional<std::string> leak = LeakSeen(*minute, record.Last())) {
    std::printf("verdict: LEAK: %s\n", leak->c_str());
    return kExitFailed;
  }
  std::printf("verdict: flat after the first minute\n");
  return kExitOk;
}

int Soak(const SoakOptions& options, int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Within what --seed takes, so a run can be repeated with the seed it printed.
  const std::uint32_t seed =
      options.seedGiven ? options.seed : std::random_device()() & 0x7FFFFFFFu;
  std::printf("soak: %d s on %s, seed %u\n", options.seconds, options.directoryUrl.c_str(), seed);

  const testsupport::TempFolder work;
  fs::create_directory(work.Path() / "app");
  fs::create_directory(work.Path() / "cache");
  // The environment keeps a cache folder that exists; the application folder
  // it always takes from the executable, so that one is set afterwards.
  CacheFolder = work.Slashed() + "cache/";
  PointAwayFromServers();

  new QApplication(argc, argv);
  InitEnvironment();
  AppFolder = work.Slashed() + "app/";
  QApplication::setApplicationName(QStringLiteral("Tessivar"));
  new QtMainThreadDispatcher;
  testsupport::WriteFileBytes(
      AppFolder + "korrin.xn",
      "[DDF]\nurl=" + options.directoryUrl + "\n[WIN]\nwidth=1188\nheight=658\nstate=0\n");

  FormMain = new TFormMain;
  TFormMain& window = *FormMain;
  ConnectRealWorkers(window, AppFolder + "tessivar");

  SoakRecord record;
  LoopWatchdog watchdog;
  SelectionDriver driver(
      window, watchdog, seed, kPace,
      [&record](SelectionKind kind, SelectionCost cost) { record.AddCost(kind, cost); });
  QElapsedTimer clock;
  const auto sample = [&] {
    record.AddSample(TakeSample(static_cast<double>(clock.elapsed()) / 1000.0, record.Selections()),
                     stdout);
  };

  window.show();
  clock.start();
  SoakRecord::PrintSampleHeading(stdout);
  sample();
  driver.Start();
  QTimer sampling;
  QObject::connect(&sampling, &QTimer::timeout, sample);
  sampling.start(std::chrono::seconds(options.sampleEvery));
  // The leak check's reference, taken on time whatever the sampling pace.
  if (options.seconds > kFirstMinute.count())
    QTimer::singleShot(kFirstMinute, Qt::PreciseTimer, sample);
  QTimer::singleShot(std::chrono::seconds(options.seconds), Qt::PreciseTimer, [&] {
    driver.Stop();
    sampling.stop();
    sample();
    QApplication::exit(0);
  });
  QApplication::exec();

  PrintSummary(record, driver, watchdog);
  return Verdict(record);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<SoakOptions> options;
  try {
    options = ParseCommandLine(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "tessivar-soak: %s\n\n", error.what());
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (!options) {
    PrintUsage(std::cout);
    return kExitOk;
  }
  int status = kExitFailed;
  try {
    status = Soak(*options, argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessivar-soak: %s\n", error.what());
  }
  std::fflush(nullptr);
  std::_Exit(status);
}
