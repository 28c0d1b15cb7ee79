/*
 * Pairs the new program in the application folder with its updater, and gives out their paths only
 * when both files verify against the signatures recorded for them.
 */
#include "update/PendingUpdate.h"

#include "app/Environment.h"
#include "app/Settings.h"
#include "catalogue/ProgramFileNames.h"
#include "platform/FileNameCase.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "update/UpdateSignature.h"

namespace tessivar {

std::optional<PendingUpdate> FindPendingUpdate(const std::string& publicKeyBase64) {
  const auto newProgram = platform::FindFileAnyCase(AppFolder, kNewProgramFile);
  const auto updater = platform::FindFileAnyCase(AppFolder, kUpdaterFile);
  // Either file can be there alone, as when the updater was installed but the program's download
  // failed; that is no update and logs nothing.
  if (!newProgram || !updater) return std::nullopt;
  const RecordedSignature updaterSignature = ReadUpdaterSignature();
  const RecordedSignature programSignature = ReadNewProgramSignature();
  // One failed check refuses both files.
  if (!VerifyUpdateSignature(*updater, UpdateSection::Update, updaterSignature.ver,
                             updaterSignature.sig, publicKeyBase64) ||
      !VerifyUpdateSignature(*newProgram, UpdateSection::App, programSignature.ver,
                             programSignature.sig, publicKeyBase64)) {
    platform::LogWarning(platform::kUpdateLog,
                         "pending update refused: its signatures do not verify");
    // The refused files stay in the folder, so later starts check them again.
    return std::nullopt;
  }
  return PendingUpdate{*updater, *newProgram};
}

}  // namespace tessivar
