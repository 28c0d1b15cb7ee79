#pragma once

#include <cstdint>
#include <string>

#include "sync/Task.h"

namespace tessivar {

// The main window as the worker threads see it. Workers never touch the window
// itself: each step here is called by a worker through platform::Synchronize,
// so it runs on the main thread while the worker waits. The window implements
// it; tests implement it with a recording fake.
//
// It holds the steps of the workers written so far; each further worker adds
// the steps it needs here.
class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;

  // Builds the block bar from the directory file now in place at that path,
  // and starts the catalogue download of every block that has one.
  virtual void BuildBlockBar(const std::string& directoryFile) = 0;

  // Loads the image file into the picture of the block button at that index,
  // when such a button exists and the file is there.
  virtual void LoadBlockImage(int blockIndex, const std::string& imagePath) = 0;

  // The block's catalogue file is in place: the window starts the block's
  // preview pass, marks the block ready and opens it if the user is
  // waiting for it.
  virtual void CatalogueArrived(int blockIndex, const std::string& catalogFile) = 0;

  // Puts the preview image of row `id` into its cell when that block's grid
  // is the one on screen; a file that is not a readable image leaves the cell
  // empty. True: the block's preview pass goes on.
  virtual bool SetPreviewImage(int blockIndex, int id, const std::string& imagePath) = 0;

  // The user's selection: catalogue file, table, T1, T2 and T3 of what the
  // window shows.
  virtual Task CurrentSelection() = 0;

  // Empties the thumbnail strip and clears the viewer's picture.
  virtual void ClearPictures() = 0;

  // Adds a picture file with its caption to the thumbnail strip, at the place
  // of its catalogue row `rowId` among those shown, so the strip reads in the
  // catalogue's order whatever order the pictures arrive in.
  virtual void AddStripPicture(const std::string& caption, const std::string& path,
                               std::int32_t rowId) = 0;

  // Shows the loading indicator until the next picture arrives in the strip.
  virtual void ShowLoading() = 0;

  // Every download of the category shown has failed and it has no cached
  // picture: stops the loading indicator and tells the user.
  virtual void ShowDownloadsFailed() = 0;

  // Where the directory file of this download came from: the server (fresh,
  // or confirmed unchanged), an earlier run's copy because the server could
  // not be reached, or nowhere, which leaves the run without content. Told
  // once per directory-file download, before anything is built from it.
  enum class DirectoryFileSource { Server, EarlierCopy, None };
  virtual void DirectoryFileFetched(DirectoryFileSource source) = 0;
};

}  // namespace tessivar
