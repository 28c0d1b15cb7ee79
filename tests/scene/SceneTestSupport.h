#pragma once

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace scenetest {

// Runs the event loop until `done` holds or a generous bound passes.
inline bool WaitFor(const std::function<bool()>& done, int boundMs = 10000) {
  QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Delivers one mouse event to a widget at a point of its own coordinates.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The bounding box of the pixels of an image that are (or, with `other`,
// are not) of a colour.
inline QRect PixelsOf(const QImage& image, const QColor& color, bool other = false) {
  QRect found;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      if ((argb.pixelColor(x, y) == color) != other) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

inline QRect PixelsOtherThan(const QImage& image, const QColor& color) {
  return PixelsOf(image, color, true);
}

}  // namespace scenetest
