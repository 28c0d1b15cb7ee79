#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessivar {

// One row of a block's catalogue. Texts are UTF-8; SQLite keeps them as
// Unicode. An empty `durl` or `urlt` is stored as NULL; T3 and LCLT are
// always NULL (no third level, nothing cached yet).
struct CatalogueRow {
  int32_t id = 0;
  std::string t1;
  std::string t2;
  std::string durl;
  std::string urlt;
  std::string kt;
};

// Writes a new catalogue file (an existing one is replaced) with the one
// table the program reads and these rows. Throws PublishError on failure.
void WriteCatalogue(const std::filesystem::path& file, const std::vector<CatalogueRow>& rows);

}  // namespace tessivar
