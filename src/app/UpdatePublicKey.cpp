/*
 * Checks a configured update key by decoding it. An empty key passes through without a log line,
 * while a malformed one is logged and becomes the same empty value.
 */
#include "app/UpdatePublicKey.h"

#include "app/Base64.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"

namespace tessivar {

bool IsUpdatePublicKey(std::string_view base64) {
  return DecodeBase64(base64, kUpdatePublicKeyBytes).has_value();
}

std::string UsableUpdatePublicKey(std::string base64) {
  if (base64.empty() || IsUpdatePublicKey(base64)) return base64;
  platform::LogWarning(platform::kUpdateLog,
                       "the update public key is not the base64 of a 32-byte key: program "
                       "updates are off");
  return "";
}

}  // namespace tessivar
