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

// The signature by `key` of the statement for `content` offered in `section`
// as version `ver`, made through a file as the tools do.
std::string SignatureOf(const UpdateSecretKey& key, const std::string& content,
                        UpdateSection section, int ver);

// The signature that fits a file offered in a section as a version, and the
// ways one can fail to: made for the other section, for a lower version, of
// the bare bytes (as signatures were once made), by another key, of other
// bytes.
enum class SignatureKind { Good, OtherSection, LowerVersion, BareBytes, OtherKey, ChangedFile };
struct SignatureCase {
  const char* name;
  SignatureKind kind;
};
inline constexpr SignatureCase kSignatureCases[] = {
    {"good", SignatureKind::Good},
    {"made for the other section", SignatureKind::OtherSection},
    {"made for a lower version", SignatureKind::LowerVersion},
    {"of the bare bytes", SignatureKind::BareBytes},
    {"by another key", SignatureKind::OtherKey},
    {"of a changed file", SignatureKind::ChangedFile},
};

// A signature of that kind, by TestKey() unless the kind says otherwise, for
// `content` offered in `section` as version `ver`.
std::string SignatureFor(SignatureKind kind, const std::string& content, UpdateSection section,
                         int ver);

// The versions a pending update is recorded for.
inline constexpr int kPendingUpdaterVersion = 3;
inline constexpr int kPendingProgramVersion = 2000;

// A pending update in `folder` as the update thread leaves it: the updater
// "update.exe" and the new program (under `newProgramName`), with signatures
// of `kind` for their sections and the versions above recorded in the
// folder's settings file.
void PlacePendingUpdate(const std::filesystem::path& folder, const std::string& updater,
                        const std::string& newProgram,
                        const std::string& newProgramName = "korrin.new",
                        SignatureKind kind = SignatureKind::Good);

}  // namespace updatetest

}  // namespace tessivar
