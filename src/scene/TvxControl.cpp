/*
 * Gives a Qt graphics item a size and lays out its aligned children inside it. Size changes run
 * through ApplyBounds, which stores the size, calls SizeChanged, has Realign place the children
 * and then emits Resized; the public setters afterwards ask the parent to lay out again. Realign
 * places children with ApplyBounds rather than SetBounds, so its own placing goes down the tree
 * and does not ask the same parent again. Mouse and hover events keep the pressed and hovered
 * flags and come out as signals.
 */
#include "scene/TvxControl.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QToolTip>

#include <algorithm>

#include "scene/TdxAnimationClock.h"

namespace tessivar {

TvxControl::TvxControl(QGraphicsItem* parent) : QGraphicsObject(parent) {
  SetHitTest(true);
}

// Moves the control without any layout. An aligned control goes back to its place the next time
// its parent realigns, except that VertCenter keeps the new X.
void TvxControl::SetPosition(double x, double y) {
  setPos(x, y);
}

// With several views on the scene, the first one decides.
double TvxControl::DevicePixelRatio() const {
  if (scene() == nullptr || scene()->views().isEmpty()) return 1.0;
  return scene()->views().first()->devicePixelRatioF();
}

void TvxControl::SetSize(double width, double height) {
  SetBounds(X(), Y(), width, height);
}

void TvxControl::SetBounds(double x, double y, double width, double height) {
  // The bounds are stored first, because the parent's layout reads this control's width and height
  // from them.
  ApplyBounds(QRectF(x, y, width, height));
  RealignParent();
}

void TvxControl::ApplyBounds(const QRectF& bounds) {
  setPos(bounds.topLeft());
  // A layout can ask for a negative size: a Client with a padding of 60 on both sides in a parent
  // 100 wide would get -20, and gets 0.
  const double width = std::max(0.0, bounds.width());
  const double height = std::max(0.0, bounds.height());
  if (width == FWidth && height == FHeight) return;
  // Has to come before the new size is stored: boundingRect() is computed from FWidth and FHeight,
  // and the scene needs the old rectangle until it has been told.
  prepareGeometryChange();
  FWidth = width;
  FHeight = height;
  SizeChanged();
  Realign();
  emit Resized();
}

void TvxControl::SetAlign(TvxAlign align) {
  FAlign = align;
  RealignParent();
}

void TvxControl::SetPadding(const QMarginsF& padding) {
  FPadding = padding;
  RealignParent();
}

// FVisible is kept beside Qt's own flag because isVisible() is also false under a hidden parent.
// Realign goes by FVisible, so the children of a hidden control are still laid out.
void TvxControl::SetVisible(bool visible) {
  FVisible = visible;
  setVisible(visible);
  RealignParent();
}

void TvxControl::SetOpacity(double value) {
  // The value asked for is kept as it is: after SetOpacity(0), Opacity() reads 0 although the item
  // itself has 0.002.
  FOpacity = value;
  // Graphics View neither draws nor hit-tests an item below 0.001; just
  // above that, painting rounds to nothing while the item stays clickable.
  constexpr double kLeastClickableOpacity = 0.002;
  setOpacity(std::max(value, kLeastClickableOpacity));
}

void TvxControl::SetHitTest(bool hitTest) {
  FHitTest = hitTest;
  setAcceptedMouseButtons(hitTest ? Qt::AllButtons : Qt::NoButton);
  setAcceptHoverEvents(hitTest);
}

void TvxControl::RealignParent() {
  if (FAlign == TvxAlign::None) return;
  if (auto* parent = dynamic_cast<TvxControl*>(parentItem())) parent->Realign();
}

// Each band takes its strip off `free`, and the next one gets the rest. In a 200 x 100 control, a
// Top child 20 high with a padding of 2 lands at (2, 2), 196 x 20, and `free` then starts at y =
// 24. A Left child 50 wide without padding gets (0, 24), 50 x 76, which leaves a Client (50, 24),
// 150 x 76.
void TvxControl::Realign() {
  // A child's SizeChanged or Resized handler may resize one of its siblings, which asks for this
  // layout again. Such a request is dropped, not queued, so the layout cannot recurse.
  if (FRealigning) return;
  FRealigning = true;
  std::vector<TvxControl*> children;
  // childItems() comes in stacking order, so Z values as well as insertion order decide who comes
  // first within a band.
  for (QGraphicsItem* item : childItems()) {
    auto* child = dynamic_cast<TvxControl*>(item);
    if (child != nullptr && child->Visible() && child->Align() != TvxAlign::None) {
      children.push_back(child);
    }
  }
  QRectF free(0, 0, FWidth, FHeight);
  auto place = [&](TvxAlign band) {
    for (TvxControl* child : children) {
      if (child->Align() != band) continue;
      const QMarginsF p = child->Padding();
      const double w = child->Width();
      const double h = child->Height();
      switch (band) {
        case TvxAlign::MostTop:
        case TvxAlign::Top:
          child->ApplyBounds(QRectF(free.left() + p.left(), free.top() + p.top(),
                                    free.width() - p.left() - p.right(), h));
          // setTop moves the top edge alone and leaves the bottom where it is. `free` may turn
          // negative when the children need more than there is; ApplyBounds cuts the sizes at 0.
          free.setTop(free.top() + p.top() + h + p.bottom());
          break;
        case TvxAlign::MostBottom:
        case TvxAlign::Bottom:
          child->ApplyBounds(QRectF(free.left() + p.left(), free.bottom() - p.bottom() - h,
                                    free.width() - p.left() - p.right(), h));
          free.setBottom(free.bottom() - p.top() - h - p.bottom());
          break;
        case TvxAlign::Left:
          child->ApplyBounds(QRectF(free.left() + p.left(), free.top() + p.top(), w,
                                    free.height() - p.top() - p.bottom()));
          free.setLeft(free.left() + p.left() + w + p.right());
          break;
        case TvxAlign::Right:
          child->ApplyBounds(QRectF(free.right() - p.right() - w, free.top() + p.top(), w,
                                    free.height() - p.top() - p.bottom()));
          free.setRight(free.right() - p.left() - w - p.right());
          break;
        case TvxAlign::Client:
          // `free` is not reduced, so several Client children all lie over the same rectangle.
          child->ApplyBounds(free.marginsRemoved(p));
          break;
        case TvxAlign::TopRight:
          // Measured from the whole control and not from `free`: the bands placed before do not
          // push a corner child away.
          child->ApplyBounds(QRectF(FWidth - p.right() - w, p.top(), w, h));
          break;
        case TvxAlign::BottomRight:
          child->ApplyBounds(QRectF(FWidth - p.right() - w, FHeight - p.bottom() - h, w, h));
          break;
        case TvxAlign::VertCenter:
          child->ApplyBounds(QRectF(child->X(), (FHeight - h) / 2, w, h));
          break;
        case TvxAlign::Center:
          child->ApplyBounds(QRectF((FWidth - w) / 2, (FHeight - h) / 2, w, h));
          break;
        case TvxAlign::None:
          break;
      }
    }
  };
  // The order of this list is the order in which space is claimed. A new alignment needs an entry
  // here as well as a case above, or its children are not placed.
  for (TvxAlign band : {TvxAlign::MostTop, TvxAlign::MostBottom, TvxAlign::Top, TvxAlign::Bottom,
                        TvxAlign::Left, TvxAlign::Right, TvxAlign::Client, TvxAlign::TopRight,
                        TvxAlign::BottomRight, TvxAlign::VertCenter, TvxAlign::Center}) {
    place(band);
  }
  FRealigning = false;
}

std::optional<double> TvxControl::FloatProperty(const QString& name) const {
  if (name == QLatin1String("Position.X")) return X();
  if (name == QLatin1String("Position.Y")) return Y();
  if (name == QLatin1String("Width")) return Width();
  if (name == QLatin1String("Height")) return Height();
  if (name == QLatin1String("Opacity")) return Opacity();
  return std::nullopt;
}

// Width and Height lay out on each write that changes the size; the position only moves the item.
bool TvxControl::SetFloatProperty(const QString& name, double value) {
  if (name == QLatin1String("Position.X")) {
    setX(value);
  } else if (name == QLatin1String("Position.Y")) {
    setY(value);
  } else if (name == QLatin1String("Width")) {
    SetWidth(value);
  } else if (name == QLatin1String("Height")) {
    SetHeight(value);
  } else if (name == QLatin1String("Opacity")) {
    SetOpacity(value);
  } else {
    return false;
  }
  return true;
}

void TvxControl::AnimateFloat(const QString& name, double target, double duration) {
  TdxAnimationClock::Instance().Start(this, name, target, duration);
}

void TvxControl::AnimateFloatWait(const QString& name, double target, double duration) {
  TdxAnimationClock::Instance().StartAndWait(this, name, target, duration);
}

QRectF TvxControl::boundingRect() const {
  return QRectF(0, 0, FWidth, FHeight);
}

QRectF TvxControl::FocusFrameRect() const {
  // Clear of the control's own edge and of a mark drawn on it.
  constexpr double kOutside = 2.5;
  return boundingRect().adjusted(-kOutside, -kOutside, kOutside, kOutside);
}

void TvxControl::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// The QGraphicsItem default is left out on purpose: it ignores a press on an item that is neither
// movable nor selectable, and the release would then not arrive here.
void TvxControl::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  FPressed = true;
  update();
  emit MouseDown(event->button(), event->pos());
}

