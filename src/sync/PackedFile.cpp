#include "sync/PackedFile.h"

#include "platform/FileDescriptor.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/OwnFiles.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>

namespace tessivar {

namespace {

constexpr std::size_t kSizeFieldBytes = 4;
constexpr std::size_t kPropertyBytes = 5;
constexpr std::size_t kHeaderBytes = kSizeFieldBytes + kPropertyBytes;
// Large enough that system calls cost nothing next to the codec.
constexpr std::size_t kChunkBytes = 256 * 1024;

using Chunk = std::unique_ptr<std::uint8_t[]>;
Chunk NewChunk() {
  return std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes);
}

std::uint32_t ReadLe32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

void WriteLe32(std::uint32_t value, std::uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A file made anew (never written through a link planted at its name) that
// empties itself again unless Commit succeeds, so a failed unpack or pack
// never leaves half a file behind.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : path_(path), fd_(platform::CreateNewFile(path)) {}
  ~OutputFile() {
    if (committed_) return;
    // Best effort: a file that cannot even be truncated has nothing better to offer.
    if (fd_.IsOpen())
      (void)::ftruncate(fd_.Get(), 0);
    else
      (void)::truncate(path_.c_str(), 0);
  }

  bool IsOpen() const { return fd_.IsOpen(); }

  bool Write(const std::uint8_t* data, std::size_t size) {
    return platform::WriteAll(fd_.Get(), data, size);
  }

  bool Commit() {
    if (fd_.Close()) committed_ = true;
    return committed_;
  }

 private:
  std::string path_;
  platform::FileDescriptor fd_;
  bool committed_ = false;
};

class LzmaStream {
 public:
  LzmaStream() = default;
  ~LzmaStream() { lzma_end(&stream_); }
  LzmaStream(const LzmaStream&) = delete;
  LzmaStream& operator=(const LzmaStream&) = delete;

  lzma_stream* operator->() { return &stream_; }
  lzma_stream* Get() { return &stream_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

// The 13-byte header of the ".lzma" format for our properties. The size goes in
// as "unknown" (all ones): with a known size liblzma refuses an end marker
// anywhere but exactly at that size, while a packed file may end early with a
// marker. The declared size instead limits the output in Decode.
// The dictionary never needs to be larger than the output, so a header asking
// for more is not obeyed: the decoder allocates at most what the size bound allows.
std::array<std::uint8_t, 13> AloneHeader(const std::uint8_t* properties,
                                         std::uint32_t unpackedSize) {
  std::array<std::uint8_t, 13> header;
  header.fill(0xFF);
  header[0] = properties[0];
  const std::uint32_t dictionary =
      std::min(ReadLe32(properties + 1), std::max(unpackedSize, std::uint32_t{LZMA_DICT_SIZE_MIN}));
  WriteLe32(dictionary, header.data() + 1);
  return header;
}

// Decodes the stream that follows the header in `source` into `destination`,
// at most `unpackedSize` bytes. It succeeds when the declared size is reached
// or an end marker comes first, and fails on damaged data and on input that
// runs out before either; bytes after that point are never looked at.
bool Decode(int source, const std::uint8_t* properties, std::uint32_t unpackedSize,
            std::uint64_t memoryLimit, OutputFile& destination) {
  LzmaStream stream;
  if (lzma_alone_decoder(stream.Get(), memoryLimit) != LZMA_OK) return false;
  const auto header = AloneHeader(properties, unpackedSize);
  stream->next_in = header.data();
  stream->avail_in = header.size();

  Chunk input = NewChunk();
  Chunk output = NewChunk();
  bool inputEnded = false;
  std::uint64_t remaining = unpackedSize;
  while (remaining > 0) {
    if (stream->avail_in == 0 && !inputEnded) {
      const long n = platform::ReadUpTo(source, input.get(), kChunkBytes);
      if (n < 0) return false;
      inputEnded = n == 0;
      stream->next_in = input.get();
      stream->avail_in = static_cast<std::size_t>(n);
    }
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, remaining));
    stream->next_out = output.get();
    stream->avail_out = room;
    const lzma_ret result = lzma_code(stream.Get(), LZMA_RUN);
    const std::size_t produced = room - stream->avail_out;
    if (!destination.Write(output.get(), produced)) return false;
    remaining -= produced;
    if (result == LZMA_STREAM_END) return true;  // end marker: keep what came before it
    if (result == LZMA_MEMLIMIT_ERROR)
      platform::LogWarning(platform::kSyncLog,
                           "a packed file refused: its dictionary needs more than " +
                               std::to_string(memoryLimit) + " bytes");
    if (result != LZMA_OK) return false;
    if (inputEnded && stream->avail_in == 0 && produced == 0) return false;  // cut short
  }
  return true;
}

lzma_options_lzma PackOptions(std::uint64_t sourceSize) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 6);
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  // A dictionary larger than the input buys nothing and costs the unpacker memory.
  const std::uint64_t fitting =
      std::bit_ceil(std::max<std::uint64_t>(sourceSize, LZMA_DICT_SIZE_MIN));
  options.dict_size =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(options.dict_size, fitting));
  options.ext_flags = 0;  // no end marker
  return options;
}

}  // namespace

