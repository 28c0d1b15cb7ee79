/*
 * Combines a depth and two angles into one perspective transform, and lays a tinted rectangle over
 * the layer that grows stronger as it turns. Setter calls and named property writes meet in the
 * same setters, which store the value and rebuild the transform, so an animated layer behaves like
 * one moved by hand. A size change also rebuilds it, because the turn is about the centre of the
 * bounds.
 */
#include "scene/TdxGUIObjectLayer.h"

#include <QGraphicsRectItem>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <limits>

#include "scene/TdxScene.h"

namespace tessivar {

namespace {
// The viewer's distance from the layer's plane; QTransform::rotate about the
// X and Y axes projects from the same distance, so depth and turn agree.
constexpr double kViewerDistance = 1024.0;
// How dark a layer seen edge-on becomes (toward the ambient colour).
constexpr double kMaxShade = 0.6;
}  // namespace

TdxGUIObjectLayer::TdxGUIObjectLayer(QGraphicsItem* parent)
    : TvxControl(parent), FShade(new QGraphicsRectItem(this)) {
  SetHitTest(false);
  FShade->setPen(Qt::NoPen);
  // The largest z value stacks the tint above the layer's controls, so they darken too; taking no
  // mouse buttons, it lets presses through to them.
  FShade->setZValue(std::numeric_limits<double>::max());
  FShade->setAcceptedMouseButtons(Qt::NoButton);
  FShade->setVisible(false);
}

void TdxGUIObjectLayer::SetFill(const TvxBrush& fill) {
  FFill = fill;
  update();
}

void TdxGUIObjectLayer::SetPositionZ(double z) {
  // Nearer than the viewer cannot be drawn; stop just in front of it.
  FPositionZ = std::max(z, 1.0 - kViewerDistance);
  UpdateTransform();
}

void TdxGUIObjectLayer::SetRotateAngleX(double degrees) {
  FRotateAngleX = degrees;
  UpdateTransform();
}

void TdxGUIObjectLayer::SetRotateAngleY(double degrees) {
  FRotateAngleY = degrees;
  UpdateTransform();
}

std::optional<double> TdxGUIObjectLayer::FloatProperty(const QString& name) const {
  if (name == QLatin1String("Position.Z")) return FPositionZ;
  if (name == QLatin1String("RotateAngle.X")) return FRotateAngleX;
  if (name == QLatin1String("RotateAngle.Y")) return FRotateAngleY;
  return TvxControl::FloatProperty(name);
}

bool TdxGUIObjectLayer::SetFloatProperty(const QString& name, double value) {
  if (name == QLatin1String("Position.Z")) {
    SetPositionZ(value);
  } else if (name == QLatin1String("RotateAngle.X")) {
    SetRotateAngleX(value);
  } else if (name == QLatin1String("RotateAngle.Y")) {
    SetRotateAngleY(value);
  } else {
    return TvxControl::SetFloatProperty(name, value);
  }
  return true;
}

void TdxGUIObjectLayer::SizeChanged() {
  FShade->setRect(boundingRect());
  UpdateTransform();
}

void TdxGUIObjectLayer::UpdateTransform() {
  const QPointF centre = boundingRect().center();
  // Size falls with distance: a z of 0 gives 1, a z of 1024 gives 0.5. The limit in SetPositionZ
  // keeps the divisor at 1 or more.
  const double depthScale = kViewerDistance / (kViewerDistance + FPositionZ);
  QTransform transform;
  // Points pass through these calls from last to first: centre to origin, turn about Y, turn about
  // X, scale, then back into place.
  transform.translate(centre.x(), centre.y());
  transform.scale(depthScale, depthScale);
  transform.rotate(FRotateAngleX, Qt::XAxis);
  transform.rotate(FRotateAngleY, Qt::YAxis);
  transform.translate(-centre.x(), -centre.y());
  setTransform(transform);

  const double facing =
      std::abs(qCos(qDegreesToRadians(FRotateAngleX)) * qCos(qDegreesToRadians(FRotateAngleY)));
  // Facing is 1 head-on and 0 edge-on. A turn of 60 degrees about one axis gives 0.5, hence a
  // shade of 0.3.
  const double shade = (1.0 - facing) * kMaxShade;
  FShade->setVisible(shade > 0.01);
  QColor ambient = TdxScene::AmbientColorOf(scene());
  ambient.setAlphaF(static_cast<float>(shade));
  FShade->setBrush(ambient);
}

void TdxGUIObjectLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (FFill.IsNone()) return;
  painter->fillRect(boundingRect(), FFill.ForRect(boundingRect()));
}

}  // namespace tessivar
