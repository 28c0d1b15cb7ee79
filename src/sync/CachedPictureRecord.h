#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// Records in the catalogue at `catalogPath` that the picture of row `id` of
// `table` is cached at `cachedFile` (its LCLT). Every picture fetcher goes
// through one connection shared for the rest of the process, reopened only
// when a job names another catalogue; it runs under the catalogue lock. A
// catalogue that cannot be opened or updated leaves the row as it was.
void RecordCachedPicture(const std::string& catalogPath, const std::string& table,
                         const std::string& cachedFile, std::int32_t id);

}  // namespace tessivar
