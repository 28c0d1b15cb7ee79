/*
 * Produces signed test files and keeps a record of what the update window was handed. One random
 * key pair serves the whole process: TestSecretBytes() creates it and TestKey() loads the same
 * bytes through a key file. SignatureFor() starts from a fitting signature and varies one input,
 * or how it is signed, to get the kind asked for; PlacePendingUpdate() stores such signatures
 * beside the files they are for. The recorder guards both lists with one mutex, so a test can read
 * them while another thread appends.
 */
#include "update/UpdateTestSupport.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "app/Base64.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace updatetest {

void RecordingUpdateWindow::AppendStatusTexts(const std::vector<std::string>& texts) {
  const std::lock_guard lock(mutex_);
  statusTexts_.push_back(texts);
}

void RecordingUpdateWindow::ShowPicture(const std::string& path, const std::string& caption) {
  const std::lock_guard lock(mutex_);
  // The content is read during the call, so the record stays as shown even if the file is later
  // replaced or removed.
  pictures_.push_back({path, caption, testsupport::ReadFileBytes(path)});
}

// Returns a copy made under the lock; a reference would let the caller read the list while another
// thread grows it.
std::vector<std::vector<std::string>> RecordingUpdateWindow::StatusTexts() const {
  const std::lock_guard lock(mutex_);
  return statusTexts_;
}

std::vector<RecordingUpdateWindow::Shown> RecordingUpdateWindow::Pictures() const {
  const std::lock_guard lock(mutex_);
  return pictures_;
}

namespace {

// The test key's secret bytes, kept so that the suite can also sign the way
// the program no longer accepts.
const std::array<unsigned char, kUpdateSecretKeyBytes>& TestSecretBytes() {
  static const std::array<unsigned char, kUpdateSecretKeyBytes> bytes = [] {
    // sodium_init() gives 1 when the library is already running, so only a negative result is a
    // failure. It has to come before the key pair is made.
    if (sodium_init() < 0) throw std::runtime_error("cannot start the crypto library");
    std::array<unsigned char, kUpdatePublicKeyBytes> publicKey{};
    std::array<unsigned char, kUpdateSecretKeyBytes> secretKey{};
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    return secretKey;
  }();
  return bytes;
}

// Update gives App and anything else gives Update, so the result always differs from the argument.
UpdateSection OtherSection(UpdateSection section) {
  return section == UpdateSection::Update ? UpdateSection::App : UpdateSection::Update;
}

std::string BareSignatureOf(const std::string& content) {
  std::vector<unsigned char> signature(kUpdateSignatureBytes);
  // Only the content is signed here; section and version take no part. The length output is not
  // needed because a detached signature has a fixed size.
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                       TestSecretBytes().data());
  return EncodeBase64(signature);
}

}  // namespace

const UpdateSecretKey& TestKey() {
  static const UpdateSecretKey key = [] {
    // The key is built from TestSecretBytes() and not generated, so that BareSignatureOf() signs
    // with the same key and differs only in what it signs.
    const testsupport::TempFolder folder;
    const std::vector<unsigned char> bytes(TestSecretBytes().begin(), TestSecretBytes().end());
    testsupport::WriteFileBytes(folder / "test.key", EncodeBase64(bytes) + "\n");
    return UpdateSecretKey::ReadFile(folder / "test.key");
  }();
  return key;
}

const UpdateSecretKey& OtherKey() {
  static const UpdateSecretKey key = UpdateSecretKey::Generate();
  return key;
}

std::string SignatureOf(const UpdateSecretKey& key, const std::string& content,
                        UpdateSection section, int ver) {
  const testsupport::TempFolder folder;
  testsupport::WriteFileBytes(folder / "signed", content);
  return key.SignUpdateBase64(folder / "signed", section, ver);
}

std::string SignatureFor(SignatureKind kind, const std::string& content, UpdateSection section,
                         int ver) {
  switch (kind) {
    case SignatureKind::Good:
      break;
    case SignatureKind::OtherSection:
      return SignatureOf(TestKey(), content, OtherSection(section), ver);
    case SignatureKind::LowerVersion:
      // For version 3 this signs a statement for version 2, while PlacePendingUpdate() still
      // records 3 as "sigver", so the two disagree.
      return SignatureOf(TestKey(), content, section, ver - 1);
    case SignatureKind::BareBytes:
      return BareSignatureOf(content);
    case SignatureKind::OtherKey:
      return SignatureOf(OtherKey(), content, section, ver);
    case SignatureKind::ChangedFile:
      return SignatureOf(TestKey(), content + "x", section, ver);
  }
  return SignatureOf(TestKey(), content, section, ver);
}

void PlacePendingUpdate(const std::filesystem::path& folder, const std::string& updater,
                        const std::string& newProgram, const std::string& newProgramName,
                        SignatureKind kind) {
  testsupport::WriteFileBytes(folder / "update.exe", updater);
  testsupport::WriteFileBytes(folder / newProgramName, newProgram);
  // Adds the owner's execute right to the mode the file already has, so that the updater can be
  // started.
  std::filesystem::permissions(folder / "update.exe", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  platform::IniFile settings((folder / "korrin.xn").string());
  settings.WriteString("update", "sig",
                       SignatureFor(kind, updater, UpdateSection::Update, kPendingUpdaterVersion));
  settings.WriteInteger("update", "sigver", kPendingUpdaterVersion);
  settings.WriteString("app", "sig",
                       SignatureFor(kind, newProgram, UpdateSection::App, kPendingProgramVersion));
  settings.WriteInteger("app", "sigver", kPendingProgramVersion);
}

}  // namespace updatetest

}  // namespace tessivar
