#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace tessivar {

// What one soak run is told on its command line.
struct SoakOptions {
  std::string directoryUrl;  // the site's directory file
  int seconds = 180;         // how long the selections go on
  int sampleEvery = 10;      // seconds between two printed samples
  std::uint32_t seed = 0;    // of the selections; chosen from the clock when not given
  bool seedGiven = false;
};

void PrintUsage(std::ostream& out);

// The options, or nothing for --help; throws std::invalid_argument for a
// command line that cannot be run.
std::optional<SoakOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
