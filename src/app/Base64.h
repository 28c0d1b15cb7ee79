#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivar {

// The base64 text that update keys and signatures travel in: the standard
// alphabet with "=" padding. Spaces, tabs and line ends around or inside the
// text are ignored, so a value pasted from a terminal still reads.
std::string EncodeBase64(const std::vector<unsigned char>& bytes);

// The bytes of `text`; nothing when it is not base64 or does not decode to
// exactly `expectedBytes` bytes.
std::optional<std::vector<unsigned char>> DecodeBase64(std::string_view text,
                                                       std::size_t expectedBytes);

}  // namespace tessivar
