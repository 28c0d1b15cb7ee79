#include "update/UpdateSignature.h"

#include <sodium.h>

#include <optional>
#include <vector>

#include "platform/WholeFile.h"
#include "update/Base64.h"

namespace tessivar {

bool VerifyFileSignature(const std::string& path, std::string_view signatureBase64,
                         std::string_view publicKeyBase64) {
  // Without the library's start-up nothing can be trusted.
  if (sodium_init() < 0) return false;
  const auto key = DecodeBase64(publicKeyBase64, kUpdatePublicKeyBytes);
  const auto signature = DecodeBase64(signatureBase64, kUpdateSignatureBytes);
  if (!key || !signature) return false;
  const platform::WholeFileRead file = platform::ReadWholeFile(path);
  if (file.outcome != platform::WholeFileRead::Outcome::Read ||
      file.contents.size() > kMaxProgramFileBytes)
    return false;
  return crypto_sign_verify_detached(signature->data(),
                                     reinterpret_cast<const unsigned char*>(file.contents.data()),
                                     file.contents.size(), key->data()) == 0;
}

}  // namespace tessivar
