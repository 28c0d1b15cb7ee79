// The input is a packed file as the content server delivers it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "sync/PackedFile.h"

using namespace tessivar;

namespace {

// Small, so that a size field of a few bytes cannot make one run slow.
constexpr std::uint64_t kMaxUnpacked = 2 * 1024 * 1024;
constexpr std::size_t kHeaderBytes = 9;
// Left in the destination beforehand: a refused file must not touch it.
constexpr std::string_view kEarlierContents = "earlier contents";

std::uint32_t SizeField(const std::uint8_t* data) {
  return std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
         std::uint32_t{data[3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string source = fuzzsupport::ScratchPath("packed");
  static const std::string destination = fuzzsupport::ScratchPath("unpacked");
  fuzzsupport::WriteBytes(source, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzzsupport::WriteBytes(destination, kEarlierContents);

  const bool unpacked = UnpackFile(source, destination, kMaxUnpacked);
  const std::string out = fuzzsupport::ReadBytes(destination);

  if (size < kHeaderBytes || SizeField(data) > kMaxUnpacked) {
    FUZZ_CHECK(!unpacked);
    FUZZ_CHECK(out == kEarlierContents);
  } else if (unpacked) {
    FUZZ_CHECK(out.size() <= SizeField(data));
  } else {
    FUZZ_CHECK(out.empty());
  }
  return 0;
}
