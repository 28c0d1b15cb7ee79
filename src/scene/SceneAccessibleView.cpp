/*
 * Makes the view the root of the accessible tree, with the topmost standing controls as its
 * children. The children are collected anew at each call, so an index holds only until the scene
 * changes. Focus changes in the scene are turned into events for the nearest standing control.
 */
#include "scene/SceneAccessibleView.h"

#include <QGraphicsScene>

#include <algorithm>

#include "scene/SceneAccessibleTree.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"

namespace tessivar {

namespace {

// The focus event for the control `item` is or lies in; for the strip, for
// its selected picture.
void AnnounceFocus(QGraphicsItem* item) {
  TvxControl* control = AccessibleControlAt(item);
  if (control == nullptr) return;
  QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(control);
  if (focused == nullptr) return;
  if (auto* strip = qobject_cast<TvxHorzImageListBox*>(control)) {
    // With no picture selected, child() gives nullptr and the strip itself is announced.
    if (QAccessibleInterface* selected = focused->child(strip->ItemIndex())) focused = selected;
  }
  QAccessibleEvent event(focused, QAccessible::Focus);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

ViewAccessible::ViewAccessible(TdxScene* view) : QAccessibleWidget(view, QAccessible::Client) {
  // Connects to the scene the view has at this moment, so that must be set before; the connection
  // ends with the view.
  QObject::connect(view->scene(), &QGraphicsScene::focusItemChanged, view,
                   [](QGraphicsItem* focused) {
                     if (focused != nullptr) AnnounceFocus(focused);
                   });
}

TdxScene* ViewAccessible::View() const {
  return static_cast<TdxScene*>(widget());
}

int ViewAccessible::childCount() const {
  return static_cast<int>(AccessibleChildrenOf(View()->Root()).size());
}

QAccessibleInterface* ViewAccessible::child(int index) const {
  const std::vector<TvxControl*> children = AccessibleChildrenOf(View()->Root());
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
}

int ViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) return -1;
  const std::vector<TvxControl*> children = AccessibleChildrenOf(View()->Root());
  // Matched by QObject, so an interface without one, such as a strip's picture, gives -1.
  const auto found = std::find(children.begin(), children.end(), child->object());
  return found != children.end() ? static_cast<int>(found - children.begin()) : -1;
}

QAccessibleInterface* ViewAccessible::childAt(int x, int y) const {
  const std::vector<TvxControl*> children = AccessibleChildrenOf(View()->Root());
  // From the last to the first, since later items are drawn over earlier ones: where two overlap,
  // the upper one is found.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (ScreenRect(*child, (*child)->boundingRect()).contains(x, y))
      return QAccessible::queryAccessibleInterface(*child);
  }
  return nullptr;
}

QAccessibleInterface* ViewAccessible::focusChild() const {
  TvxControl* focused = AccessibleControlAt(View()->scene()->focusItem());
  if (focused == nullptr) return nullptr;
  // Its place in the tree: the view's child that holds it.
  for (TvxControl* above = AccessibleParentOf(focused); above != nullptr;
       above = AccessibleParentOf(above))
    focused = above;
  return QAccessible::queryAccessibleInterface(focused);
}

}  // namespace tessivar
