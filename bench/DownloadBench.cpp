// The download step against the curl command-line tool: the same files from
// the same loopback server, one after another, each written to a file.
//
//   DownloadBench [files] [kibibytes] [rounds]     (defaults: 200 200 5)
//
// Prints the median time of each side and the ratio (download step / curl),
// and the figure "200 downloads" for bench/run.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "FigureReport.h"
#include "support/ContentServer.h"
#include "support/TempFolder.h"
#include "sync/HttpClient.h"

// Times two ways of fetching one list of URLs, round by round, and reports the ratio of their
// medians. main fills the server with pseudo-random bodies and writes curl's config once, before
// any timing starts. Each round then runs RunDownloadStep and RunCurl in turn, writing into
// separate subfolders under the same numbered names, so later rounds reuse the same output paths.
// Either side failing ends the run with status 1 before any figure is reported.
extern char** environ;

using namespace tessivar;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. An even count yields the
// upper middle value: four samples give index 2, the third smallest. The list must not be empty,
// which main ensures by refusing a round count below 1.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every URL in one curl process, each to its own file, as the download step does.
fs::path WriteCurlConfig(const fs::path& folder, const std::vector<std::string>& urls) {
  fs::path config = folder / "curl.config";
  std::ofstream out(config);
  // With "fail", an HTTP error status makes curl exit nonzero instead of saving the error page as
  // a file; "noproxy" keeps proxy settings in the environment from rerouting the loopback
  // transfers.
  out << "silent\nfail\nnoproxy = \"*\"\n";
  for (std::size_t i = 0; i < urls.size(); ++i)
    out << "url = \"" << urls[i] << "\"\noutput = \""
        << (folder / "curl" / std::to_string(i)).string() << "\"\n";
  return config;
}

bool RunCurl(const fs::path& config) {
  const std::string configPath = config.string();
  char program[] = "curl";
  char option[] = "--config";
  // The argument array wants mutable, null-terminated strings, hence the copy and the terminator
  // pushed after it.
  std::vector<char> path(configPath.begin(), configPath.end());
  path.push_back('\0');
  char* argv[] = {program, option, path.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "curl", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  // A curl killed by a signal has no exit status, so it counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunDownloadStep(const fs::path& folder, const std::vector<std::string>& urls) {
  // One client serves the whole list, and its construction falls inside the timed span, as curl's
  // process start does.
  HttpClient http;
  for (std::size_t i = 0; i < urls.size(); ++i)
    if (!http.Download(urls[i], (folder / "client" / std::to_string(i)).string())) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) try {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200;
  const int kibibytes = argc > 2 ? std::atoi(argv[2]) : 200;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  // atoi turns text that is not a number into 0, so such arguments end here as well.
  if (files <= 0 || kibibytes <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: DownloadBench [files] [kibibytes] [rounds]\n");
    return 2;
  }

  testsupport::TempFolder folder;
  fs::create_directories(folder.Path() / "client");
  fs::create_directories(folder.Path() / "curl");
  testsupport::ContentServer server(folder.Path() / "site");
  // The fixed seed gives every run with the same arguments the same bodies.
  std::mt19937 random(1);
  std::vector<std::string> urls;
  for (int i = 0; i < files; ++i) {
    // Widening before the multiplication keeps a large size from overflowing int; 200 KiB gives
    // 204800 bytes.
    std::string body(static_cast<std::size_t>(kibibytes) * 1024, '\0');
    for (char& byte : body) byte = static_cast<char>(random() & 0xff);
    const std::string name = "pictures/" + std::to_string(i) + ".jpg";
    server.AddFile(name, body);
    urls.push_back(server.Url(name));
  }
  const fs::path config = WriteCurlConfig(folder.Path(), urls);

  std::vector<double> client;
  std::vector<double> curl;
  // The first round of each warms the page cache and is not counted.
  for (int round = 0; round <= rounds; ++round) {
    auto start = Clock::now();
    if (!RunDownloadStep(folder.Path(), urls)) {
      std::fprintf(stderr, "a download failed\n");
      return 1;
    }
    const double clientSeconds = Seconds(Clock::now() - start);
    start = Clock::now();
    if (!RunCurl(config)) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    const double curlSeconds = Seconds(Clock::now() - start);
    // With 5 rounds the loop runs six times and keeps five samples a side.
    if (round == 0) continue;
    client.push_back(clientSeconds);
    curl.push_back(curlSeconds);
  }

  const double clientMedian = Median(client);
  const double curlMedian = Median(curl);
  std::printf("%d files of %d KiB, median of %d rounds\n", files, kibibytes, rounds);
  std::printf("download step: %.3f s\ncurl:          %.3f s\nratio:         %.2f\n", clientMedian,
              curlMedian, clientMedian / curlMedian);
  bench::ReportFigure({.name = std::to_string(files) + " downloads",
                       .value = clientMedian,
                       .unit = "s",
                       .anchor = curlMedian,
                       .goal = "ratio<=1.2"});
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
