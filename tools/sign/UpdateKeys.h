#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "update/UpdateSignature.h"

namespace tessivar {

// The secret half of the update key pair: libsodium's 64 bytes (the seed
// followed by the public key), wiped when the object goes. Its file is the
// base64 text of those bytes and a line end, readable by its owner only.
// Every failure throws std::runtime_error with a message for the user; no
// message ever holds key bytes.
class UpdateSecretKey {
 public:
  // A fresh key pair from the system's random source.
  static UpdateSecretKey Generate();
  // The key in the file at `path`.
  static UpdateSecretKey ReadFile(const std::filesystem::path& path);

  UpdateSecretKey(UpdateSecretKey&& other) noexcept;
  UpdateSecretKey& operator=(UpdateSecretKey&&) = delete;
  UpdateSecretKey(const UpdateSecretKey&) = delete;
  UpdateSecretKey& operator=(const UpdateSecretKey&) = delete;
  ~UpdateSecretKey();

  // Writes the key to a new file at `path`, created with mode 0600; an
  // existing file is never replaced.
  void WriteNewFile(const std::filesystem::path& path) const;

  // The base64 of the public key, the text the program is built with.
  std::string PublicKeyBase64() const;

  // The base64 of the signature of the statement (update/UpdateSignature.h)
  // for the file at `path` offered in `section` as version `ver`: the sig
  // value of that section of the directory file. Files larger than the
  // program checks are refused.
  std::string SignUpdateBase64(const std::filesystem::path& path, UpdateSection section,
                               int ver) const;

 private:
  UpdateSecretKey();

  std::array<unsigned char, kUpdateSecretKeyBytes> bytes_{};
};

}  // namespace tessivar
