#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// The packed file in which the content server delivers the directory file and
// the catalogues:
//   offset 0, 4 bytes: unpacked size, unsigned 32-bit little-endian
//   offset 4, 5 bytes: LZMA properties (lc/lp/pb byte, dictionary size LE32)
//   offset 9:          the raw LZMA stream, with or without an end marker

// A size field above this is refused: the header is outside input and must
// not decide how much the program writes or allocates.
inline constexpr std::uint64_t kMaxUnpackedSize = std::uint64_t{1} << 30;

// The most memory the decoder may take: a dictionary of 64 MiB, the largest
// any LZMA preset writes, and the decoder's own state. The dictionary is
// already never larger than the declared size; the limit also holds when the
// declared size is large.
inline constexpr std::uint64_t kMaxDecoderMemory = std::uint64_t{65} << 20;

// Turns a packed file into the plain file; true on success.
// - The source cannot be opened, is shorter than 9 bytes, or its size field is
//   above maxUnpackedSize: false, the destination is not touched.
// - Decoding needs more than `memoryLimit` bytes (the dictionary the header
//   asks for, bounded by the declared size, is too large): false, and the
//   destination is left empty.
// - The destination cannot be created: false.
// - The stream is damaged, cut short, or cannot be written out: false, and
//   the destination is left empty.
// - Otherwise the destination holds the bytes decoded up to the declared size,
//   or up to an end marker that comes first; anything after is ignored.
// The output is written as it is decoded, so memory does not grow with the
// declared size.
bool UnpackFile(const std::string& source, const std::string& destination,
                std::uint64_t maxUnpackedSize = kMaxUnpackedSize,
                std::uint64_t memoryLimit = kMaxDecoderMemory);

// The inverse: packs a plain file (at most 4 GiB - 1 bytes) with lc=3, lp=0,
// pb=2 and the compression level 6 settings, the dictionary shrunk to the
// input's size. The stream carries no end marker, as the size field already
// says where it ends. False when the source cannot be read, is too large or
// changes while it is read, or the destination cannot be written; a failed
// destination is left empty.
bool PackFile(const std::string& source, const std::string& destination);

}  // namespace tessivar
