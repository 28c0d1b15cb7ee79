/*
 * Plays a user who opens a random block, then one of its categories, then a few of that category's
 * pictures, and starts over with another block. Each timer tick attempts at most one selection,
 * and `next_` holds the kind that is due. A category or picture that is not there yet is tried
 * again on later ticks until `deadline_` passes; the miss is then counted and a new block chosen.
 * The selections go through Measure, which times them and hands the figures to the recorder.
 */
#include "SelectionDriver.h"

#include <utility>
#include <vector>

#include "scene/TvxBitmapButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "ui/TImageDBPreview.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

using Clock = std::chrono::steady_clock;

// How long a block may take to open and a category to bring its first
// pictures before the driver moves on.
constexpr auto kWaitBound = std::chrono::seconds(15);
constexpr int kMostThumbnails = 4;

}  // namespace

const char* SelectionKindName(SelectionKind kind) {
  switch (kind) {
    case SelectionKind::Block:
      return "block";
    case SelectionKind::Category:
      return "category";
    case SelectionKind::Thumbnail:
      return "thumbnail";
  }
  return "";
}

// Only sets the interval and the connection; the timer is not started here.
SelectionDriver::SelectionDriver(TFormMain& window, LoopWatchdog& watchdog, std::uint32_t seed,
                                 std::chrono::milliseconds pace, Recorder record)
    : window_(window), watchdog_(watchdog), random_(seed), record_(std::move(record)) {
  timer_.setInterval(pace);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
}

void SelectionDriver::Step() {
  // A selection can run a nested event loop in which this timer fires again; `selecting_` keeps
  // that tick from starting a second selection inside the first.
  if (selecting_ || window_.BlockBar().BlockButtons().empty()) return;
  selecting_ = true;
  switch (next_) {
    case SelectionKind::Block:
      SelectBlock();
      break;
    case SelectionKind::Category:
      if (SelectCategory()) {
        next_ = SelectionKind::Thumbnail;
      } else if (Clock::now() > deadline_) {
        ++blocksNotOpened_;
        next_ = SelectionKind::Block;
      }
      break;
    case SelectionKind::Thumbnail:
      if (SelectThumbnail()) {
        // With three left, three successful ticks pass before the next block. The deadline is not
        // renewed between them: it still counts from the category's click.
        if (--thumbnailsLeft_ == 0) next_ = SelectionKind::Block;
      } else if (Clock::now() > deadline_) {
        ++categoriesWithoutPictures_;
        next_ = SelectionKind::Block;
      }
      break;
  }
  selecting_ = false;
}

void SelectionDriver::SelectBlock() {
  // Kept because SelectCategory waits until this very block is the last one opened.
  block_ = window_.BlockBar().BlockButtons().at(
      static_cast<std::size_t>(Random(static_cast<int>(window_.BlockBar().BlockButtons().size()))));
  Measure(SelectionKind::Block, [this] { emit block_->Clicked(); });
  next_ = SelectionKind::Category;
  // Set after the click has been handled, so a slow handler does not use up the waiting time.
  deadline_ = Clock::now() + kWaitBound;
}

bool SelectionDriver::SelectCategory() {
  // The grid is the block's once the block is the last one opened.
  if (window_.BlockBar().LastOpenedBlock() != block_) return false;
  // Only visible cells can be picked. With none, the caller sees false and tries again on a later
  // tick.
  std::vector<TvxBitmapButton*> cells;
  for (const TPreviewCell& cell : window_.Grid()->Cells())
    if (cell.button->Visible()) cells.push_back(cell.button);
  if (cells.empty()) return false;
  TvxBitmapButton* cell =
      cells.at(static_cast<std::size_t>(Random(static_cast<int>(cells.size()))));
  category_ = cell->Text();
  Measure(SelectionKind::Category, [cell] { emit cell->Clicked(); });
  thumbnailsLeft_ = 1 + Random(kMostThumbnails);
  deadline_ = Clock::now() + kWaitBound;
  return true;
}

bool SelectionDriver::SelectThumbnail() {
  // The strip may still hold the previous category's pictures; a picture's
  // caption starts with its category's name.
  TvxHorzImageListBox& strip = *window_.Viewer().Controls().HorzImageListBox1;
  // Gathered anew on each call, since the strip may have filled further. The same picture can be
  // picked twice.
  std::vector<int> items;
  for (int item = 0; item < strip.Count(); ++item)
    if (strip.ItemText(item).startsWith(category_)) items.push_back(item);
  if (items.empty()) return false;
  const int item = items.at(static_cast<std::size_t>(Random(static_cast<int>(items.size()))));
  Measure(SelectionKind::Thumbnail, [&strip, item] { strip.SetItemIndex(item); });
  return true;
}

// Covers only what runs before `select` returns; work it leaves for later rounds of the event loop
// is not in the figures. The three figures are read before `record_` is called, so the recorder's
// own time stays out of them.
void SelectionDriver::Measure(SelectionKind kind, const std::function<void()>& select) {
  const Millis cpuBefore = ThreadCpuTime();
  const Clock::time_point wallBefore = Clock::now();
  watchdog_.Mark();
  select();
  record_(kind,
          {ThreadCpuTime() - cpuBefore, Clock::now() - wallBefore, watchdog_.LongestSinceMark()});
}

}  // namespace tessivar
