#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>

#include "LoopWatchdog.h"
#include "support/MainFormProbe.h"

namespace tessivar {

class TvxBitmapButton;

enum class SelectionKind { Block, Category, Thumbnail };
inline constexpr int kSelectionKinds = 3;

const char* SelectionKindName(SelectionKind kind);

// What one selection cost the main thread while its handler ran: processor
// time of the thread and time on the clock, both with the frames its
// animations drew meanwhile (the clock also with their waits); and its
// busiest stretch without serving the event loop.
struct SelectionCost {
  Millis cpu;
  Millis wall;
  Stretch hold;
};

// Drives the window on its own event loop the way a restless user would: a
// random block, then a random category cell of it, then a few random
// thumbnails of that category, then the next block, one step per tick. Each
// selection goes through the handler a click on the control reaches.
class SelectionDriver {
 public:
  using Recorder = std::function<void(SelectionKind, SelectionCost)>;

  SelectionDriver(TFormMain& window, LoopWatchdog& watchdog, std::uint32_t seed,
                  std::chrono::milliseconds pace, Recorder record);
  SelectionDriver(const SelectionDriver&) = delete;
  SelectionDriver& operator=(const SelectionDriver&) = delete;

  void Start() { timer_.start(); }
  void Stop() { timer_.stop(); }

  // Waits that ran out: a block whose grid did not open, a category whose
  // pictures did not reach the strip.
  int BlocksNotOpened() const { return blocksNotOpened_; }
  int CategoriesWithoutPictures() const { return categoriesWithoutPictures_; }

 private:
  void Step();
  void SelectBlock();
  // Each answers false while what it needs has not arrived yet.
  bool SelectCategory();
  bool SelectThumbnail();
  void Measure(SelectionKind kind, const std::function<void()>& select);
  int Random(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  const TFormMainProbe window_;
  LoopWatchdog& watchdog_;
  std::mt19937 random_;
  Recorder record_;
  QTimer timer_;
  SelectionKind next_ = SelectionKind::Block;
  // A selection's handler can run a nested event loop (an animation waits in
  // one), in which the next tick must not start another selection.
  bool selecting_ = false;
  TvxBitmapButton* block_ = nullptr;
  QString category_;
  int thumbnailsLeft_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  int blocksNotOpened_ = 0;
  int categoriesWithoutPictures_ = 0;
};

}  // namespace tessivar
