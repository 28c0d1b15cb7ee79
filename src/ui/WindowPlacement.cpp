#include "ui/WindowPlacement.h"

#include <QGuiApplication>

namespace tessivar {

bool CompositorPlacesWindows() {
  // Qt's Wayland platforms are "wayland" and its variants ("wayland-egl"...).
  return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

}  // namespace tessivar
