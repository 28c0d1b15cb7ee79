#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/CatalogueFixture.h"
#include "support/TempFolder.h"
#include "sync/MainWindowPort.h"
#include "sync/PackedFile.h"

namespace tessivar {

namespace synctest {

// One step a worker asked of the window (or of the program, for the start of
// the update worker), with the file it named as it was at that moment.
struct WindowCall {
  // "StartUpdate", "BuildBlockBar", "LoadBlockImage", "CatalogueArrived", "SetPreviewImage",
  // "ClearPictures", "AddStripPicture", "ShowLoading", "ShowDownloadsFailed"
  std::string step;
  int blockIndex = -1;
  std::string path;
  bool fileExisted = false;
  std::string fileContent;
  int id = -1;               // the catalogue row, for SetPreviewImage and AddStripPicture
  std::string caption = "";  // for AddStripPicture

  bool operator==(const WindowCall&) const = default;
};

// A call in a test's failure message: the file's bytes by their count only.
inline void PrintTo(const WindowCall& call, std::ostream* out) {
  *out << call.step << "(" << call.blockIndex << ", \"" << call.path << "\", "
       << (call.fileExisted ? std::to_string(call.fileContent.size()) + " bytes" : "no file")
       << ", id " << call.id << ", \"" << call.caption << "\")";
}

// The window of the worker tests: records every step in the order the steps
// arrive. The steps, the update start among them, run on the test's main
// thread; the record is locked all the same, since a test reads it while
// workers run, and the finish count is atomic.
class RecordingWindow : public MainWindowPort {
 public:
  void BuildBlockBar(const std::string& directoryFile) override {
    Record("BuildBlockBar", -1, directoryFile);
  }
  void LoadBlockImage(int blockIndex, const std::string& imagePath) override {
    Record("LoadBlockImage", blockIndex, imagePath);
    if (failingImageLoads_ > 0) {
      --failingImageLoads_;
      throw std::runtime_error("the image cannot be loaded");
    }
  }
  void CatalogueArrived(int blockIndex, const std::string& catalogFile) override {
    Record("CatalogueArrived", blockIndex, catalogFile);
  }

  bool SetPreviewImage(int blockIndex, int id, const std::string& imagePath) override {
    Record("SetPreviewImage", blockIndex, imagePath, id);
    if (onPreviewImage_) onPreviewImage_(id);
    return true;
  }

  Task CurrentSelection() override { return selection_; }
  // What CurrentSelection answers from now on (main thread).
  void Select(Task selection) { selection_ = std::move(selection); }

  void ClearPictures() override { Record("ClearPictures", -1, ""); }
  void AddStripPicture(const std::string& caption, const std::string& path,
                       std::int32_t rowId) override {
    Record("AddStripPicture", -1, path, rowId, caption);
  }
  void ShowLoading() override { Record("ShowLoading", -1, ""); }
  void ShowDownloadsFailed() override { Record("ShowDownloadsFailed", -1, ""); }
  // Kept apart from the steps: it names no file, and each directory-file
  // download tells it once.
  void DirectoryFileFetched(DirectoryFileSource source) override {
    std::lock_guard lock(mutex_);
    directorySources_.push_back(source);
  }
  std::vector<DirectoryFileSource> DirectorySources() const {
    std::lock_guard lock(mutex_);
    return directorySources_;
  }

  // Runs inside every SetPreviewImage step, on the main thread while the
  // worker waits, with the row's ID; it may throw as a broken image would.
  void OnPreviewImage(std::function<void(int id)> action) { onPreviewImage_ = std::move(action); }

  // The next `count` LoadBlockImage steps throw, as a broken image file would.
  void FailImageLoads(int count) { failingImageLoads_ = count; }

  // For GetBlocksThread's update-worker seam.
  std::function<void(const std::string&)> UpdateStarter() {
    return [this](const std::string& directoryFile) { Record("StartUpdate", -1, directoryFile); };
  }

  // For a worker's finish hook; FinishedWorkers counts the workers gone.
  std::function<void()> FinishHook() {
    return [this] { ++finishedWorkers_; };
  }
  int FinishedWorkers() const { return finishedWorkers_; }

  std::vector<WindowCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls of these steps only, in order: the part one worker had.
  std::vector<WindowCall> CallsOf(const std::vector<std::string>& steps) const {
    std::vector<WindowCall> chosen;
    for (WindowCall& call : Calls())
      if (std::find(steps.begin(), steps.end(), call.step) != steps.end())
        chosen.push_back(std::move(call));
    return chosen;
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> steps;
    for (const WindowCall& call : Calls()) steps.push_back(call.step);
    return steps;
  }

 private:
  void Record(std::string step, int blockIndex, const std::string& path, int id = -1,
              std::string caption = "") {
    std::error_code unreadable;  // a file that cannot be examined is recorded as missing
    const bool existed = std::filesystem::is_regular_file(path, unreadable);
    WindowCall call{std::move(step),
                    blockIndex,
                    path,
                    existed,
                    existed ? testsupport::ReadFileBytes(path) : "",
                    id,
                    std::move(caption)};
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<WindowCall> calls_;
  std::vector<DirectoryFileSource> directorySources_;
  Task selection_;                           // main thread only
  int failingImageLoads_ = 0;                // main thread only
  std::function<void(int)> onPreviewImage_;  // main thread only
  std::atomic<int> finishedWorkers_{0};
};

// `plain` in the packed form the content server delivers.
inline std::string Packed(const std::string& plain) {
  const testsupport::TempFolder scratch;
  testsupport::WriteFileBytes(scratch / "plain", plain);
  if (!PackFile(scratch / "plain", scratch / "packed"))
    throw std::runtime_error("cannot pack the test content");
  return testsupport::ReadFileBytes(scratch / "packed");
}

// A packed file whose stream no decoder accepts: its range coder does not
// start at zero.
inline std::string DamagedPacked(const std::string& plain) {
  std::string packed = Packed(plain);
  packed[9] = 0x55;
  return packed;
}

// One row of a catalogue's picture table, as the picture workers read it.
struct PictureRow {
  int id;
  std::string t1;
  std::string t2;
  std::optional<std::string> urlt;
  std::string kt;
  std::optional<std::string> lclt;  // nullopt: NULL
};

// A catalogue file with a picture table holding these rows, in this order.
inline void WritePictureCatalogue(const std::string& path, const std::vector<PictureRow>& rows) {
  fixture::CatalogueWriter writer(path);
  for (const PictureRow& row : rows)
    writer.Add({.id = row.id,
                .t1 = row.t1,
                .t2 = row.t2,
                .t3 = "",
                .urlt = row.urlt,
                .kt = row.kt,
                .lclt = row.lclt});
  writer.Commit();
}

// LCLT of row `id`; nullopt for NULL or a missing row.
inline std::optional<std::string> LcltOf(const std::string& catalogue, int id) {
  const fixture::Database db = fixture::OpenDatabase(catalogue);
  const fixture::Statement select =
      fixture::Prepare(db.get(), "select LCLT from pic_new where ID=?");
  sqlite3_bind_int(select.get(), 1, id);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(select.get(), 0);
  if (text == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text));
}

}  // namespace synctest

}  // namespace tessivar
