/*
 * Converts between bytes and base64 text with libsodium, both directions using the same variant so
 * that encoded text decodes again.
 */
#include "app/Base64.h"

#include <sodium.h>

namespace tessivar {

namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

}  // namespace

std::string EncodeBase64(const std::vector<unsigned char>& bytes) {
  // The macro's length counts a terminating zero: 3 bytes need 5 characters here, and 4 remain
  // after the resize.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text,
                                                       std::size_t expectedBytes) {
  // One byte more than expected, so that a longer value shows as one.
  std::vector<unsigned char> bytes(expectedBytes + 1);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can succeed after stopping at a foreign character, so end must
  // also have reached the end of the text.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r\n", &length,
                        &end, kVariant) != 0 ||
      end != text.data() + text.size() || length != expectedBytes)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace tessivar
