/*
 * Keeps process-wide state changed by one test from reaching the next. Both helpers take the old
 * value while they are constructed and put it back in their destructors, so a fatal assertion that
 * returns early from a test still restores it. Neither can be copied, since a copy would restore a
 * second time at a moment of its own.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/Environment.h"
#include "app/UserFolders.h"
#include "support/EnvironmentVariable.h"

namespace tessivar {

namespace apptest {

// Puts back the process-wide values that a test changes.
class SavedEnvironment {
 public:
  SavedEnvironment() = default;
  ~SavedEnvironment() {
    UseUserFolders(userFolders_);
    AppFolder = appFolder_;
    CacheFolder = cacheFolder_;
    ServerHost = serverHost_;
    ServerPort = serverPort_;
    DefaultDirectoryUrl = directoryUrl_;
    SpeedFactor = speedFactor_;
    UpdatePublicKey = updatePublicKey_;
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  // These initialisers read the globals during construction, so the object must exist before a
  // test assigns to them; one made later would save the changed values.
  UserFolders userFolders_ = CurrentUserFolders();
  std::string appFolder_ = AppFolder;
  std::string cacheFolder_ = CacheFolder;
  std::string serverHost_ = ServerHost;
  std::uint16_t serverPort_ = ServerPort;
  std::string directoryUrl_ = DefaultDirectoryUrl;
  float speedFactor_ = SpeedFactor;
  std::string updatePublicKey_ = UpdatePublicKey;
};

// Sets (or, with nullptr, unsets) an environment variable and restores it.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value)
      : name_(name), old_(testsupport::EnvironmentVariable(name)) {
    testsupport::SetEnvironmentVariable(
        name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  ~ScopedEnvironmentVariable() { testsupport::SetEnvironmentVariable(name_.c_str(), old_); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  // Empty when the variable was not set before; the destructor then unsets it again.
  std::optional<std::string> old_;
};

}  // namespace apptest

}  // namespace tessivar
