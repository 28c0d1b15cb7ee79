#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "SitePath.h"

namespace tessivar {

// A program file the site offers for download. It is copied into the scratch
// folder and signed there, and that copy is what goes into the site, so the
// signature covers exactly the bytes served even if the original changes.
struct SignedProgram {
  std::filesystem::path copy;  // in the scratch folder
  SitePath path;               // its place in the site
  int version = 0;
  // Base64 of the signature of the statement for `copy` in its section, as
  // `version`.
  std::string sig;
};

struct SignedPrograms {
  std::optional<SignedProgram> updater;  // served as update/<updater name>
  std::optional<SignedProgram> app;      // served as app/<its own file name>
  std::string publicKey;                 // base64 of the key that signed them; empty when none
};

// Signs copies of the updater and application files the options name with the
// secret key they name; nothing to sign gives an empty answer. Throws
// PublishError for a missing file and std::runtime_error for a key file that
// cannot be read.
SignedPrograms SignPrograms(const PublishOptions& options, const std::filesystem::path& scratch);

}  // namespace tessivar
