/*
 * Turns byte counts into short text in binary units, and joins two of them into the cache line:
 * size, then limit.
 */
#include "ui/CacheSizeText.h"

#include <QCoreApplication>

#include <array>

namespace tessivar {

QString BinarySizeText(std::uint64_t bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  static constexpr std::array<const char*, 6> kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Rounded as shown, so 1023.96 KiB reads "1.0 MiB", never "1024.0 KiB".
  while (value >= 1023.95 && unit + 1 < kUnits.size()) {
    // 1,572,864 bytes come in as 1536.0 KiB; one pass makes that "1.5 MiB".
    value /= 1024;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString CacheSizeText(const std::optional<CacheSize>& size) {
  // No value differs from zero bytes, which shows as "0 B".
  if (!size) return QCoreApplication::translate("CacheSizeText", "缓存：正在统计");
  return QCoreApplication::translate("CacheSizeText", "缓存：%1 / %2")
      .arg(BinarySizeText(size->bytes), BinarySizeText(size->limit));
}

}  // namespace tessivar
