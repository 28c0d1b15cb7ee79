#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/UpdatePublicKey.h"

namespace tessivar {

// Downloaded program files are installed only when they carry an Ed25519
// signature by the update key, sent as base64 beside their URL in the
// directory file. What is signed is not the file itself but a statement of
// what the file is for and which version it is:
//
//   tessivar-update-signature\n
//   section=<update|app>\n
//   ver=<the section's ver, in decimal>\n
//   sha256=<lower-case hex SHA-256 of the file's bytes>\n
//
// so a server can neither offer the updater as the program (or the other way
// round) nor an old signed program under a newer version.
inline constexpr std::size_t kUpdateSecretKeyBytes = 64;
inline constexpr std::size_t kUpdateSignatureBytes = 64;

// The largest program file taken; the whole file is read to check it.
inline constexpr std::uint64_t kMaxProgramFileBytes = std::uint64_t{256} << 20;

// The directory file's section that offers the file: its role.
enum class UpdateSection { Update, App };

// "update" or "app", as the section is named in the directory file and the
// statement.
std::string_view UpdateSectionName(UpdateSection section);
// The section of that exact name; nothing for any other text.
std::optional<UpdateSection> UpdateSectionNamed(std::string_view name);

// The statement for a file with that SHA-256 (lower-case hex) offered in
// `section` as version `ver`. The version is the integer the program reads,
// written in decimal: "ver=010" and "ver=0xA" are both "ver=10".
std::string UpdateStatement(UpdateSection section, int ver, std::string_view sha256Hex);

// The statement for the file at `path`; nothing when it cannot be read or is
// larger than kMaxProgramFileBytes.
std::optional<std::string> UpdateStatementForFile(const std::string& path, UpdateSection section,
                                                  int ver);

// True only when `signatureBase64` is a valid signature by the key
// `publicKeyBase64` of the statement for the file at `path` as offered in
// `section` as version `ver`. A missing or unreadable file, an empty or
// malformed key or signature, or a file larger than kMaxProgramFileBytes all
// answer false.
bool VerifyUpdateSignature(const std::string& path, UpdateSection section, int ver,
                           std::string_view signatureBase64, std::string_view publicKeyBase64);

}  // namespace tessivar
