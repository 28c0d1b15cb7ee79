#pragma once

#include <QApplication>
#include <QColor>
#include <QDeadlineTimer>
#include <QGraphicsItem>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include <functional>

namespace tessivar {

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

// The box, in the item's own coordinates, of the pixels the item paints
// itself (children not included) that `counts` takes (every pixel it paints,
// by default), wherever it paints them: inside its bounding rectangle or past
// it by up to `margin` pixels on any side.
inline QRectF PaintedArea(
    QGraphicsItem& item,
    const std::function<bool(const QColor&)>& counts =
        [](const QColor& c) { return c.alpha() > 0; },
    int margin = 200) {
  const QRectF box = item.boundingRect();
  QImage canvas(box.size().toSize() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.translate(margin - box.left(), margin - box.top());
    QStyleOptionGraphicsItem option;
    item.paint(&painter, &option, nullptr);
  }
  QRect found;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (counts(canvas.pixelColor(x, y))) found |= QRect(x, y, 1, 1);
    }
  }
  if (found.isNull()) return {};
  return QRectF(found).translated(box.left() - margin, box.top() - margin);
}

}  // namespace scenetest

}  // namespace tessivar
