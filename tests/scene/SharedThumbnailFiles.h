#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace scenetest {

// The desktop's shared thumbnail cache in a folder of the test's own
// ($XDG_CACHE_HOME) while it lives; the variable is put back afterwards.
class ScopedThumbnailCache {
 public:
  ScopedThumbnailCache() : saved_(testsupport::EnvironmentVariable("XDG_CACHE_HOME")) {
    testsupport::SetEnvironmentVariable("XDG_CACHE_HOME", home_.Path().string());
  }
  ~ScopedThumbnailCache() { testsupport::SetEnvironmentVariable("XDG_CACHE_HOME", saved_); }
  ScopedThumbnailCache(const ScopedThumbnailCache&) = delete;
  ScopedThumbnailCache& operator=(const ScopedThumbnailCache&) = delete;

  const std::filesystem::path& Home() const { return home_.Path(); }
  std::filesystem::path Thumbnails() const { return home_.Path() / "thumbnails"; }
  // Where the entry of the picture with `uri` lies in the folder of `size`
  // ("normal", "large").
  std::filesystem::path Entry(const char* size, const std::string& uri) const {
    const QByteArray md5 =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex();
    return Thumbnails() / size / (md5.toStdString() + ".png");
  }

 private:
  testsupport::TempFolder home_;
  std::optional<std::string> saved_;
};

// The URI of a path of plain characters only (letters, digits, "/-._"),
// as the test folders' paths are.
inline std::string PlainUri(const std::string& path) {
  return "file://" + path;
}

inline long long ModifiedSeconds(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return static_cast<long long>(status.st_mtime);
}

inline void SetModifiedSeconds(const std::string& path, long long seconds) {
  const struct utimbuf times { static_cast<time_t>(seconds), static_cast<time_t>(seconds) };
  EXPECT_EQ(::utime(path.c_str(), &times), 0) << path;
}

using PngTexts = std::vector<std::pair<std::string, std::string>>;

// CRC-32 as PNG checks its chunks with, bit by bit.
inline std::uint32_t PngCrc(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
  }
  return ~crc;
}

inline std::string BigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// `image` as a PNG with a tEXt chunk for each text right after its header.
inline std::string PngWithTexts(const QImage& image, const PngTexts& texts) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "png"));
  constexpr std::size_t kHeaderEnd = 8 + 12 + 13;
  std::string bytes = png.toStdString();
  std::string chunks;
  for (const auto& [keyword, text] : texts) {
    const std::string chunk = "tEXt" + keyword + '\0' + text;
    chunks +=
        BigEndian(static_cast<std::uint32_t>(chunk.size() - 4)) + chunk + BigEndian(PngCrc(chunk));
  }
  return bytes.insert(kHeaderEnd, chunks);
}

// The tEXt chunks of a PNG file by keyword.
inline std::map<std::string, std::string> PngTextsOf(const std::filesystem::path& path) {
  const std::string bytes = testsupport::ReadFileBytes(path);
  std::map<std::string, std::string> texts;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const auto byte = [&](std::size_t n) { return static_cast<std::uint8_t>(bytes[at + n]); };
    const std::size_t length = (std::size_t{byte(0)} << 24) | (std::size_t{byte(1)} << 16) |
                               (std::size_t{byte(2)} << 8) | byte(3);
    const std::string chunk = bytes.substr(at + 4, 4 + length);
    EXPECT_EQ(bytes.substr(at + 8 + length, 4), BigEndian(PngCrc(chunk))) << chunk.substr(0, 4);
    if (chunk.starts_with("tEXt")) {
      const std::size_t keywordEnd = chunk.find('\0', 4);
      texts[chunk.substr(4, keywordEnd - 4)] = chunk.substr(keywordEnd + 1);
    }
    at += 12 + length;
  }
  return texts;
}

// Writes `bytes` as the entry, its folders made private.
inline void WriteEntryBytes(const std::filesystem::path& entry, const std::string& bytes) {
  std::filesystem::create_directories(entry.parent_path());
  std::filesystem::permissions(entry.parent_path().parent_path(),
                               std::filesystem::perms::owner_all);
  std::filesystem::permissions(entry.parent_path(), std::filesystem::perms::owner_all);
  testsupport::WriteFileBytes(entry, bytes);
}

// An entry as any program of the desktop writes one: a PNG with the
// picture's URI and modification time.
inline void WriteEntryFile(const std::filesystem::path& entry, const QImage& thumbnail,
                           const std::string& uri, long long modified) {
  WriteEntryBytes(entry, PngWithTexts(thumbnail, {{"Thumb::URI", uri},
                                                  {"Thumb::MTime", std::to_string(modified)},
                                                  {"Software", "another viewer"}}));
}

}  // namespace scenetest

}  // namespace tessivar
