// tessivar-sign: makes the update key pair, signs program files for the
// directory file and checks such signatures.

#include <iostream>
#include <stdexcept>
#include <string>

#include "SignOptions.h"
#include "app/Base64.h"
#include "common/ToolMain.h"
#include "sign/UpdateKeys.h"

using namespace tessivar;

namespace {

// std::endl flushes, so a failed write, such as on a full disk, shows in the stream's state here
// and not only after success was reported.
void PrintLine(const std::string& text) {
  if (!(std::cout << text << std::endl))
    throw std::runtime_error("cannot write to standard output");
}

// Says why a signature does not verify, as precisely as can be told.
void Verify(const SignOptions& options) {
  // VerifyUpdateSignature is used as a plain yes or no, so each cause that can be told apart is
  // ruled out before it is called.
  if (!IsUpdatePublicKey(options.publicKey))
    throw std::runtime_error("--public-key is not the base64 of a 32-byte key");
  if (!DecodeBase64(options.signature, kUpdateSignatureBytes))
    throw std::runtime_error("--signature is not the base64 of a 64-byte signature");
  const std::string file = options.file.string();
  // The statement itself is dropped; building it only shows whether the file can be read and is
  // within the size limit.
  if (!UpdateStatementForFile(file, options.section, options.ver))
    throw std::runtime_error("cannot read " + file + ", or it is larger than the program checks");
  if (!VerifyUpdateSignature(file, options.section, options.ver, options.signature,
                             options.publicKey))
    throw std::runtime_error("the signature does not verify for " + file + " as section " +
                             std::string(UpdateSectionName(options.section)) + " ver " +
                             std::to_string(options.ver));
  PrintLine("the signature verifies");
}

int Run(const SignOptions& options) {
  switch (options.command) {
    case SignCommand::Keygen: {
      const UpdateSecretKey key = UpdateSecretKey::Generate();
      // Saved before the public half is printed: if the file already exists or cannot be written,
      // the exception keeps a public key whose secret half is lost from being shown.
      key.WriteNewFile(options.secretKey);
      PrintLine(key.PublicKeyBase64());
      break;
    }
    case SignCommand::Sign:
      PrintLine(UpdateSecretKey::ReadFile(options.secretKey)
                    .SignUpdateBase64(options.file, options.section, options.ver));
      break;
    case SignCommand::PublicKey:
      PrintLine(UpdateSecretKey::ReadFile(options.secretKey).PublicKeyBase64());
      break;
    case SignCommand::Verify:
      Verify(options);
      break;
  }
  // Failures leave as exceptions, so getting here means the command did its work.
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool<SignOptions>("tessivar-sign", argc, argv, ParseCommandLine, PrintUsage, Run);
}
