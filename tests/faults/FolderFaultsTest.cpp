#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "faults/TmpfsMount.h"
#include "faults/WorkerRun.h"
#include "platform/FileDescriptor.h"
#include "sync/RecordingWindow.h"

namespace tessivar {

namespace faulttest {
namespace {

namespace fs = std::filesystem;
using synctest::WindowCall;

// A cache folder no file can be created in, with the earlier run's files in
// it. Root, whom file modes do not stop, gets a tmpfs on it that is made
// read-only once the files are copied in; anybody else gets mode 0555.
// Undone when it goes.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    if (::geteuid() == 0) {
      std::map<fs::path, std::string> files;
      for (const auto& entry : fs::directory_iterator(folder_))
        files[entry.path()] = testsupport::ReadFileBytes(entry.path());
      mount_ = std::make_unique<TmpfsMount>(folder_, std::size_t{1} << 20);
      if (!mount_->Mounted()) {
        why_ = "a tmpfs cannot be mounted on the cache folder: " + mount_->Error();
        return;
      }
      for (const auto& [path, content] : files) testsupport::WriteFileBytes(path, content);
      if (!mount_->MakeReadOnly()) why_ = "the tmpfs cannot be made read-only";
    } else {
      fs::permissions(folder_, fs::perms(0555));
      modeChanged_ = true;
    }
    if (why_.empty() && !RefusesNewFiles(folder_)) why_ = "files can still be created in it";
  }
  ~ReadOnlyFolder() {
    if (modeChanged_) fs::permissions(folder_, fs::perms(0755));
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Why the folder could not be made read-only; "" when it is.
  const std::string& Why() const { return why_; }

 private:
  fs::path folder_;
  std::unique_ptr<TmpfsMount> mount_;
  bool modeChanged_ = false;
  std::string why_;
};

// Writes a filler file in the folder until its file system has no room left.
void FillUp(const fs::path& folder) {
  const std::string path = (folder / "filler").string();
  const platform::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(file.IsOpen());
  const std::string page(4096, 'f');
  while (::write(file.Get(), page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
  }
}

// The server has a newer directory file and catalogue, which land in the
// application folder, but no image or picture can be added to the cache:
// the cached ones are still shown, unchanged, and nothing new is taken for
// a picture.
TEST(FolderFaults, ReadOnlyCacheFolderKeepsTheCachedFilesInUse) {
  WorkerRun run;
  run.PlaceEarlierRun();
  const ReadOnlyFolder readOnly(run.Folders().Cache());
  if (!readOnly.Why().empty()) GTEST_SKIP() << "No read-only cache folder: " << readOnly.Why();

  run.RunDirectoryAndCatalogue();
  run.RunPreviewsAndPictures();

  const std::string directory = run.NewContent(WorkerRun::kDirectoryPath);
  const std::string catalogue = run.NewContent(WorkerRun::kCataloguePath);
  synctest::RecordingWindow& window = run.Window();
  EXPECT_EQ(window.CallsOf({"StartUpdate", "BuildBlockBar", "LoadBlockImage"}),
            run.BlockBarCalls(directory, run.EarlierCopies().at(run.ButtonImage())));
  EXPECT_EQ(window.CallsOf({"CatalogueArrived"}),
            (std::vector<WindowCall>{{"CatalogueArrived", 0, run.Catalogue(), true, catalogue}}));
  EXPECT_EQ(window.CallsOf({"SetPreviewImage"}), run.CachedPreviewCalls());
  EXPECT_EQ(
      window.CallsOf({"ClearPictures", "AddStripPicture", "ShowLoading", "ShowDownloadsFailed"}),
      run.CachedPictureCalls());
  run.ExpectCachedFilesKept();
  EXPECT_EQ(testsupport::FolderEntries(run.Folders().Cache()),
            (std::set<std::string>{"blk.png", "011.jpg", "b1pic_new11.jpg"}));
  EXPECT_EQ(synctest::LcltOf(run.Catalogue(), 2), std::nullopt);
  run.ExpectNothingWrittenOutside();
}

// The application and cache folders share a volume with no room left: every
// download fails as it is written, and the earlier run stays in use.
TEST(FolderFaults, FullDiskKeepsTheEarlierRunInUse) {
  WorkerRun run;
  const TmpfsMount volume(run.Folders().Home(), std::size_t{256} << 10);
  if (!volume.Mounted()) GTEST_SKIP() << "No small volume to fill: " << volume.Error();
  run.Folders().MakeFolders();
  run.PlaceEarlierRun();
  FillUp(run.Folders().Home());

  run.RunDirectoryAndCatalogue();
  run.RunPreviewsAndPictures();

  run.ExpectEarlierRunInUse();
  run.ExpectNothingWrittenOutside();
}

}  // namespace
}  // namespace faulttest

}  // namespace tessivar
