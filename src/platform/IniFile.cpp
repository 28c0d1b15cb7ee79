#include "platform/IniFile.h"

#include <charconv>
#include <cstdint>
#include <mutex>

#include "platform/WholeFile.h"

namespace platform {
namespace {

// The reader's buffer holds 2048 characters with the terminating zero.
constexpr std::size_t kMaxTextLength = 2047;

// Makes each read-change-replace of a file one step for the whole process.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number that `text` is: an optional sign, then "0x"/"0X" and hex digits
// or decimal digits, and nothing after them ("12abc" is not a number). Hex
// takes the full 32 bits (0xFFFFFFFF is -1); decimal must fit in an int.
std::optional<int> WholeInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                   IsHexDigit(text[2]);
  if (hex) text.remove_prefix(2);
  std::size_t digits = 0;
  while (digits < text.size() && (hex ? IsHexDigit(text[digits]) : IsDecimalDigit(text[digits])))
    ++digits;
  if (digits == 0 || digits != text.size()) return std::nullopt;

  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + digits, magnitude, hex ? 16 : 10);
  if (error != std::errc() || end != text.data() + digits) return std::nullopt;
  if (hex) {
    if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<int>(negative ? 0u - bits : bits);
  }
  if (negative ? magnitude > 2147483648u : magnitude > 2147483647u) return std::nullopt;
  return static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                   : static_cast<std::int64_t>(magnitude));
}

}  // namespace

IniWriteError::IniWriteError(const std::string& path)
    : std::runtime_error("Unable to write to " + path) {}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

const IniDocument& IniFile::Document() const {
  if (!document_) {
    // An unreadable file reads as an empty one: every key takes its default.
    document_.emplace(ReadWholeFile(path_).contents);
  }
  return *document_;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  std::optional<std::string_view> value = Document().Value(section, key);
  if (!value) return std::string(defaultValue);
  return std::string(value->substr(0, kMaxTextLength));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  std::optional<std::string_view> value = Document().Value(section, key);
  if (!value) return defaultValue;
  return WholeInteger(value->substr(0, kMaxTextLength)).value_or(defaultValue);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(WriteMutex());
  WholeFileRead current = ReadWholeFile(path_);
  // Replacing a file that exists but cannot be read would lose its contents.
  if (current.outcome == WholeFileRead::Outcome::Failed) throw IniWriteError(path_);
  IniDocument updated(IniDocument(std::move(current.contents)).TextWithValue(section, key, value));
  if (!ReplaceWholeFile(path_, updated.Text())) throw IniWriteError(path_);
  document_ = std::move(updated);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

}  // namespace platform
