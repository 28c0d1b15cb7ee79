/*
 * Answers an assistive technology's questions about one scene control: its place in the tree, its
 * name, area and state, and what can be done with it. Answers are worked out from the control when
 * asked and not kept here, so a child index holds only as long as the children stay the same.
 * Parent and children come from AccessibleParentOf and AccessibleChildrenOf, which must agree on
 * one tree. The actions offered and the actions carried out rest on the same two tests, Pressable
 * and Focusable.
 */
#include "scene/SceneAccessibleControl.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

#include "scene/SceneAccessibleTree.h"
#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

QAccessibleInterface* InterfaceOf(TvxControl* control) {
  return QAccessible::queryAccessibleInterface(control);
}

// The picture's file name, or the notice shown in its place.
QString ViewerName(const TvxImageViewer& viewer) {
  if (!viewer.File().isEmpty()) return QFileInfo(viewer.File()).fileName();
  return viewer.Notice();
}

}  // namespace

ControlAccessible::ControlAccessible(TvxControl* control) : QAccessibleObject(control) {}

// The constructor takes nothing but a TvxControl, so the cast needs no type check. Once the
// control is destroyed, object() is null and so is this.
TvxControl* ControlAccessible::Control() const {
  return static_cast<TvxControl*>(object());
}

QWindow* ControlAccessible::window() const {
  return WindowOf(Control());
}

// A control with no accessible control above it hangs directly under the view, which joins the
// controls to the rest of the tree.
QAccessibleInterface* ControlAccessible::parent() const {
  if (TvxControl* above = AccessibleParentOf(Control())) return InterfaceOf(above);
  return QAccessible::queryAccessibleInterface(ViewOf(Control()));
}

int ControlAccessible::childCount() const {
  return static_cast<int>(AccessibleChildrenOf(Control()).size());
}

QAccessibleInterface* ControlAccessible::child(int index) const {
  const std::vector<TvxControl*> children = AccessibleChildrenOf(Control());
  // The caller may hold an index from an earlier childCount(), so one out of range gives null.
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return InterfaceOf(children[static_cast<std::size_t>(index)]);
}

// Compares the objects behind the interfaces, not the interfaces themselves. Null or an object
// that is not a direct child gives -1.
int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) return -1;
  const std::vector<TvxControl*> children = AccessibleChildrenOf(Control());
  const auto found = std::find(children.begin(), children.end(), child->object());
  return found != children.end() ? static_cast<int>(found - children.begin()) : -1;
}

// Takes screen coordinates and tests each direct child's bounding rectangle as it lies on the
// screen. It does not descend further: the caller asks the returned child in turn.
QAccessibleInterface* ControlAccessible::childAt(int x, int y) const {
  const std::vector<TvxControl*> children = AccessibleChildrenOf(Control());
  // The last child is drawn over the others.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (ScreenRect(*child, (*child)->boundingRect()).contains(x, y)) return InterfaceOf(*child);
  }
  return nullptr;
}

// Finds the focused control at any depth below this one, not just among its direct children. When
// this control has the focus itself the answer is null, and state() reports it instead.
QAccessibleInterface* ControlAccessible::focusChild() const {
  const QGraphicsScene* scene = Control()->scene();
  if (scene == nullptr || scene->focusItem() == nullptr) return nullptr;
  TvxControl* focused = AccessibleControlAt(scene->focusItem());
  if (focused == nullptr || focused == Control() || !Control()->isAncestorOf(focused))
    return nullptr;
  return InterfaceOf(focused);
}

// A name set through SetAccessibleName wins over what the control has of its own. Failing that, a
// button is read by its caption, or by its hint when it has none, and a control of no class
// handled here by its hint.
QString ControlAccessible::text(QAccessible::Text kind) const {
  const TvxControl* control = Control();
  const auto* button = qobject_cast<const TvxButton*>(control);
  switch (kind) {
    case QAccessible::Name:
      if (QString set = control->property(kAccessibleNameProperty).toString(); !set.isEmpty())
        return set;
      if (button != nullptr) return !button->Text().isEmpty() ? button->Text() : button->Hint();
      if (const auto* text = qobject_cast<const TvxText*>(control)) return text->Text();
      if (const auto* viewer = qobject_cast<const TvxImageViewer*>(control))
        return ViewerName(*viewer);
      return control->Hint();
    case QAccessible::Description:
      // A captioned button's hint says more than its caption.
      if (button != nullptr && !button->Text().isEmpty() && button->Hint() != button->Text())
        return button->Hint();
      return {};
    default:
      return {};
  }
}

QRect ControlAccessible::rect() const {
  return ScreenRect(Control(), Control()->boundingRect());
}

QAccessible::Role ControlAccessible::role() const {
  return AccessibleRoleOf(Control());
}

QAccessible::State ControlAccessible::state() const {
  const TvxControl* control = Control();
  QAccessible::State state;
  state.invisible = !control->isVisible();
  // Kept apart from `invisible`: an item can be visible to the scene and still lie outside what
  // the view shows.
  state.offscreen = !ShowsInView(control, control->boundingRect());
  state.focusable = Focusable();
  state.focused = control->hasFocus();
  if (const auto* button = qobject_cast<const TvxBitmapButton*>(control)) {
    // A bitmap button read in the PushButton role is not offered as selectable.
    state.selectable = role() != QAccessible::PushButton;
    state.selected = button->Marked();
  }
  if (role() == QAccessible::StaticText || role() == QAccessible::StatusBar) state.readOnly = true;
  return state;
}

// Offers the action interface only when actionNames() would have something to list. The explicit
// cast matters because the caller gets a bare void pointer, which must point at the action part of
// this object.
void* ControlAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ActionInterface && (Pressable() || Focusable()))
    return static_cast<QAccessibleActionInterface*>(this);
  return QAccessibleObject::interface_cast(type);
}

QStringList ControlAccessible::actionNames() const {
  QStringList names;
  if (Pressable()) names.append(pressAction());
  if (Focusable()) names.append(setFocusAction());
  return names;
}

// Tests the ability again along with the name, so an action that does not apply to this control is
// ignored. The queued press has the control as its context, so Qt drops it if the control is
// destroyed before the event loop gets there. Focus is set at once.
void ControlAccessible::doAction(const QString& actionName) {
  TvxControl* control = Control();
  if (actionName == pressAction() && Pressable()) {
    // Pressed after the call returns, as a click is after its release: what
    // it opens may run the event loop for its animations.
    QMetaObject::invokeMethod(
        control, [control] { emit control->Clicked(); }, Qt::QueuedConnection);
  } else if (actionName == setFocusAction() && Focusable()) {
    control->setFocus(Qt::OtherFocusReason);
  }
}

QStringList ControlAccessible::keyBindingsForAction(const QString&) const {
  return {};
}

bool ControlAccessible::Pressable() const {
  return qobject_cast<const TvxButton*>(Control()) != nullptr;
}

// Reads the item's flag on each call, so changing the flag changes both the state reported and the
// actions offered.
bool ControlAccessible::Focusable() const {
  return Control()->flags().testFlag(QGraphicsItem::ItemIsFocusable);
}

}  // namespace tessivar
