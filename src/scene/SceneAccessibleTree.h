#pragma once

#include <QAccessible>
#include <QRect>
#include <QRectF>

#include <vector>

class QGraphicsItem;
class QWindow;

namespace tessivar {

class TdxScene;
class TvxControl;

// How the scene's item tree is shown to assistive technologies: only the
// controls a user reads or presses stand in it (buttons, texts, the viewer,
// the strip and the containers that group them); the layouts, layers and
// panels between them are passed through.

// The dynamic property that holds a role set for one control.
inline constexpr char kAccessibleRoleProperty[] = "tessivarAccessibleRole";
// The one that holds a name set for one control.
inline constexpr char kAccessibleNameProperty[] = "tessivarAccessibleName";

// The role `control` is read as, or NoRole when it does not stand in the tree.
QAccessible::Role AccessibleRoleOf(const TvxControl* control);
inline bool StandsInAccessibleTree(const TvxControl* control) {
  return AccessibleRoleOf(control) != QAccessible::NoRole;
}

// The visible controls standing in the tree right below `item`, in the
// scene's order; none below a control whose role holds no children.
std::vector<TvxControl*> AccessibleChildrenOf(const QGraphicsItem* item);
// The nearest control above `control` standing in the tree; nullptr when
// the view is its accessible parent.
TvxControl* AccessibleParentOf(const TvxControl* control);
// The control standing in the tree that `item` is or lies in; nullptr for none.
TvxControl* AccessibleControlAt(QGraphicsItem* item);

// The view showing `item`; nullptr while none does.
TdxScene* ViewOf(const QGraphicsItem* item);
QWindow* WindowOf(const QGraphicsItem* item);
// `area`, in the item's own coordinates, on the screen; empty without a view.
QRect ScreenRect(const QGraphicsItem* item, const QRectF& area);
// Whether any of `area` shows in the view: it may be scrolled away or
// clipped by a scroll box.
bool ShowsInView(const QGraphicsItem* item, const QRectF& area);

}  // namespace tessivar
