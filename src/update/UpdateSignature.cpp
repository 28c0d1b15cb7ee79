/*
 * Builds and checks the signed statement that ties a program file to its role and version. The
 * file is hashed in pieces, the digest goes into the statement text, and the Ed25519 signature is
 * verified over that text. A failure at any step ends in an empty result or false, so callers need
 * no separate error path.
 */
#include "update/UpdateSignature.h"

#include <fcntl.h>
#include <sodium.h>

#include <array>
#include <vector>

#include "app/Base64.h"
#include "platform/FileDescriptor.h"

namespace tessivar {

namespace {

// Part of the signed bytes: changing even one character here makes every existing signature fail.
constexpr std::string_view kStatementHeading = "tessivar-update-signature\n";

// The lower-case hex SHA-256 of the file at `path`, read in pieces so that a
// large program file is never held whole; nothing when it cannot be read or
// is larger than kMaxProgramFileBytes.
std::optional<std::string> Sha256OfFile(const std::string& path) {
  // Later calls return 1 and only a failure is negative, so calling this again after
  // VerifyUpdateSignature did is harmless.
  if (sodium_init() < 0) return std::nullopt;
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) return std::nullopt;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> piece(std::size_t{1} << 16);
  std::uint64_t total = 0;
  for (;;) {
    const long got = platform::ReadUpTo(file.Get(), piece.data(), piece.size());
    if (got < 0) return std::nullopt;
    total += static_cast<std::uint64_t>(got);
    // Checked on the bytes really read, so a file that grows while being read is caught too.
    // Exactly 256 MiB, or 4096 full pieces, still passes; one byte more is refused at the next
    // piece.
    if (total > kMaxProgramFileBytes) return std::nullopt;
    crypto_hash_sha256_update(&state, piece.data(), static_cast<unsigned long long>(got));
    // A short piece marks the end. A file of exactly 65536 bytes needs a second read, which gives
    // 0 bytes and leaves the hash unchanged.
    if (static_cast<std::size_t>(got) < piece.size()) break;
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  // sodium_bin2hex also writes a terminating zero: 32 digest bytes need 64 digits and 1 more.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();  // the terminating zero
  return hex;
}

}  // namespace

std::string_view UpdateSectionName(UpdateSection section) {
  return section == UpdateSection::Update ? "update" : "app";
}

std::optional<UpdateSection> UpdateSectionNamed(std::string_view name) {
  // Compares with UpdateSectionName's own results, so the two directions cannot drift apart.
  for (const UpdateSection section : {UpdateSection::Update, UpdateSection::App})
    if (name == UpdateSectionName(section)) return section;
  return std::nullopt;
}

std::string UpdateStatement(UpdateSection section, int ver, std::string_view sha256Hex) {
  std::string statement(kStatementHeading);
  statement += "section=";
  statement += UpdateSectionName(section);
  statement += "\nver=" + std::to_string(ver) + "\nsha256=";
  statement += sha256Hex;
  statement += '\n';
  return statement;
}

std::optional<std::string> UpdateStatementForFile(const std::string& path, UpdateSection section,
                                                  int ver) {
  const std::optional<std::string> digest = Sha256OfFile(path);
  if (!digest) return std::nullopt;
  return UpdateStatement(section, ver, *digest);
}

bool VerifyUpdateSignature(const std::string& path, UpdateSection section, int ver,
                           std::string_view signatureBase64, std::string_view publicKeyBase64) {
  // Without the library's start-up nothing can be trusted.
  if (sodium_init() < 0) return false;
  // Both texts are decoded before the file is opened, so a malformed one costs no hashing.
  const auto key = DecodeBase64(publicKeyBase64, kUpdatePublicKeyBytes);
  const auto signature = DecodeBase64(signatureBase64, kUpdateSignatureBytes);
  if (!key || !signature) return false;
  const std::optional<std::string> statement = UpdateStatementForFile(path, section, ver);
  if (!statement) return false;
  // The library answers 0 for a valid signature and -1 otherwise.
  return crypto_sign_verify_detached(signature->data(),
                                     reinterpret_cast<const unsigned char*>(statement->data()),
                                     statement->size(), key->data()) == 0;
}

}  // namespace tessivar
