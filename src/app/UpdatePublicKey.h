#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivar {

// The update public key: the base64 of a 32-byte Ed25519 key.
inline constexpr std::size_t kUpdatePublicKeyBytes = 32;

// True when `base64` is the base64 text of exactly kUpdatePublicKeyBytes bytes.
bool IsUpdatePublicKey(std::string_view base64);

// The deployment's key as the program uses it: a malformed one is no key at
// all, said once in the log, so that no program file is fetched only to be
// refused.
std::string UsableUpdatePublicKey(std::string base64);

}  // namespace tessivar