bool UnpackFile(const std::string& source, const std::string& destination,
                std::uint64_t maxUnpackedSize, std::uint64_t memoryLimit) {
  platform::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.IsOpen()) return false;
  std::array<std::uint8_t, kHeaderBytes> header;
  if (platform::ReadUpTo(in.Get(), header.data(), header.size()) !=
      static_cast<long>(header.size()))
    return false;
  const std::uint32_t unpackedSize = ReadLe32(header.data());
  if (unpackedSize > maxUnpackedSize) {
    platform::LogWarning(platform::kSyncLog,
                         source + " refused: it would unpack to " + std::to_string(unpackedSize) +
                             " bytes, more than " + std::to_string(maxUnpackedSize));
    return false;
  }

  OutputFile out(destination);
  if (!out.IsOpen()) return false;
  if (!Decode(in.Get(), header.data() + kSizeFieldBytes, unpackedSize, memoryLimit, out))
    return false;
  return out.Commit();
}

bool PackFile(const std::string& source, const std::string& destination) {
  platform::FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.IsOpen()) return false;
  struct stat status;
  if (::fstat(in.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const auto sourceSize = static_cast<std::uint64_t>(status.st_size);
  if (sourceSize > UINT32_MAX) return false;

  lzma_options_lzma options = PackOptions(sourceSize);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::array<std::uint8_t, kHeaderBytes> header;
  WriteLe32(static_cast<std::uint32_t>(sourceSize), header.data());
  if (lzma_properties_encode(filters, header.data() + kSizeFieldBytes) != LZMA_OK) return false;
  LzmaStream stream;
  if (lzma_raw_encoder(stream.Get(), filters) != LZMA_OK) return false;

  OutputFile out(destination);
  if (!out.IsOpen() || !out.Write(header.data(), header.size())) return false;
  Chunk input = NewChunk();
  Chunk output = NewChunk();
  lzma_action action = LZMA_RUN;
  for (;;) {
    if (stream->avail_in == 0 && action == LZMA_RUN) {
      const long n = platform::ReadUpTo(in.Get(), input.get(), kChunkBytes);
      if (n < 0) return false;
      if (n == 0) action = LZMA_FINISH;
      stream->next_in = input.get();
      stream->avail_in = static_cast<std::size_t>(n);
    }
    stream->next_out = output.get();
    stream->avail_out = kChunkBytes;
    const lzma_ret result = lzma_code(stream.Get(), action);
    if (!out.Write(output.get(), kChunkBytes - stream->avail_out)) return false;
    if (result == LZMA_STREAM_END) break;
    if (result != LZMA_OK) return false;
  }
  // The size field was written before reading: a file that grew or shrank meanwhile would lie.
  if (stream->total_in != sourceSize) return false;
  return out.Commit();
}

}  // namespace tessivar
