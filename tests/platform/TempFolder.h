/*
 * Gives a test a private folder on disk, and helpers that write and read whole files in binary
 * mode, so the bytes come back unchanged.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <stdlib.h>

// A fresh folder for one test, removed with everything in it at the end.
class TempFolder {
 public:
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string, and
  // it holds the real path only after the call.
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessivar-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;  // a leftover folder in /tmp must not fail the test
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteTextFile(const std::string& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
