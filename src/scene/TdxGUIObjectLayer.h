#pragma once

#include "scene/TvxBrush.h"
#include "scene/TvxControl.h"

class QGraphicsRectItem;

namespace tessivar {

// A layer of controls that can stand in depth: "Position.Z" moves it away
// from the viewer (farther is smaller) and "RotateAngle.X"/"RotateAngle.Y"
// turn it about its own centre, drawn with a perspective transform. At 90
// degrees the layer is edge-on and shows nothing; past 90 degrees it shows
// its back, which is its front mirrored, so a half turn and back again
// reads as one continuous card. While turned it is shaded toward the
// scene's ambient colour.
class TdxGUIObjectLayer : public TvxControl {
  Q_OBJECT

 public:
  explicit TdxGUIObjectLayer(QGraphicsItem* parent = nullptr);

  void SetFill(const TvxBrush& fill);

  double PositionZ() const { return FPositionZ; }
  double RotateAngleX() const { return FRotateAngleX; }
  double RotateAngleY() const { return FRotateAngleY; }
  void SetPositionZ(double z);
  void SetRotateAngleX(double degrees);
  void SetRotateAngleY(double degrees);

  std::optional<double> FloatProperty(const QString& name) const override;
  bool SetFloatProperty(const QString& name, double value) override;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void SizeChanged() override;

 private:
  void UpdateTransform();

  TvxBrush FFill;
  double FPositionZ = 0;
  double FRotateAngleX = 0;
  double FRotateAngleY = 0;
  QGraphicsRectItem* FShade;  // owned by the layer as its child item
};

}  // namespace tessivar
