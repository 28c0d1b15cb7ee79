/*
 * Shows a panel centred on a point, moves the keyboard focus into it and takes over the scene's
 * keys and outside clicks until it closes. Popup installs the panel as an event filter on its
 * scene, so eventFilter sees presses and keys before the scene acts on them. Keys go on to
 * KeyPressed, which steps the focus through the list from Buttons, clicks the focused one or
 * closes. ClosePopup undoes what Popup set up: it removes the filter, gives the focus back and
 * hides the panel.
 */
#include "scene/TvxMessagePopup.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace tessivar {

TvxMessagePopup::TvxMessagePopup(QGraphicsItem* parent) : TvxControl(parent) {
  // Z values order siblings only, so this puts it above the other children of its parent.
  setZValue(std::numeric_limits<double>::max());
  SetVisible(false);
}

void TvxMessagePopup::Popup(const QPointF& at) {
  double x = at.x() - Width() / 2;
  double y = at.y() - Height() / 2;
  if (auto* parent = dynamic_cast<TvxControl*>(parentItem())) {
    // Kept inside the parent: 100 wide in a parent of 300, a popup asked for at 20 gets -30 and
    // then 0, one at 290 gets 240 and then 200. The inner max keeps the upper bound from falling
    // below 0, which clamp does not allow, when the popup is larger than its parent.
    x = std::clamp(x, 0.0, std::max(0.0, parent->Width() - Width()));
    y = std::clamp(y, 0.0, std::max(0.0, parent->Height() - Height()));
  }
  SetPosition(x, y);
  SetVisible(true);
  QGraphicsScene* shown = scene();
  if (shown == nullptr) return;
  // Installing the same filter again does not double it, so a second Popup while open is harmless
  // here.
  shown->installEventFilter(this);
  QGraphicsItem* focused = shown->focusItem();
  // Opened again while open, it keeps what it gives the focus back to.
  if (focused == nullptr || !isAncestorOf(focused))
    FFocusBefore = focused != nullptr ? focused->toGraphicsObject() : nullptr;
  const std::vector<TvxControl*> buttons = Buttons();
  if (!buttons.empty()) buttons.front()->setFocus(Qt::PopupFocusReason);
}

void TvxMessagePopup::ClosePopup() {
  QGraphicsScene* shown = scene();
  if (shown != nullptr) {
    shown->removeEventFilter(this);
    // Given back before the popup hides, so the focus goes straight there.
    QGraphicsItem* focused = shown->focusItem();
    // Focus that has already moved outside the popup stays where it went.
    const bool hadTheFocus = focused != nullptr && isAncestorOf(focused);
    if (hadTheFocus && FFocusBefore && FFocusBefore->isVisible())
      FFocusBefore->setFocus(Qt::PopupFocusReason);
  }
  FFocusBefore.clear();
  SetVisible(false);
}

std::vector<TvxControl*> TvxMessagePopup::Buttons() const {
  std::vector<TvxControl*> buttons;
  // The children come in stacking order, which is thus the order the keys step through. A child of
  // a hidden item counts as hidden, so Popup shows itself before it asks for the buttons.
  for (QGraphicsItem* child : childItems()) {
    auto* button = dynamic_cast<TvxControl*>(child);
    if (button != nullptr && button->isVisible() && (button->flags() & ItemIsFocusable))
      buttons.push_back(button);
  }
  return buttons;
}

void TvxMessagePopup::StepFocus(int steps) {
  const std::vector<TvxControl*> buttons = Buttons();
  if (buttons.empty()) return;
  const int count = static_cast<int>(buttons.size());
  const auto focused = std::find(buttons.begin(), buttons.end(), scene()->focusItem());
  // With none focused, a step on starts at the first and a step back at the last.
  const int from = focused != buttons.end() ? static_cast<int>(focused - buttons.begin())
                                            : (steps > 0 ? -1 : count);
  // The remainder of a negative number is negative, hence the added count: of 3 buttons, a step
  // back from 0 gives -1, then 2.
  const int to = ((from + steps) % count + count) % count;
  buttons[static_cast<std::size_t>(to)]->setFocus(Qt::OtherFocusReason);
}

void TvxMessagePopup::PressFocused() {
  const std::vector<TvxControl*> buttons = Buttons();
  const auto focused = std::find(buttons.begin(), buttons.end(), scene()->focusItem());
  if (focused != buttons.end()) (*focused)->Click();
}

bool TvxMessagePopup::KeyPressed(const QKeyEvent& key) {
  const bool back = key.modifiers().testFlag(Qt::ShiftModifier);
  switch (key.key()) {
    case Qt::Key_Escape:
      ClosePopup();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Backtab:
      StepFocus(-1);
      return true;
    case Qt::Key_Tab:
      StepFocus(back ? -1 : 1);
      return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
      StepFocus(1);
      return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
      const std::vector<TvxControl*> buttons = Buttons();
      if (!buttons.empty())
        (key.key() == Qt::Key_Home ? buttons.front() : buttons.back())
            ->setFocus(Qt::OtherFocusReason);
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A held key presses once.
      if (!key.isAutoRepeat()) PressFocused();
      return true;
    default:
      return false;
  }
}

bool TvxMessagePopup::eventFilter(QObject*, QEvent* event) {
  if (!IsOpen()) return false;
  // Hidden with its parent, it is no longer there to be closed by the user.
  if (!isVisible()) {
    ClosePopup();
    return false;
  }
  switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseDoubleClick: {
      auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
      // A press inside goes on to the scene, so the buttons get their clicks.
      if (sceneBoundingRect().contains(mouse->scenePos())) return false;
      ClosePopup();
      // Taken: the press reaches nothing beneath, so it has no other effect.
      mouse->accept();
      return true;
    }
    case QEvent::KeyPress:
      if (!KeyPressed(*static_cast<QKeyEvent*>(event))) return false;
      event->accept();
      return true;
    default:
      return false;
  }
}

void TvxMessagePopup::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(QColor(0xFF, 0xFF, 0xFF, 0x60));
  painter->setBrush(QColor(0x28, 0x28, 0x28, 0xF0));
  // Half a unit in, the one-wide edge stays inside the bounding rectangle.
  painter->drawRoundedRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

}  // namespace tessivar
