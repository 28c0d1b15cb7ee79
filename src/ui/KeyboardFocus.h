#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QEvent;
class QGraphicsItem;
class QGraphicsScene;
class QKeyEvent;

namespace tessivar {

class TvxControl;

// The stops of Tab in the window, in their order.
enum class FocusArea { TitleButtons, BlockBar, Grid, Strip, ReturnButton };
inline constexpr std::size_t kFocusAreas = 5;

// What the keyboard finds in one area of the window.
struct KeyboardArea {
  // The area's controls shown now, in reading order; Tab passes over an area
  // that shows none.
  std::function<std::vector<TvxControl*>()> controls = {};
  // How many controls stand in a row, for Up and Down; none for an area of
  // one row.
  std::function<int()> columns = {};
  // Brings a control the keyboard moved to into view; none where every
  // control is in view.
  std::function<void(TvxControl&)> reveal = {};
  // The arrows, Home, End, Enter and Space go on to the viewer here: the
  // area is one control standing for the viewer's pictures.
  bool viewerKeys = false;
};

// The keyboard's way round the window. Tab and Shift+Tab go from area to
// area (to the control that had the focus last there, else the first), the
// arrows move inside an area (Up and Down by a row where it has rows), Home
// and End go to its first and last control, and Enter or Space does what a
// click on the focused control does. It moves the scene's own focus item, so
// what reads the focus (QGraphicsItem::hasFocus, the scene's
// focusItemChanged) follows it. A control that loses the focus by hiding
// (full screen hides the bars and the strip) has it again at the next key
// once it shows again. Keys it does not take go on to the other watchers of
// the scene, the viewer's keys among them.
class KeyboardFocus : public QObject {
 public:
  // Watches the keys of `scene`, ahead of the watchers installed before it.
  KeyboardFocus(QGraphicsScene& scene, std::array<KeyboardArea, kFocusAreas> areas);

  // Gives the first control `area` shows the focus (nothing when it shows none).
  void FocusFirst(FocusArea area);
  // The same, unless a control shown has the focus already.
  void FocusFirstUnlessTaken(FocusArea area);
  // Gives the focus back to the control of `area` that had it last, while
  // the area still shows it; else to the area's first.
  void FocusRemembered(FocusArea area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const KeyboardArea& Area(std::size_t index) const { return FAreas[index]; }
  // The control with the scene's focus while it is shown; nullptr otherwise.
  TvxControl* Focused() const;
  std::optional<std::size_t> AreaOf(const QGraphicsItem* item) const;
  // True when the key was the keyboard focus's.
  bool KeyPressed(const QKeyEvent& key);
  // The next area that shows a control, `direction` 1 on or -1 back.
  void StepArea(int direction);
  // Moves inside the focused control's area; false for a key that is not
  // the area's.
  bool MoveInArea(int key, TvxControl& focused, std::size_t area);
  void Focus(TvxControl& control, std::size_t area, Qt::FocusReason reason);
  // Follows the scene's focus: what it lands on is remembered in its area,
  // and an area's control it leaves for nothing may have it back.
  void FocusChanged(QGraphicsItem* focused, QGraphicsItem* left);
  // Gives the focus back to the control that lost it for nothing, once it
  // shows again.
  void RegainLostFocus();

  QGraphicsScene& FScene;
  const std::array<KeyboardArea, kFocusAreas> FAreas;
  std::array<QPointer<TvxControl>, kFocusAreas> FRemembered;
  QPointer<TvxControl> FLost;
};

}  // namespace tessivar
