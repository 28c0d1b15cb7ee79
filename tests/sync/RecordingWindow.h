#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "sync/MainWindowPort.h"
#include "sync/PackedFile.h"

namespace synctest {

// One step a worker asked of the window (or of the program, for the start of
// the update worker), with the file it named as it was at that moment.
struct WindowCall {
  // "StartUpdate", "BuildBlockBar", "LoadBlockImage", "CatalogueArrived", "SetPreviewImage"
  std::string step;
  int blockIndex = -1;
  std::string path;
  bool fileExisted = false;
  std::string fileContent;
  int id = -1;              // the catalogue row, for SetPreviewImage
  std::string caption = "";  // for AddStripPicture

  bool operator==(const WindowCall&) const = default;
};

// The window of the worker tests: records every step in the order the steps
// arrive. The window steps run on the test's main thread but the update start
// on the worker's, so the record is locked; the finish count is atomic.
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
  void AddStripPicture(const std::string& caption, const std::string& path) override {
    Record("AddStripPicture", -1, path, -1, caption);
  }
  void ShowLoading() override { Record("ShowLoading", -1, ""); }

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

}  // namespace synctest
