#include "sync/Validators.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/OwnFiles.h"
#include "sync/FileMoves.h"

namespace tessivar {

namespace {

// Real ETags and dates are far shorter; a longer value is not worth sending.
constexpr std::size_t kMaxValidatorBytes = 512;
constexpr const char* kSuffix = ":validators";

// Bytes from 0x80 up pass too; without the cast they would be negative where char is signed and
// fail the first test.
bool IsPrintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7f;
}

std::string Trimmed(std::string value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  value.erase(value.find_last_not_of(" \t") + 1);
  value.erase(0, first);
  return value;
}

// The first and last bytes of a file, and its size.
struct FileEnds {
  static constexpr std::size_t kBytes = 16;
  std::string head;
  std::string tail;
  std::uint64_t size = 0;
};

// None for a file that cannot be read or is shorter than kBytes: no picture
// is that small.
std::optional<FileEnds> ReadEnds(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < static_cast<std::streamoff>(FileEnds::kBytes)) return std::nullopt;
  FileEnds ends{std::string(FileEnds::kBytes, '\0'), std::string(FileEnds::kBytes, '\0'),
                static_cast<std::uint64_t>(size)};
  in.seekg(0);
  in.read(ends.head.data(), FileEnds::kBytes);
  in.seekg(size - static_cast<std::streamoff>(FileEnds::kBytes));
  in.read(ends.tail.data(), FileEnds::kBytes);
  if (!in) return std::nullopt;
  return ends;
}

// Works from the highest byte down: 36 10 00 00 (hex) gives 0x10, then 0x1036, which is 4150. At
// least four bytes must follow from `at` on.
std::uint64_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t n = 4; n-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + n]);
  return value;
}

// The format's signature at the start, and its end marker at the end or its
// length field matching the file.
bool LooksLikeWholePicture(const std::string& path) {
  const std::optional<FileEnds> ends = ReadEnds(path);
  if (!ends) return false;
  const std::string_view head = ends->head;
  const std::string_view tail = ends->tail;
  if (head.starts_with("\xFF\xD8\xFF")) return tail.ends_with("\xFF\xD9");
  // The length 12 is spelled out because the literal starts with zero bytes, which would otherwise
  // end it at once.
  if (head.starts_with("\x89PNG\r\n\x1a\n"))
    return tail.ends_with(std::string_view("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return tail.ends_with(';');
  if (head.starts_with("BM")) return LittleEndian32(head, 2) == ends->size;
  // The length field leaves out the first 8 bytes: a 108-byte file must say 100. The 64-bit sum
  // cannot wrap.
  if (head.starts_with("RIFF") && head.substr(8, 4) == "WEBP")
    return LittleEndian32(head, 4) + 8 == ends->size;
  return false;
}

}  // namespace

std::string UsableValidator(std::string value) {
  value = Trimmed(std::move(value));
  if (value.size() > kMaxValidatorBytes || !std::ranges::all_of(value, IsPrintable)) return "";
  return value;
}

std::string ValidatorsFileOf(const std::string& file) {
  return file + kSuffix;
}

Validators ReadValidators(const std::string& file) {
  std::ifstream in(ValidatorsFileOf(file), std::ios::binary);
  if (!in) return {};
  // Two lines of at most kMaxValidatorBytes each; a longer file is damaged.
  std::string text(2 * kMaxValidatorBytes + 3, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // The longest valid text is 512 + 1 + 512 + 1 = 1026 bytes and the buffer holds 1027, so a read
  // that does not hit the end means the file is too long.
  if (!in.eof()) return {};
  const auto firstEnd = text.find('\n');
  if (firstEnd == std::string::npos || firstEnd + 1 == text.size() || text.back() != '\n')
    return {};
  // With "abc", a break and an empty second line, the first break is at 3 and the size is 5, so
  // the second value gets 5 - 3 - 2 = 0 characters.
  Validators validators{text.substr(0, firstEnd),
                        text.substr(firstEnd + 1, text.size() - firstEnd - 2)};
  // This also catches a third line: its break sits inside the second value and is not printable.
  if (UsableValidator(validators.etag) != validators.etag ||
      UsableValidator(validators.lastModified) != validators.lastModified)
    return {};
  return validators;
}

Validators ValidatorsOfNonEmptyCopy(const std::string& file) {
  std::error_code error;
  // The error test comes last because file_size reports failure as a huge value, which passes the
  // test for more than 0.
  const bool nonEmpty = std::filesystem::is_regular_file(file, error) &&
                        std::filesystem::file_size(file, error) > 0 && !error;
  return nonEmpty ? ReadValidators(file) : Validators{};
}

Validators ValidatorsOfWholePicture(const std::string& file) {
  return LooksLikeWholePicture(file) ? ReadValidators(file) : Validators{};
}

bool KeepValidators(const std::string& file, const Validators& validators) {
  if (validators.Empty()) return ForgetValidators(file);
  const std::string kept = ValidatorsFileOf(file);
  const std::string written = kept + "~";
  const std::string text = validators.etag + '\n' + validators.lastModified + '\n';
  // Made anew, so a link planted at the temporary name is never written through.
  platform::FileDescriptor out = platform::CreateNewFile(written);
  const bool whole =
      out.IsOpen() && platform::WriteAll(out.Get(), text.data(), text.size()) && out.Close();
  // Validators a power cut tore read as none (two whole lines or nothing), so
  // the copy is then fetched whole again: the swap need not wait for the disk.
  if (whole && ReplaceAtomically(written, kept, Durability::Refetchable)) return true;
  DeleteUntilGone(written);
  return false;
}

bool ForgetValidators(const std::string& file) {
  return DeleteUntilGone(ValidatorsFileOf(file));
}

}  // namespace tessivar
