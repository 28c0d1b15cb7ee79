#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "sync/CacheSizeReport.h"

namespace tessivar {

// A size in the largest binary unit it reaches, one decimal: "512 B",
// "1.5 KiB", "1.2 GiB".
QString BinarySizeText(std::uint64_t bytes);

// The About box's line on the cache folder: "缓存：1.2 GiB / 2.0 GiB", or that
// it is still being measured when the trim has not finished a pass yet.
QString CacheSizeText(const std::optional<CacheSize>& size);

}  // namespace tessivar
