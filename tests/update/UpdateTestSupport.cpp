#include "update/UpdateTestSupport.h"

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
  pictures_.push_back({path, caption, testsupport::ReadFileBytes(path)});
}

std::vector<std::vector<std::string>> RecordingUpdateWindow::StatusTexts() const {
  const std::lock_guard lock(mutex_);
  return statusTexts_;
}

std::vector<RecordingUpdateWindow::Shown> RecordingUpdateWindow::Pictures() const {
  const std::lock_guard lock(mutex_);
  return pictures_;
}

const UpdateSecretKey& TestKey() {
  static const UpdateSecretKey key = UpdateSecretKey::Generate();
  return key;
}

const UpdateSecretKey& OtherKey() {
  static const UpdateSecretKey key = UpdateSecretKey::Generate();
  return key;
}

std::string SignatureOf(const UpdateSecretKey& key, const std::string& content) {
  const testsupport::TempFolder folder;
  testsupport::WriteFileBytes(folder / "signed", content);
  return key.SignFileBase64(folder / "signed");
}

void PlacePendingUpdate(const std::filesystem::path& folder, const std::string& updater,
                        const std::string& newProgram, const std::string& newProgramName) {
  testsupport::WriteFileBytes(folder / "update.exe", updater);
  testsupport::WriteFileBytes(folder / newProgramName, newProgram);
  std::filesystem::permissions(folder / "update.exe", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  platform::IniFile settings((folder / "korrin.xn").string());
  settings.WriteString("update", "sig", SignatureOf(TestKey(), updater));
  settings.WriteString("app", "sig", SignatureOf(TestKey(), newProgram));
}

}  // namespace updatetest

}  // namespace tessivar