void TvxControl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
  const bool wasPressed = FPressed;
  FPressed = false;
  update();
  // A click needs the press and the release on this control. The flag was copied because it is
  // already cleared by now, so that a handler of Clicked sees the control released.
  if (wasPressed && event->button() == Qt::LeftButton && boundingRect().contains(event->pos())) {
    emit Clicked();
  }
}

// Qt sends this in place of the second press. FPressed stays false, so the release that follows
// emits no second Clicked: the sequence is Clicked, DoubleClicked, MouseDown.
void TvxControl::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
  // A double click is a press that reports the double click and no click.
  emit DoubleClicked();
  emit MouseDown(event->button(), event->pos());
}

void TvxControl::hoverEnterEvent(QGraphicsSceneHoverEvent* event) {
  FHovered = true;
  update();
  if (!FHint.isEmpty() && scene() != nullptr && !scene()->views().isEmpty()) {
    QToolTip::showText(event->screenPos(), FHint, scene()->views().first()->viewport());
  }
  emit MouseEntered();
}

void TvxControl::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  emit MouseMoved(event->pos());
}

void TvxControl::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
  FHovered = false;
  update();
  // hideText() takes down whatever tool tip is showing, so a control without a hint leaves it
  // alone.
  if (!FHint.isEmpty()) QToolTip::hideText();
  emit MouseLeft();
}

}  // namespace tessivar
