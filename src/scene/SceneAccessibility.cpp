#include "scene/SceneAccessibility.h"

#include <QVariant>

#include "scene/SceneAccessibleControl.h"
#include "scene/SceneAccessibleStrip.h"
#include "scene/SceneAccessibleTree.h"
#include "scene/SceneAccessibleView.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"

namespace tessivar {

namespace {

// Asked for every object an assistive technology reaches, once per class
// of its class chain, most derived first; answers for the scene's own.
QAccessibleInterface* SceneAccessibleFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<TdxScene*>(object)) return new ViewAccessible(view);
  if (auto* strip = qobject_cast<TvxHorzImageListBox*>(object)) return new StripAccessible(strip);
  auto* control = qobject_cast<TvxControl*>(object);
  if (control != nullptr && StandsInAccessibleTree(control)) return new ControlAccessible(control);
  return nullptr;
}

}  // namespace

void InstallSceneAccessibility() {
  // Installing a factory twice would ask it twice.
  static const bool installed = [] {
    QAccessible::installFactory(SceneAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void SetAccessibleRole(TvxControl* control, QAccessible::Role role) {
  control->setProperty(kAccessibleRoleProperty, static_cast<int>(role));
}

void SetAccessibleName(TvxControl* control, const QString& name) {
  if (control->property(kAccessibleNameProperty).toString() == name) return;
  control->setProperty(kAccessibleNameProperty, name);
  AnnounceNameChanged(control);
}

void AnnounceNameChanged(TvxControl* control) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent event(control, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

}  // namespace tessivar
