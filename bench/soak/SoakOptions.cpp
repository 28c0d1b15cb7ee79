/*
 * Turns the soak run's command line into a SoakOptions, and holds the usage text. ReadOptions
 * passes names and values to a lambda that overwrites the defaults in place; the range and URL
 * checks run afterwards, on the finished result. When ReadOptions returns false, parsing ends
 * before those checks, so a missing --url does not throw then.
 */
#include "SoakOptions.h"

#include <limits>
#include <stdexcept>
#include <string_view>

#include "common/CommandLineOptions.h"

namespace tessivar {

void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-soak --url URL [--seconds N] [--sample-every N] [--seed N]\n"
         "\n"
         "Runs the program's window (offscreen unless QT_QPA_PLATFORM says otherwise) on\n"
         "the site whose directory file is at URL, in an application and a cache folder\n"
         "of its own, with the message server at a closed local port and no update key.\n"
         "Selects blocks, categories and thumbnails at random for N seconds (default\n"
         "180), prints resident memory and threads every N seconds (default 10) and a\n"
         "summary at the end.\n"
         "\n"
         "Exit status: 0 no leak seen, 1 failed or a leak seen, 2 wrong usage.\n";
}

std::optional<SoakOptions> ParseCommandLine(int argc, char** argv) {
  // One week, 604800 seconds: the limit handed to ParseWholeNumber for both durations.
  constexpr int kMostSeconds = 7 * 24 * 3600;
  SoakOptions options;
  const bool run =
      ReadOptions(argc, argv, {"--url", "--seconds", "--sample-every", "--seed"},
                  [&options](std::string_view name, std::string_view value) {
                    if (name == "--url") {
                      options.directoryUrl = std::string(value);
                    } else if (name == "--seconds") {
                      options.seconds = ParseWholeNumber(name, value, kMostSeconds);
                    } else if (name == "--sample-every") {
                      options.sampleEvery = ParseWholeNumber(name, value, kMostSeconds);
                    } else {
                      options.seed = static_cast<std::uint32_t>(
                          ParseWholeNumber(name, value, std::numeric_limits<int>::max()));
                      // The number alone cannot show this: --seed 0 leaves seed equal to its
                      // default.
                      options.seedGiven = true;
                    }
                  });
  if (!run) return std::nullopt;
  if (!options.directoryUrl.starts_with("http://"))
    throw std::invalid_argument("--url must be an http:// URL");
  if (options.seconds < 1) throw std::invalid_argument("--seconds must be 1 or more");
  if (options.sampleEvery < 1) throw std::invalid_argument("--sample-every must be 1 or more");
  return options;
}

}  // namespace tessivar
