#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "support/TempFolder.h"

namespace tessivar {

namespace faulttest {

// The folders of one fault run: the application and cache folders the
// workers are given, side by side in a home folder, and the content server's
// folder beside the home folder. Everything else under the test's folder is
// watched, so a file a worker writes anywhere but the two folders shows.
class FaultFolders {
 public:
  FaultFolders() { MakeFolders(); }

  // Makes the two folders, again after a file system is mounted over them.
  void MakeFolders() const {
    std::filesystem::create_directories(App());
    std::filesystem::create_directories(Cache());
  }

  std::filesystem::path Root() const { return root_.Path(); }
  std::filesystem::path Home() const { return root_.Path() / "home"; }
  std::filesystem::path App() const { return Home() / "app"; }
  std::filesystem::path Cache() const { return Home() / "cache"; }
  std::filesystem::path Site() const { return root_.Path() / "site"; }

  std::string AppFile(const std::string& name) const { return (App() / name).string(); }
  std::string CacheFile(const std::string& name) const { return (Cache() / name).string(); }

  // Every entry under the test's folder outside the two folders and the
  // server's, with a file's bytes ("" for a folder), by its relative path.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> entries;
    auto walk = std::filesystem::recursive_directory_iterator(Root());
    for (auto entry = walk; entry != std::filesystem::recursive_directory_iterator(); ++entry) {
      const std::filesystem::path& path = entry->path();
      if (path == App() || path == Cache() || path == Site()) {
        entry.disable_recursion_pending();
        continue;
      }
      entries[path.lexically_relative(Root()).string()] =
          entry->is_regular_file() ? testsupport::ReadFileBytes(path) : "";
    }
    return entries;
  }

  // The size of the largest file in the two folders.
  std::uintmax_t LargestFile() const {
    std::uintmax_t largest = 0;
    for (const auto& folder : {App(), Cache()})
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
    return largest;
  }

 private:
  testsupport::TempFolder root_;
};

}  // namespace faulttest

}  // namespace tessivar
