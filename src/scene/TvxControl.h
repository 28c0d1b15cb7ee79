#pragma once

#include <QGraphicsObject>
#include <QMarginsF>
#include <QString>

#include <optional>

namespace tessivar {

// How a control is placed inside its parent when the parent is laid out.
// The bands are claimed in this order: MostTop and MostBottom first, then
// Top, Bottom, Left and Right (each in child order), and Client takes what
// is left. TopRight and BottomRight keep the control at the padding's
// distance from that corner; they, VertCenter and Center take no space.
// None leaves the control where it was put.
enum class TvxAlign {
  None,
  MostTop,
  MostBottom,
  Top,
  Bottom,
  Left,
  Right,
  Client,
  TopRight,
  BottomRight,
  VertCenter,
  Center
};

// The base of every scene object: a rectangle at a position inside its
// parent, with alignment, outer padding, visibility, opacity, hit testing,
// a hint shown on hover, mouse signals and float animations of named
// properties.
class TvxControl : public QGraphicsObject {
  Q_OBJECT

 public:
  explicit TvxControl(QGraphicsItem* parent = nullptr);

  double X() const { return pos().x(); }
  double Y() const { return pos().y(); }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  void SetPosition(double x, double y);
  void SetWidth(double width) { SetSize(width, FHeight); }
  void SetHeight(double height) { SetSize(FWidth, height); }
  void SetSize(double width, double height);
  void SetBounds(double x, double y, double width, double height);

  TvxAlign Align() const { return FAlign; }
  void SetAlign(TvxAlign align);
  // Space kept around the control when its parent aligns it.
  QMarginsF Padding() const { return FPadding; }
  void SetPadding(const QMarginsF& padding);

  // The control's own visibility flag; a hidden parent hides it as well.
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  double Opacity() const { return FOpacity; }
  // Device pixels per logical pixel of the view showing the control (1 when
  // none does yet): what a picture is decoded for to be drawn sharp.
  double DevicePixelRatio() const;
  // An opacity of 0 draws nothing but still takes the mouse.
  void SetOpacity(double value);

  // A control that is not hit-testable lets the mouse through to what lies
  // beneath it.
  bool HitTest() const { return FHitTest; }
  void SetHitTest(bool hitTest);

  QString Hint() const { return FHint; }
  void SetHint(const QString& hint) { FHint = hint; }

  // Does what a left click does: Clicked fires. The keyboard presses a
  // control with it.
  void Click() { emit Clicked(); }
  // Where the keyboard's focus frame is drawn while the control has the
  // focus, in its own coordinates: just outside it, unless a control has no
  // room around it.
  virtual QRectF FocusFrameRect() const;

  // Places the aligned children again; runs by itself when the size changes.
  void Realign();

  // Named float properties ("Position.X", "Position.Y", "Width", "Height",
  // "Opacity"; 3D layers add more). An unknown name reads as nothing and is
  // not written.
  virtual std::optional<double> FloatProperty(const QString& name) const;
  virtual bool SetFloatProperty(const QString& name, double value);

  // Animates a named property linearly from its current value to `target`
  // over `duration` seconds and returns at once. See TdxAnimationClock for
  // the rules.
  void AnimateFloat(const QString& name, double target, double duration);
  // The same, returning when the animation is over; the event loop keeps
  // running meanwhile.
  void AnimateFloatWait(const QString& name, double target, double duration);

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 signals:
  void Clicked();
  void DoubleClicked();
  void MouseDown(Qt::MouseButton button, QPointF position);
  void MouseMoved(QPointF position);
  void MouseEntered();
  void MouseLeft();
  // The width or the height changed.
  void Resized();

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
  void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

  // Called after the size changed, before the children are laid out again.
  virtual void SizeChanged() {}
  bool Hovered() const { return FHovered; }
  bool Pressed() const { return FPressed; }

 private:
  // Sets the geometry without asking the parent to lay out again.
  void ApplyBounds(const QRectF& bounds);
  void RealignParent();

  double FWidth = 0;
  double FHeight = 0;
  TvxAlign FAlign = TvxAlign::None;
  QMarginsF FPadding;
  bool FVisible = true;
  double FOpacity = 1;
  bool FHitTest = true;
  bool FHovered = false;
  bool FPressed = false;
  bool FRealigning = false;
  QString FHint;
};

}  // namespace tessivar
