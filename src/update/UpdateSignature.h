#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessivar {

// Downloaded program files are installed only when they carry an Ed25519
// signature by the update key: a detached signature over the whole file as
// downloaded, sent as base64 beside its URL in the directory file.
inline constexpr std::size_t kUpdatePublicKeyBytes = 32;
inline constexpr std::size_t kUpdateSecretKeyBytes = 64;
inline constexpr std::size_t kUpdateSignatureBytes = 64;

// The largest program file taken; the whole file is read to check it.
inline constexpr std::uint64_t kMaxProgramFileBytes = std::uint64_t{256} << 20;

// True only when `signatureBase64` is a valid signature of the file at `path`
// by the key `publicKeyBase64`. A missing or unreadable file, an empty or
// malformed key or signature, or a file larger than kMaxProgramFileBytes all
// answer false.
bool VerifyFileSignature(const std::string& path, std::string_view signatureBase64,
                         std::string_view publicKeyBase64);

}  // namespace tessivar
