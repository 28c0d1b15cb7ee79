#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// One block of the bar: the geometry of its preview grid, its kind and its
// catalogue, taken from its section of the directory file. Kept for the
// block's button for as long as the bar lives.
struct _tagBlockData {
  std::int32_t cellWidth = 100;
  std::int32_t cellHeight = 120;
  std::int32_t margin = 30;
  std::int32_t spacing = 20;
  std::int32_t bitmapSize = 100;
  std::int32_t kind = 0;  // 0 picture block, 1 movie block
  std::int32_t index = 0;
  std::string dbFile;  // catalogue file name in the application folder
  bool ready = false;  // the catalogue file is in place
};

}  // namespace tessivar
