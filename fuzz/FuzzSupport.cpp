/*
 * Gives fuzz targets scratch files and a way to stop on a failed check. The first ScratchPath call
 * creates the folder that later calls share; WriteBytes and ReadBytes take full paths, and
 * failures to set up or write end in Fail.
 */
#include "FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessivar {

namespace fuzzsupport {
namespace {

// Removed with its files when the run ends normally; a crash leaves it for a look.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessivar-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the folder's real name is known only
    // after this call.
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", __FILE__, __LINE__);
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error code, remove_all reports a failed removal here instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string ScratchPath(std::string_view name) {
  static const ScratchFolder folder;
  return (folder.Path() / name).string();
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the check below also sees a write that fails only
  // now.
  out.close();
  if (!out) Fail(("writing " + path).c_str(), __FILE__, __LINE__);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace fuzzsupport

}  // namespace tessivar
