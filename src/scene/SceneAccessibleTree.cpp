/*
 * Works out the accessible tree from the graphics items at each call and stores none of it, so it
 * follows items as they are shown, hidden or moved. Whether a control stands in the tree rests on
 * its role alone, and both the walk down to children and the walk up to a parent skip items
 * without one. The geometry helpers go from item to scene to viewport, and ScreenRect() on to the
 * screen.
 */
#include "scene/SceneAccessibleTree.h"

#include <QGraphicsScene>
#include <QVariant>
#include <QWidget>

#include "scene/TdxScene.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

// The role of a control by its class alone.
QAccessible::Role RoleOfClass(const TvxControl* control) {
  if (qobject_cast<const TvxButtonStrip*>(control) != nullptr) return QAccessible::PageTabList;
  if (qobject_cast<const TvxFramedScrollBox*>(control) != nullptr ||
      qobject_cast<const TvxHorzImageListBox*>(control) != nullptr)
    return QAccessible::List;
  if (qobject_cast<const TvxImageViewer*>(control) != nullptr) return QAccessible::Graphic;
  if (qobject_cast<const TvxMessagePopup*>(control) != nullptr) return QAccessible::PopupMenu;
  if (qobject_cast<const TvxText*>(control) != nullptr) return QAccessible::StaticText;
  return QAccessible::NoRole;
}

// A button is a tab of a tab list and an item of a list.
QAccessible::Role ButtonRole(const TvxControl* button) {
  // This calls back into AccessibleRoleOf() for the controls above, and ends because each step
  // moves up. A button in a panel without a role inside a scroll box finds the box's List role and
  // becomes a ListItem.
  const TvxControl* parent = AccessibleParentOf(button);
  switch (parent != nullptr ? AccessibleRoleOf(parent) : QAccessible::NoRole) {
    case QAccessible::PageTabList:
      return QAccessible::PageTab;
    case QAccessible::List:
      return QAccessible::ListItem;
    default:
      return QAccessible::PushButton;
  }
}

bool HoldsAccessibleChildren(QAccessible::Role role) {
  return role == QAccessible::PageTabList || role == QAccessible::List ||
         role == QAccessible::PopupMenu;
}

void CollectAccessibleChildren(const QGraphicsItem* item, std::vector<TvxControl*>& children) {
  for (QGraphicsItem* child : item->childItems()) {
    // Skips the whole branch: below a hidden item Qt shows nothing either.
    if (!child->isVisible()) continue;
    auto* control = qobject_cast<TvxControl*>(child->toGraphicsObject());
    // A control that stands in the tree ends the descent; what lies below it is listed by its own
    // interface.
    if (control != nullptr && StandsInAccessibleTree(control))
      children.push_back(control);
    else
      CollectAccessibleChildren(child, children);
  }
}

}  // namespace

QAccessible::Role AccessibleRoleOf(const TvxControl* control) {
  const QVariant set = control->property(kAccessibleRoleProperty);
  // A role set on the control outranks its class. NoRole set here takes the control out, and its
  // children move up to the next one standing above.
  if (set.isValid()) return static_cast<QAccessible::Role>(set.toInt());
  if (qobject_cast<const TvxButton*>(control) != nullptr) return ButtonRole(control);
  return RoleOfClass(control);
}

std::vector<TvxControl*> AccessibleChildrenOf(const QGraphicsItem* item) {
  std::vector<TvxControl*> children;
  const auto* control = qobject_cast<const TvxControl*>(item->toGraphicsObject());
  // The strip's items are no controls; its interface lists them.
  const bool passedThrough = control == nullptr || !StandsInAccessibleTree(control);
  // An item that does not stand in the tree is searched whatever it is; one that does, only if its
  // role groups others, so a text lists nothing.
  if (passedThrough || (qobject_cast<const TvxHorzImageListBox*>(control) == nullptr &&
                        HoldsAccessibleChildren(AccessibleRoleOf(control))))
    CollectAccessibleChildren(item, children);
  return children;
}

TvxControl* AccessibleParentOf(const TvxControl* control) {
  for (QGraphicsItem* above = control->parentItem(); above != nullptr;
       above = above->parentItem()) {
    auto* candidate = qobject_cast<TvxControl*>(above->toGraphicsObject());
    if (candidate != nullptr && StandsInAccessibleTree(candidate)) return candidate;
  }
  return nullptr;
}

TvxControl* AccessibleControlAt(QGraphicsItem* item) {
  // Starts at the item itself, unlike AccessibleParentOf(), and takes nullptr, as a scene without
  // a focus item gives.
  for (; item != nullptr; item = item->parentItem()) {
    auto* control = qobject_cast<TvxControl*>(item->toGraphicsObject());
    if (control != nullptr && StandsInAccessibleTree(control)) return control;
  }
  return nullptr;
}

TdxScene* ViewOf(const QGraphicsItem* item) {
  if (item->scene() == nullptr) return nullptr;
  // TdxScene is itself a view; other kinds of view on the same scene are passed over.
  for (QGraphicsView* view : item->scene()->views())
    if (auto* scene = qobject_cast<TdxScene*>(view)) return scene;
  return nullptr;
}

QWindow* WindowOf(const QGraphicsItem* item) {
  const TdxScene* view = ViewOf(item);
  return view != nullptr ? view->window()->windowHandle() : nullptr;
}

QRect ScreenRect(const QGraphicsItem* item, const QRectF& area) {
  const TdxScene* view = ViewOf(item);
  if (view == nullptr) return {};
  // Rounded outwards, so a partly covered pixel counts: 10.4 to 20.2 becomes 10 to 21.
  const QRect inView =
      view->viewportTransform().mapRect(item->mapRectToScene(area)).toAlignedRect();
  return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

bool ShowsInView(const QGraphicsItem* item, const QRectF& area) {
  const TdxScene* view = ViewOf(item);
  if (view == nullptr || !item->isVisible()) return false;
  QRectF shown = item->mapRectToScene(area);
  for (const QGraphicsItem* above = item->parentItem(); above != nullptr;
       above = above->parentItem()) {
    // Cut by each clipping ancestor in turn: a row at 300 to 340 in a box that spans 0 to 200 ends
    // up empty, even where the viewport reaches further.
    if (above->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape))
      shown = shown.intersected(above->sceneBoundingRect());
  }
  shown = shown.intersected(view->mapToScene(view->viewport()->rect()).boundingRect());
  return !shown.isEmpty();
}

}  // namespace tessivar
