// tessivar-sign: makes the update key pair and signs program files for the
// directory file.

#include <iostream>
#include <stdexcept>
#include <string>

#include "SignOptions.h"
#include "common/ToolMain.h"
#include "sign/UpdateKeys.h"

using namespace tessivar;

namespace {

void PrintLine(const std::string& text) {
  if (!(std::cout << text << std::endl))
    throw std::runtime_error("cannot write to standard output");
}

int Run(const SignOptions& options) {
  switch (options.command) {
    case SignCommand::Keygen: {
      const UpdateSecretKey key = UpdateSecretKey::Generate();
      key.WriteNewFile(options.secretKey);
      PrintLine(key.PublicKeyBase64());
      break;
    }
    case SignCommand::Sign:
      PrintLine(UpdateSecretKey::ReadFile(options.secretKey).SignFileBase64(options.file));
      break;
    case SignCommand::PublicKey:
      PrintLine(UpdateSecretKey::ReadFile(options.secretKey).PublicKeyBase64());
      break;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool<SignOptions>("tessivar-sign", argc, argv, ParseCommandLine, PrintUsage, Run);
}
