#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Environment.h"

namespace apptest {

// A fresh folder under the system temp folder, removed with its contents.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessivar-app-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);  // best effort: a leftover is harmless
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Ends with "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Puts back the process-wide values that a test changes.
class SavedEnvironment {
 public:
  SavedEnvironment() = default;
  ~SavedEnvironment() {
    AppFolder = appFolder_;
    CacheFolder = cacheFolder_;
    ServerHost = serverHost_;
    ServerPort = serverPort_;
    DefaultDirectoryUrl = directoryUrl_;
    SpeedFactor = speedFactor_;
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::string appFolder_ = AppFolder;
  std::string cacheFolder_ = CacheFolder;
  std::string serverHost_ = ServerHost;
  std::uint16_t serverPort_ = ServerPort;
  std::string directoryUrl_ = DefaultDirectoryUrl;
  float speedFactor_ = SpeedFactor;
};

// Sets (or, with nullptr, unsets) an environment variable and restores it.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnvironmentVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  void Set(const char* value) {
    if (value != nullptr)
      setenv(name_.c_str(), value, 1);
    else
      unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace apptest
