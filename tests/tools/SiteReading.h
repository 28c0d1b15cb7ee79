#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// Reads a published site the way the program does: packed files through
// UnpackFile, catalogues through TSDatabase/TSRecordset and the program's own
// statements. Texts come back in UTF-8; the suite runs with GBK as the
// program's code page, as a client of a GBK site does.

// The plain file of the packed file `packed`, written to `plain`. Fails the
// test when it does not unpack.
void UnpackInto(const std::filesystem::path& packed, const std::filesystem::path& plain);

struct GridCell {
  int32_t id = 0;
  std::string t2;
  std::string durl;
};

struct PictureEntry {
  int32_t id = 0;
  std::string urlt;
  std::string kt;
};

// The preview grid's cells, in the grid's order.
std::vector<GridCell> ReadGridCells(const std::filesystem::path& catalogue);

// The pictures the scheduler finds uncached for block `t1`, category `t2`.
std::vector<PictureEntry> ReadUncachedPictures(const std::filesystem::path& catalogue,
                                               std::string_view t1, std::string_view t2);

// Every ID of the catalogue's table.
std::vector<int32_t> ReadAllIds(const std::filesystem::path& catalogue);

// `narrow`, a text in the program's code page, in UTF-8.
std::string Utf8(std::string_view narrow);

// `text` with every byte but the unreserved characters percent-encoded.
std::string PercentEncoded(std::string_view text);

}  // namespace tessivar
