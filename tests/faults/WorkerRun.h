#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "faults/FaultFolders.h"
#include "support/ContentServer.h"
#include "support/QueueDispatcher.h"
#include "sync/HttpClient.h"
#include "sync/PreviewPassPool.h"
#include "sync/RecordingWindow.h"
#include "sync/ScheduleThread.h"

namespace tessivar {

namespace faulttest {

// No body may bring more than this in the suite: an endless body ends here.
inline constexpr std::uint64_t kTestCeiling = std::uint64_t{1} << 20;

// The workers' limits in the suite: a transfer that makes no progress fails
// after a second or two instead of a minute.
inline HttpTimeouts TestLimits() {
  return {.connect = std::chrono::seconds(10),
          .stall = std::chrono::seconds(1),
          .floorBytesPerSecond = 1024,
          .bodyCeiling = kTestCeiling};
}

// One block as an earlier good run left it, a content server that offers a
// newer version of it, and every download worker run on it the way the
// window runs them: the directory-file and catalogue workers first, then the
// preview pass and the picture scheduler on the catalogue then in place.
//
// The block "Block" (index 0) has the catalogue b1.db and the button image
// blk.png; its category "Cats" has picture 1, cached with its preview, and
// picture 2, neither cached.
class WorkerRun {
 public:
  WorkerRun();
  ~WorkerRun();
  WorkerRun(const WorkerRun&) = delete;
  WorkerRun& operator=(const WorkerRun&) = delete;

  static constexpr char kDirectoryPath[] = "ddf.txt";
  static constexpr char kImagePath[] = "img/blk.png";
  static constexpr char kCataloguePath[] = "db/b1.pak";
  static constexpr char kPreviewPath[] = "pre/2.jpg";
  static constexpr char kPicturePath[] = "pic/2.jpg";

  // The server paths the workers fetch (the cached picture and preview are
  // never asked for), and whether a path holds a packed file.
  static const std::vector<std::string>& FetchedPaths();
  static bool IsPacked(const std::string& path);

  const FaultFolders& Folders() const { return folders_; }
  synctest::RecordingWindow& Window() { return window_; }
  // Nothing once StopServer has run.
  testsupport::ContentServer* Server() { return server_.get(); }
  // Every URL now leads to a port where nothing listens.
  void StopServer() { server_.reset(); }

  // The files of the earlier good run, with their bytes by path.
  void PlaceEarlierRun();
  const std::map<std::string, std::string>& EarlierCopies() const { return earlier_; }
  // What the server offers at `path` when nothing goes wrong: the plain
  // text of a packed file (served packed), the bytes of an image.
  std::string NewContent(const std::string& path) const;

  // Runs the directory-file and the catalogue workers to their end. The run
  // starts here: what lies outside the two folders now must stay.
  void RunDirectoryAndCatalogue();
  // Runs the preview pass and the scheduler on the category until both
  // have done all they can, then stops them.
  void RunPreviewsAndPictures();

  std::string DirectoryFile() const { return folders_.AppFile("df.rar"); }
  std::string Catalogue() const { return folders_.AppFile("b1.db"); }
  std::string ButtonImage() const { return folders_.CacheFile("blk.png"); }
  std::string CachedPreview() const { return folders_.CacheFile("011.jpg"); }
  std::string CachedPicture() const { return folders_.CacheFile("b1pic_new11.jpg"); }

  // When every download of the run failed: the window was shown the earlier
  // run's directory file, button image, catalogue, preview and picture, all
  // still there byte for byte, picture 2 was never taken as fetched, and
  // the two folders hold nothing else.
  void ExpectEarlierRunInUse() const;
  // Nothing outside the two folders changed, and no file in them outgrew
  // the ceiling.
  void ExpectNothingWrittenOutside() const;
  // The earlier run's files in the cache folder, byte for byte.
  void ExpectCachedFilesKept() const;

  // The window steps of the directory-file worker when it uses this
  // directory file and hands over this button image.
  std::vector<synctest::WindowCall> BlockBarCalls(const std::string& directory,
                                                  const std::string& image) const;
  // The steps of the preview pass and the scheduler when neither picture 2
  // nor its preview could be fetched: the cached ones are shown all the same.
  std::vector<synctest::WindowCall> CachedPreviewCalls() const;
  std::vector<synctest::WindowCall> CachedPictureCalls() const;

 private:
  std::string DirectoryText(bool newer) const;
  std::string CatalogueBytes(bool newer) const;
  void StopWorkers();

  const apptest::SavedEnvironment savedEnvironment_;
  FaultFolders folders_;
  std::unique_ptr<testsupport::ContentServer> server_;
  // Each URL, kept for after the server stops.
  std::map<std::string, std::string> urls_;
  std::map<std::string, std::string> newContent_;
  std::map<std::string, std::string> earlier_;
  std::map<std::string, std::string> outsideAtStart_;
  testsupport::QueueDispatcher dispatcher_;
  synctest::RecordingWindow window_;
  std::unique_ptr<PreviewPassPool> previews_;
  std::unique_ptr<ScheduleThread> scheduler_;
};

}  // namespace faulttest

}  // namespace tessivar
