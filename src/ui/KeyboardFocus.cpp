/*
 * Turns key presses on the scene into focus moves and clicks. The event filter hands each press to
 * KeyPressed, which steps between areas with StepArea, moves inside one with MoveInArea or clicks
 * the focused control. Both moves end in Focus, and the scene's focus signal then comes back to
 * FocusChanged, which updates FRemembered and FLost, so mouse and keyboard share one record. The
 * areas' control lists are asked for anew at each use, so a remembered control counts only while
 * its area still lists it.
 */
#include "ui/KeyboardFocus.h"

#include <QEvent>
#include <QGraphicsScene>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

#include "scene/TvxControl.h"

namespace tessivar {

namespace {

// An enumerator's value is its place in the arrays, so the areas given to the constructor must
// stand in FocusArea's order.
std::size_t Index(FocusArea area) {
  return static_cast<std::size_t>(area);
}

// Where `control` stands among `controls`, or -1.
int PlaceOf(const std::vector<TvxControl*>& controls, const QGraphicsItem* control) {
  const auto found = std::find(controls.begin(), controls.end(), control);
  return found == controls.end() ? -1 : static_cast<int>(found - controls.begin());
}

}  // namespace

KeyboardFocus::KeyboardFocus(QGraphicsScene& scene, std::array<KeyboardArea, kFocusAreas> areas)
    : FScene(scene), FAreas(std::move(areas)) {
  FScene.installEventFilter(this);
  // The mouse moves the focus too: Tab comes back to what was clicked last.
  connect(&FScene, &QGraphicsScene::focusItemChanged, this, &KeyboardFocus::FocusChanged);
}

TvxControl* KeyboardFocus::Focused() const {
  // A control hidden while the window was not active keeps the focus item.
  auto* focused = dynamic_cast<TvxControl*>(FScene.focusItem());
  return focused != nullptr && focused->isVisible() ? focused : nullptr;
}

std::optional<std::size_t> KeyboardFocus::AreaOf(const QGraphicsItem* item) const {
  if (item == nullptr) return std::nullopt;
  for (std::size_t area = 0; area < kFocusAreas; ++area)
    if (PlaceOf(Area(area).controls(), item) >= 0) return area;
  return std::nullopt;
}

void KeyboardFocus::FocusChanged(QGraphicsItem* focused, QGraphicsItem* left) {
  if (focused == nullptr) {
    // Hidden, the control is no longer among its area's: it is the one
    // remembered there. Only compared, as it may be going away just now.
    const auto lost = std::find_if(
        FRemembered.begin(), FRemembered.end(),
        [left](const QPointer<TvxControl>& control) { return control && control.data() == left; });
    FLost = lost != FRemembered.end() ? *lost : nullptr;
    return;
  }
  // Focus landing anywhere, even outside the areas, cancels the pending return, so RegainLostFocus
  // does not pull it away later.
  FLost.clear();
  const std::optional<std::size_t> area = AreaOf(focused);
  // AreaOf found the item among the area's TvxControl pointers, so the downcast needs no check.
  if (area) FRemembered[*area] = static_cast<TvxControl*>(focused);
}

void KeyboardFocus::RegainLostFocus() {
  if (FLost && FLost->isVisible() && Focused() == nullptr) FLost->setFocus(Qt::OtherFocusReason);
}

void KeyboardFocus::FocusFirst(FocusArea area) {
  const std::vector<TvxControl*> controls = Area(Index(area)).controls();
  if (!controls.empty()) controls.front()->setFocus(Qt::OtherFocusReason);
}

void KeyboardFocus::FocusFirstUnlessTaken(FocusArea area) {
  if (Focused() == nullptr) FocusFirst(area);
}

void KeyboardFocus::FocusRemembered(FocusArea area) {
  const std::vector<TvxControl*> controls = Area(Index(area)).controls();
  if (controls.empty()) return;
  // Null when nothing was focused here yet or the control is gone; PlaceOf then answers -1 and the
  // first control is taken.
  TvxControl* remembered = FRemembered[Index(area)];
  (PlaceOf(controls, remembered) >= 0 ? remembered : controls.front())
      ->setFocus(Qt::OtherFocusReason);
}

void KeyboardFocus::Focus(TvxControl& control, std::size_t area, Qt::FocusReason reason) {
  control.setFocus(reason);
  if (Area(area).reveal) Area(area).reveal(control);
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &FScene && event->type() == QEvent::KeyPress &&
      KeyPressed(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

bool KeyboardFocus::KeyPressed(const QKeyEvent& key) {
  // Done before the focus is read, so this same key already acts on the regained control.
  RegainLostFocus();
  // Keypad keys carry a modifier of their own; without dropping it, keypad Enter would fail the
  // test for no modifiers below.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  // Combinations with these are shortcuts of someone else.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab) {
    StepArea(key.key() == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier) ? -1 : 1);
    return true;
  }
  if (modifiers != Qt::NoModifier) return false;
  TvxControl* focused = Focused();
  const std::optional<std::size_t> area = AreaOf(focused);
  // Tab was handled above, so it still leads out of an area whose other keys go to the viewer.
  if (!area || Area(*area).viewerKeys) return false;
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A held key presses once.
      if (!key.isAutoRepeat()) focused->Click();
      return true;
    default:
      return MoveInArea(key.key(), *focused, *area);
  }
}

void KeyboardFocus::StepArea(int direction) {
  const Qt::FocusReason reason = direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  const std::optional<std::size_t> from = AreaOf(Focused());
  const auto count = static_cast<int>(kFocusAreas);
  // Without a focus the first step lands on the first area (the last going back).
  int area = from ? static_cast<int>(*from) : (direction > 0 ? -1 : count);
  for (int step = 0; step < count; ++step) {
    // The added count keeps the remainder from going negative: back from area 0 gives (-1 + 5) % 5
    // = 4. The fifth step returns to the starting area.
    area = ((area + direction) % count + count) % count;
    const auto index = static_cast<std::size_t>(area);
    const std::vector<TvxControl*> controls = Area(index).controls();
    if (controls.empty()) continue;
    TvxControl* remembered = FRemembered[index];
    Focus(PlaceOf(controls, remembered) >= 0 ? *remembered : *controls.front(), index, reason);
    return;
  }
}

bool KeyboardFocus::MoveInArea(int key, TvxControl& focused, std::size_t area) {
  const std::vector<TvxControl*> controls = Area(area).controls();
  const int last = static_cast<int>(controls.size()) - 1;
  const int at = PlaceOf(controls, &focused);
  // 0 means the area has no rows and leaves Up and Down to others; otherwise at least 1, as Down
  // divides by it.
  const int columns = Area(area).columns ? std::max(1, Area(area).columns()) : 0;
  int to = at;
  switch (key) {
    case Qt::Key_Left:
      to = std::max(0, at - 1);
      break;
    case Qt::Key_Right:
      to = std::min(last, at + 1);
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = last;
      break;
    case Qt::Key_Up:
      if (columns == 0) return false;
      if (at - columns >= 0) to = at - columns;
      break;
    // With 10 controls in 4 columns, Down from 7 goes to min(9, 11) = 9; from 8, already in the
    // last row, it stays.
    case Qt::Key_Down:
      if (columns == 0) return false;
      // Into a shorter last row: its last control.
      if (at / columns < last / columns) to = std::min(last, at + columns);
      break;
    default:
      return false;
  }
  if (to != at) Focus(*controls[static_cast<std::size_t>(to)], area, Qt::OtherFocusReason);
  // Taken even at an edge where nothing moved, so the key does not go on to other watchers.
  return true;
}

}  // namespace tessivar
