#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sync/HttpClient.h"
#include "sync/MainWindowPort.h"

namespace tessivar {

// Cache file name of one preview image: the block index, the row's ID and the
// last segment of its URL, run together ("057a.jpg"); "" when that is not a
// plain file name, so a server cannot steer the write out of the cache folder.
std::string PreviewImageFileName(std::int32_t blockIndex, std::int32_t id, const std::string& url);

// The preview images of one block: fetches them into the cache folder and
// hands each to the window, one pass over the block's list at a time. The
// list is read once, by the first pass. A cached image that keeps the
// validators the server gave with it is revalidated by the first pass that
// reaches it in a run; one without them is offered without a request.
//
// Not a thread of its own: a pool thread runs the pass, and may pause it
// between two entries to take another block's first. One thread at a time.
class PreviewPass {
 public:
  enum class Progress {
    // The pass reached the end of the list, or the window asked for no more.
    Done,
    // `pause` answered true: Resume goes on with the next entry.
    Paused,
    // The block has no list: nothing to show for it in this run.
    NoList,
  };

  // `window` is reached through synchronised steps only.
  PreviewPass(MainWindowPort& window, std::int32_t blockIndex, std::string catalogPath);

  // Goes on with the pass where it stood. `stopped` ends it after the entry
  // in hand (the caller's `http` ends a download in hand at once) and makes
  // the window's steps do nothing; `pause` is asked after each entry handed
  // over. An error the window raises for a cached image is passed on: the
  // block is not to be offered again.
  Progress Resume(HttpClient& http, const std::function<bool()>& stopped,
                  const std::function<bool()>& pause);

  // Any thread, while the pass runs: once the entry in hand is done, the pass
  // begins again from the first entry. Several requests make one restart.
  void AskRestart() { restart_ = true; }
  // True when a restart was asked and not taken by the pass; clears it.
  bool TakeRestart() { return restart_.exchange(false); }
  // While no thread runs the pass: the next Resume begins a new pass.
  void Rewind() { nextEntry_ = 0; }

 private:
  void ReadList();
  // True when the pass looks for a restart and for goOn_ next: the image
  // was offered, or a restart came during its request.
  bool HandOver(HttpClient& http, std::size_t entry, const std::function<bool()>& stopped);
  // Hands the entry at currentId_ / currentFile_ to the window; sets goOn_.
  void OfferImage(const std::function<bool()>& stopped);
  // True when the copy of the entry at currentFile_ is offered without a
  // request: asked about once this run already, or keeping no validators.
  bool CopySettled(std::size_t entry);
  bool FetchAndOffer(HttpClient& http, std::size_t entry, const std::function<bool()>& stopped);
  void FetchIntoCache(HttpClient& http, const std::string& url);

  MainWindowPort& window_;
  const std::int32_t blockIndex_;
  const std::string catalogPath_;

  bool listRead_ = false;
  std::vector<std::int32_t> ids_;
  std::vector<std::string> urls_;
  // Per entry: its copy needs no request for the rest of the run.
  std::vector<bool> copySettled_;

  std::size_t nextEntry_ = 0;
  std::atomic<bool> restart_{false};
  bool goOn_ = false;
  std::int32_t currentId_ = 0;
  std::string currentFile_;
};

}  // namespace tessivar
