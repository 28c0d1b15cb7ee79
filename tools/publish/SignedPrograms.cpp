/*
 * Prepares the program files a site offers: SignPrograms reads the secret key once, then has
 * SignCopy copy each given file into the scratch folder and sign it for its own section and
 * version.
 */
#include "SignedPrograms.h"

#include "PublishError.h"
#include "sign/UpdateKeys.h"

namespace tessivar {

namespace fs = std::filesystem;

namespace {

SignedProgram SignCopy(const UpdateSecretKey& key, const fs::path& file, UpdateSection section,
                       const std::string& role, const fs::path& copy, SitePath path, int version) {
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    throw PublishError("the " + role + " " + file.string() + " does not exist");
  // Without an overwrite option this fails if the copy already exists, so the scratch folder must
  // be fresh.
  if (!fs::copy_file(file, copy, error))
    throw PublishError("cannot copy the " + role + " " + file.string() + ": " + error.message());
  return {copy, std::move(path), version, key.SignUpdateBase64(copy, section, version)};
}

}  // namespace

SignedPrograms SignPrograms(const PublishOptions& options, const fs::path& scratch) {
  SignedPrograms programs;
  // Returns before the key is read, so a run without program files needs no key.
  if (!options.updater && !options.appFile) return programs;
  const UpdateSecretKey key = UpdateSecretKey::ReadFile(options.secretKey);
  programs.publicKey = key.PublicKeyBase64();
  // A program file must come with its version, which is dereferenced unchecked.
  if (options.updater)
    programs.updater =
        SignCopy(key, *options.updater, UpdateSection::Update, "updater", scratch / "updater",
                 {{"update", options.UpdaterName()}}, *options.updaterVersion);
  if (options.appFile)
    programs.app =
        SignCopy(key, *options.appFile, UpdateSection::App, "application file", scratch / "app",
                 {{"app", options.appFile->filename().string()}}, *options.appVersion);
  return programs;
}

}  // namespace tessivar
