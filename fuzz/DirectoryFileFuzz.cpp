// The input is a directory file as the content server publishes it; every
// reader runs on it, each block it names included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "catalogue/DirectoryFile.h"
#include "catalogue/PlainFileName.h"

using namespace tessivar;

namespace {

// Names the program makes files of: plain, or "" when the server's was not.
bool IsUsableFileName(const std::string& name) {
  return name.empty() || IsPlainFileName(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzsupport::ScratchPath("directory.txt");
  fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const DirectoryFile directory(path);

  // A count of zero or less means no blocks.
  const BlockBarLayout bar = directory.BlockBar();
  FUZZ_CHECK(bar.num <= kMaxBlocks);
  for (int n = 1; n <= bar.num; ++n) {
    const BlockSection block = directory.Block(n);
    FUZZ_CHECK(IsUsableFileName(block.db));
    FUZZ_CHECK(IsUsableFileName(block.img));
  }

  const FirstPictureSection first = directory.FirstPicture();
  FUZZ_CHECK(IsUsableFileName(first.name));
  FUZZ_CHECK(IsUsableFileName(first.downloadName));
  directory.NextDirectoryUrl();
  // text0..text9, up to the first empty one.
  const std::vector<std::string> texts = directory.StatusTexts();
  FUZZ_CHECK(texts.size() <= 10);
  for (const std::string& text : texts) FUZZ_CHECK(!text.empty());
  directory.App();
  FUZZ_CHECK(IsUsableFileName(directory.Updater().name));
  return 0;
}
