#pragma once

#include <cstdint>

namespace tessivar {

// A catalogue comes from the server as it stands, so everything about it that
// costs disk, memory or time is bounded. Real catalogues are a few MiB and a
// few ten thousand rows: the bounds sit far above them.

// The largest catalogue taken, packed as downloaded and unpacked.
inline constexpr std::uint64_t kMaxCatalogueBytes = std::uint64_t{64} << 20;

// How far a connection lets a catalogue file grow. Recording where each picture
// is cached adds a path to its row, so a catalogue may outgrow its download;
// twice the download bound leaves room for a path in every row and still stops
// a write that would fill the disk.
inline constexpr std::uint64_t kMaxCatalogueFileBytes = 2 * kMaxCatalogueBytes;

// The most rows one statement yields; the rest are never read.
inline constexpr std::int32_t kMaxQueryRows = 1'000'000;

// The longest text or blob a catalogue connection makes or reads. Catalogue
// values are captions, URLs and paths; the bound keeps an expression in the
// catalogue's schema (an index or a column default) from asking for a huge
// value on every write.
inline constexpr int kMaxCatalogueValueBytes = 1 << 20;

}  // namespace tessivar
