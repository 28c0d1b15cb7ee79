#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/DirectoryFile.h"

namespace tessivar {

struct PublishOptions {
  std::filesystem::path source;
  std::filesystem::path out;
  std::string baseUrl;  // always ends with "/"
  std::string codePage = "CP936";
  std::optional<std::filesystem::path> firstPicture;
  std::string firstText;
  std::vector<std::string> statusTexts;
  std::string ddfUrl;  // empty: the site's own directory file
  BlockBarLayout bar;  // num is not an option: it counts the blocks
  int cellPictureSize = BlockSection{}.size;
  // Program files offered for download, each with the version it announces,
  // signed by the secret update key.
  std::filesystem::path secretKey;  // empty: none given
  std::optional<std::filesystem::path> updater;
  std::optional<int> updaterVersion;
  std::optional<std::string> updaterName;  // a plain file name; see UpdaterName()
  std::optional<std::filesystem::path> appFile;
  std::optional<int> appVersion;

  // The file name the program installs the updater under.
  std::string UpdaterName() const { return updaterName.value_or("update.exe"); }
};

void PrintUsage(std::ostream& out);

// The options of the command line; nothing when it asks for --help. Throws
// UsageError for a command line that cannot be run.
std::optional<PublishOptions> ParseCommandLine(int argc, char** argv);

}  // namespace tessivar
