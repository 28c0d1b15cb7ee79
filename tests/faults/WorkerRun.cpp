/*
 * Sets up a content server holding newer files and, on request, an earlier run's files on disk,
 * then drives the real workers against both and checks what reached the window and the folders.
 * URLs are made first, since the directory and catalogue texts are built from them. The earlier
 * files' bytes are kept in a map by full path, which the later checks compare with the window's
 * calls and the disk. A test places the earlier run, runs the directory and catalogue workers,
 * then the preview and picture workers, and checks last.
 */
#include "faults/WorkerRun.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "app/Environment.h"
#include "support/CatalogueFixture.h"
#include "sync/GetBlocksThread.h"
#include "sync/GetDBThread.h"

namespace tessivar {

namespace faulttest {

namespace {

using synctest::WindowCall;

// Bytes with the zeros and high bytes of a real image, told apart by `seed`.
std::string ImageBytes(const std::string& seed) {
  std::string bytes = "\x89PNG\r\n\x1a\n" + seed;
  // Each seed in use starts with "new" or "earlier", so these 4000 bytes are the same within each
  // group and only the seed text in front tells two images apart. With 'n' (110), i = 0 gives a
  // zero, i = 1 gives 117 and i = 89 a zero again.
  for (int i = 0; i < 4000; ++i) bytes += static_cast<char>(i % 89 == 0 ? 0 : seed[0] + i * 7);
  return bytes;
}

}  // namespace

WorkerRun::WorkerRun() : server_(std::make_unique<testsupport::ContentServer>(folders_.Site())) {
  // The trailing slash matters: file names are appended to these globals as plain text.
  AppFolder = folders_.App().string() + "/";
  CacheFolder = folders_.Cache().string() + "/";
  // pic/3.jpg gets a URL for the newer catalogue's third row, but no content is added for it
  // below.
  for (const char* path : {kDirectoryPath, kImagePath, kCataloguePath, "pre/1.jpg", kPreviewPath,
                           "pic/1.jpg", kPicturePath, "pic/3.jpg"})
    urls_[path] = server_->Url(path);
  // Both builders look their URLs up with at(), which throws for a missing path, so urls_ must be
  // complete by now.
  newContent_[kDirectoryPath] = DirectoryText(/*newer=*/true);
  newContent_[kCataloguePath] = CatalogueBytes(/*newer=*/true);
  for (const char* path : {kImagePath, "pre/1.jpg", kPreviewPath, "pic/1.jpg", kPicturePath})
    newContent_[path] = ImageBytes(std::string("new ") + path);
  // The map keeps the unpacked bytes, which are what a worker should leave on disk; only the
  // server's copy is packed.
  for (const auto& [path, content] : newContent_)
    server_->AddFile(path, IsPacked(path) ? synctest::Packed(content) : content);
}

// Covers a test that ends early with workers still running; after a normal run there is nothing
// left to stop.
WorkerRun::~WorkerRun() {
  StopWorkers();
}

const std::vector<std::string>& WorkerRun::FetchedPaths() {
  static const std::vector<std::string> paths{kDirectoryPath, kImagePath, kCataloguePath,
                                              kPreviewPath, kPicturePath};
  return paths;
}

bool WorkerRun::IsPacked(const std::string& path) {
  return path == kDirectoryPath || path == kCataloguePath;
}

// Throws std::out_of_range for a path without content, such as pic/3.jpg.
std::string WorkerRun::NewContent(const std::string& path) const {
  return newContent_.at(path);
}

// Call it after any file system is mounted over the folders, or the mount hides these files. The
// checks that read earlier_ with at() throw if it was never called.
void WorkerRun::PlaceEarlierRun() {
  earlier_[DirectoryFile()] = DirectoryText(/*newer=*/false);
  earlier_[Catalogue()] = CatalogueBytes(/*newer=*/false);
  earlier_[ButtonImage()] = ImageBytes("earlier button");
  earlier_[CachedPreview()] = ImageBytes("earlier preview");
  earlier_[CachedPicture()] = ImageBytes("earlier picture");
  for (const auto& [path, content] : earlier_) testsupport::WriteFileBytes(path, content);
}

// Both versions name the same block and files; the extra status section only makes their bytes
// differ.
std::string WorkerRun::DirectoryText(bool newer) const {
  return "[BLOCK]\nnum=1\n[bk1]\ntxt=Block\ndb=b1.db\ndurl=" + urls_.at(kCataloguePath) +
         "\nmurl=" + urls_.at(kImagePath) + "\nimg=blk.png\n" +
         (newer ? "[status]\ntext0=newer\n" : "");
}

// Built in a folder of its own: nothing of it may show in the watched folders.
std::string WorkerRun::CatalogueBytes(bool newer) const {
  const testsupport::TempFolder scratch;
  const std::string file = scratch / "b1.db";
  // Row 1 records a local file, so its picture comes from the cache. Row 2 has none and must be
  // fetched; the checks read its local path to see that a failed fetch recorded nothing.
  std::vector<synctest::PictureRow> rows{
      {1, "Block", "Cats", urls_.at("pic/1.jpg"), "one", CachedPicture()},
      {2, "Block", "Cats", urls_.at(kPicturePath), "two", std::nullopt}};
  // The new row is in "Dogs", while the picture run selects "Cats", so the expected picture calls
  // are the same with either catalogue.
  if (newer) rows.push_back({3, "Block", "Dogs", urls_.at("pic/3.jpg"), "three", std::nullopt});
  synctest::WritePictureCatalogue(file, rows);
  // Each picture's preview sits beside it on the server.
  fixture::RunSql(file, "update pic_new set durl=replace(URLT, '/pic/', '/pre/')");
  return testsupport::ReadFileBytes(file);
}

void WorkerRun::RunDirectoryAndCatalogue() {
  // Taken before a worker starts, so what the test itself put there, such as a filler file in the
  // home folder, is not counted as written by a worker.
  outsideAtStart_ = folders_.Outside();
  // Counting from the present total lets the wait below look for just the two workers launched
  // here.
  const int finished = window_.FinishedWorkers();
  GetBlocksThread::Launch(window_, DirectoryFile(), urls_.at(kDirectoryPath),
                          window_.UpdateStarter(), TestLimits(), window_.FinishHook());
  GetDBThread::Launch(window_, 0, urls_.at(kCataloguePath), Catalogue(), TestLimits(),
                      window_.FinishHook());
  ASSERT_TRUE(dispatcher_.RunUntil([&] { return window_.FinishedWorkers() == finished + 2; }))
      << "a worker did not end";
}

void WorkerRun::RunPreviewsAndPictures() {
  previews_ = std::make_unique<PreviewPassPool>(window_, TestLimits());
  previews_->AddBlock(0, Catalogue());
  scheduler_ = std::make_unique<ScheduleThread>(window_, TestLimits());
  window_.Select({Catalogue(), "pic_new", "Block", "Cats", ""});
  scheduler_->AssignTask(Catalogue(), "pic_new", "Block", "Cats", "");
  // EXPECT rather than ASSERT, so that a timeout still goes on to stop the workers.
  EXPECT_TRUE(dispatcher_.RunUntil([&] {
    return (previews_->WaitingForPass(0) || previews_->Ended(0)) && scheduler_->Idle();
  })) << "a worker did not finish its work";
  StopWorkers();
}

// Runs the window's steps while they stop, so a worker waiting in one is not
// left hanging.
void WorkerRun::StopWorkers() {
  // Both are told to stop before either is waited for. A null pointer means that worker was not
  // started or is already gone, so a repeated call does nothing.
  if (previews_) previews_->Stop();
  if (scheduler_) scheduler_->Stop();
  EXPECT_TRUE(dispatcher_.RunUntil([&] {
    return (!previews_ || previews_->Finished()) && (!scheduler_ || scheduler_->Finished());
  })) << "a worker did not stop";
  previews_.reset();
  scheduler_.reset();
}

void WorkerRun::ExpectEarlierRunInUse() const {
  EXPECT_EQ(window_.CallsOf({"StartUpdate", "BuildBlockBar", "LoadBlockImage"}),
            BlockBarCalls(earlier_.at(DirectoryFile()), earlier_.at(ButtonImage())));
  EXPECT_EQ(window_.CallsOf({"CatalogueArrived"}),
            (std::vector<WindowCall>{
                {"CatalogueArrived", 0, Catalogue(), true, earlier_.at(Catalogue())}}));
  EXPECT_EQ(window_.CallsOf({"SetPreviewImage"}), CachedPreviewCalls());
  EXPECT_EQ(
      window_.CallsOf({"ClearPictures", "AddStripPicture", "ShowLoading", "ShowDownloadsFailed"}),
      CachedPictureCalls());
  // Comparing inside EXPECT_TRUE keeps thousands of image bytes out of a failure message.
  for (const auto& [path, content] : earlier_)
    EXPECT_TRUE(testsupport::ReadFileBytes(path) == content) << path << " has changed";
  EXPECT_EQ(synctest::LcltOf(Catalogue(), 2), std::nullopt);
  // No part of a failed download is left to take up room either.
  std::set<std::string> files;
  for (const auto& folder : {folders_.App(), folders_.Cache()})
    for (const std::string& name : testsupport::FolderEntries(folder))
      files.insert((folder / name).string());
  std::set<std::string> earlierFiles;
  for (const auto& [path, content] : earlier_) earlierFiles.insert(path);
  // Comparing whole sets catches a missing earlier file as well as a leftover one.
  EXPECT_EQ(files, earlierFiles);
}

// Needs RunDirectoryAndCatalogue first, which takes the snapshot compared here.
void WorkerRun::ExpectNothingWrittenOutside() const {
  EXPECT_EQ(folders_.Outside(), outsideAtStart_);
  EXPECT_LE(folders_.LargestFile(), kTestCeiling);
}

void WorkerRun::ExpectCachedFilesKept() const {
  // Files in the application folder are passed over, because the newer directory file and
  // catalogue may rightly replace them there.
  for (const auto& [path, content] : earlier_)
    if (path.starts_with(folders_.Cache().string())) {
      EXPECT_TRUE(testsupport::ReadFileBytes(path) == content) << path << " has changed";
    }
}

// The caller supplies the bytes because the paths stay the same whether the earlier or the newer
// file is in use.
std::vector<WindowCall> WorkerRun::BlockBarCalls(const std::string& directory,
                                                 const std::string& image) const {
  return {{"StartUpdate", -1, DirectoryFile(), true, directory},
          {"BuildBlockBar", -1, DirectoryFile(), true, directory},
          {"LoadBlockImage", 0, ButtonImage(), true, image}};
}

// One call only: row 2's preview could not be fetched or stored, so it must not reach the window.
std::vector<WindowCall> WorkerRun::CachedPreviewCalls() const {
  return {{"SetPreviewImage", 0, CachedPreview(), true, earlier_.at(CachedPreview()), 1}};
}

// The order counts in the comparison: the cached picture has to appear before the loading
// indicator starts.
std::vector<WindowCall> WorkerRun::CachedPictureCalls() const {
  return {{"ClearPictures", -1, "", false, ""},
          {"AddStripPicture", -1, CachedPicture(), true, earlier_.at(CachedPicture()), 1, "one"},
          {"ShowLoading", -1, "", false, ""},
          // The other picture's fetch ended without it: the loading
          // indicator stops over the cached one.
          {"ShowDownloadsFailed", -1, "", false, ""}};
}

}  // namespace faulttest

}  // namespace tessivar
