#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sync/MainWindowPort.h"
#include "ui/PassingStatus.h"
#include "ui/StatusRotation.h"

namespace tessivar {

class TvxText;

// The status bar at the bottom of the window: the site's status texts take
// turns in it, and news, the failed-downloads message and the word on the
// content server go in out of turn, the last two passing again. Time is read
// from a tick count that the owner gives (milliseconds, wrapping at 32 bits),
// so a test can own the clock.
class StatusBarPage {
 public:
  using TickSource = std::function<std::uint32_t()>;

  StatusBarPage(TvxText& statusText, TickSource ticks);

  // What the bar shows now.
  QString Text() const;
  // The site's status texts, in the order they take turns.
  const std::vector<std::string>& StatusTexts() const { return FStatusTexts; }

  // The first call starts the rotation's clock; later calls do nothing.
  void StartRotation();
  // The bar's part of the 500 ms timer's work: the first tick starts the
  // rotation's clock (unless StartRotation did), a passing text that has
  // stood a whole period goes, and the next status text shows when it is due.
  void Tick();

  // The site's status texts, shown in turn from the next tick on.
  void AppendStatusTexts(const std::vector<std::string>& texts);
  // Puts a text in the bar at once, ahead of the rotating texts.
  void ShowStatusOutOfTurn(const QString& text);
  // News from the message server, in the content's code page; empty news
  // shows nothing.
  void ShowNews(const std::string& text);
  // Says that a category's pictures all failed to download, until the
  // message passes.
  void ShowDownloadsFailed();
  // Takes the failed-downloads message out of the bar, if it stands.
  void EndPassingStatus();
  // What the bar says once the directory file's download has ended: without
  // any file, that the window keeps trying (until a file comes from the
  // server); with an earlier copy, once, that the content is offline.
  void DirectoryFileFetched(MainWindowPort::DirectoryFileSource source);

 private:
  // Shows `text` out of turn as the passing text of `passing`.
  void ShowPassing(PassingStatus& passing, const QString& text);
  // What a passing text gave back, if anything, goes into the bar.
  void Restore(const std::optional<QString>& restored);

  TvxText* const StatusText;
  TickSource FTicks;
  std::vector<std::string> FStatusTexts;
  StatusRotation FStatusRotation;
  // The failed-downloads message, with what it replaced.
  PassingStatus FPassingStatus;
  // The word that the window keeps trying, with what it replaced.
  PassingStatus FRetryStatus;
};

}  // namespace tessivar
