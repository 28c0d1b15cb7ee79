#include "sign/UpdateKeys.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/Base64.h"
#include "platform/ErrnoText.h"
#include "platform/FileDescriptor.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

// The key file holds 88 base64 characters and a line end; anything much
// longer is not one.
constexpr std::size_t kMaxKeyFileBytes = 256;

// Wipes a copy of secret bytes or text before its memory is given back.
template <typename Buffer>
void Wipe(Buffer& buffer) {
  sodium_memzero(buffer.data(), buffer.size());
}

[[noreturn]] void FailToRead(const fs::path& path, const std::string& why) {
  throw std::runtime_error("cannot read the secret key file " + path.string() + ": " + why);
}

void CheckProgramFileSize(const fs::path& path, std::uintmax_t size) {
  if (size > kMaxProgramFileBytes)
    throw std::runtime_error(path.string() + " is " + std::to_string(size) +
                             " bytes; the program checks files of at most " +
                             std::to_string(kMaxProgramFileBytes) + " bytes");
}

}  // namespace

UpdateSecretKey::UpdateSecretKey() {
  if (sodium_init() < 0) throw std::runtime_error("cannot start the crypto library");
}

UpdateSecretKey::UpdateSecretKey(UpdateSecretKey&& other) noexcept : bytes_(other.bytes_) {
  Wipe(other.bytes_);
}

UpdateSecretKey::~UpdateSecretKey() {
  Wipe(bytes_);
}

UpdateSecretKey UpdateSecretKey::Generate() {
  UpdateSecretKey key;
  std::array<unsigned char, kUpdatePublicKeyBytes> publicKey{};
  crypto_sign_keypair(publicKey.data(), key.bytes_.data());
  return key;
}

UpdateSecretKey UpdateSecretKey::ReadFile(const fs::path& path) {
  UpdateSecretKey key;
  platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) FailToRead(path, platform::ErrnoText(errno));
  // One byte more than a key file may hold, so that a longer file shows as one.
  std::array<char, kMaxKeyFileBytes + 1> text{};
  const long got = platform::ReadUpTo(file.Get(), text.data(), text.size());
  if (got < 0) FailToRead(path, platform::ErrnoText(errno));
  std::optional<std::vector<unsigned char>> bytes = DecodeBase64(
      std::string_view(text.data(), static_cast<std::size_t>(got)), kUpdateSecretKeyBytes);
  Wipe(text);
  if (!bytes) FailToRead(path, "it does not hold the base64 text of a 64-byte secret key");
  std::ranges::copy(*bytes, key.bytes_.begin());
  Wipe(*bytes);

  // The second half is the public key of the first: a file damaged in either
  // half would sign with one key and name another.
  std::array<unsigned char, kUpdatePublicKeyBytes> publicKey{};
  std::array<unsigned char, kUpdateSecretKeyBytes> rebuilt{};
  crypto_sign_seed_keypair(publicKey.data(), rebuilt.data(), key.bytes_.data());
  const bool whole = sodium_memcmp(rebuilt.data(), key.bytes_.data(), rebuilt.size()) == 0;
  Wipe(rebuilt);
  if (!whole) FailToRead(path, "the secret key in it is damaged");
  return key;
}

void UpdateSecretKey::WriteNewFile(const fs::path& path) const {
  std::vector<unsigned char> bytes(bytes_.begin(), bytes_.end());
  std::string text = EncodeBase64(bytes) + "\n";
  Wipe(bytes);
  // Created with its final mode in the same step, so the key is never
  // readable by others, not even for a moment; O_EXCL refuses any existing
  // file or link.
  platform::FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.IsOpen()) {
    const int error = errno;
    Wipe(text);
    throw std::runtime_error("cannot create the secret key file " + path.string() + ": " +
                             (error == EEXIST
                                  ? "it exists already, and a key file is never replaced"
                                  : platform::ErrnoText(error)));
  }
  const bool written = platform::WriteAll(file.Get(), text.data(), text.size()) &&
                       ::fsync(file.Get()) == 0 && file.Close();
  const int error = errno;
  Wipe(text);
  if (!written) {
    ::unlink(path.c_str());
    throw std::runtime_error("cannot write the secret key file " + path.string() + ": " +
                             platform::ErrnoText(error));
  }
}

std::string UpdateSecretKey::PublicKeyBase64() const {
  std::vector<unsigned char> publicKey(kUpdatePublicKeyBytes);
  crypto_sign_ed25519_sk_to_pk(publicKey.data(), bytes_.data());
  return EncodeBase64(publicKey);
}

std::string UpdateSecretKey::SignUpdateBase64(const fs::path& path, UpdateSection section,
                                              int ver) const {
  // A file far too large is refused before it is read; one that cannot be
  // looked at otherwise is reported by the read.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error == std::errc::no_such_file_or_directory)
    throw std::runtime_error(path.string() + " does not exist");
  if (!error) CheckProgramFileSize(path, size);
  const std::optional<std::string> statement = UpdateStatementForFile(path, section, ver);
  if (!statement) throw std::runtime_error("cannot read " + path.string());
  std::vector<unsigned char> signature(kUpdateSignatureBytes);
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(statement->data()), statement->size(),
                       bytes_.data());
  return EncodeBase64(signature);
}

}  // namespace tessivar
