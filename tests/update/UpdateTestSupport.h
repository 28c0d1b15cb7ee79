#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "sign/UpdateKeys.h"
#include "update/UpdateWindowPort.h"

namespace tessivar {

namespace updatetest {

// The window as the update thread sees it: every step it is handed, in order.
class RecordingUpdateWindow : public UpdateWindowPort {
 public:
  struct Shown {
    std::string path;
    std::string caption;
    std::string content;  // of the file at the time it was shown
    bool operator==(const Shown&) const = default;
  };

  void AppendStatusTexts(const std::vector<std::string>& texts) override;
  void ShowPicture(const std::string& path, const std::string& caption) override;

  std::vector<std::vector<std::string>> StatusTexts() const;
  std::vector<Shown> Pictures() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> statusTexts_;
  std::vector<Shown> pictures_;
};

// One key pair for the suite, made once: key generation is the slow part.
const UpdateSecretKey& TestKey();
// A second key, whose signatures the program must refuse.
const UpdateSecretKey& OtherKey();

// The signature of `content` by `key`, made through a file as the tools do.
std::string SignatureOf(const UpdateSecretKey& key, const std::string& content);

// A pending update in `folder` as the update thread leaves it: the updater
// "update.exe" and the new program (under `newProgramName`), with their
// signatures by TestKey() recorded in the folder's settings file.
void PlacePendingUpdate(const std::filesystem::path& folder, const std::string& updater,
                        const std::string& newProgram,
                        const std::string& newProgramName = "korrin.new");

}  // namespace updatetest

}  // namespace tessivar
