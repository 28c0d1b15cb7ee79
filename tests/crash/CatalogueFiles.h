#pragma once

#include <optional>
#include <string>

#include "crash/CrashVersions.h"

namespace tessivar {

// Catalogue files as the crash suites write and check them.
namespace crashtest {

// A catalogue of the version with the picture table the program reads,
// written in one statement. Its random text packs about as poorly as real
// addresses, so unpacking it takes a while.
void WriteCatalogue(const std::string& path, Version version);

// Every row of the picture table in ID order, as one text; nothing unless the
// file opens as a database that passes SQLite's integrity check.
std::optional<std::string> SoundCatalogueRows(const std::string& path);

}  // namespace crashtest

}  // namespace tessivar
