#include "scene/TvxFocusFrame.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

#include <limits>

#include "scene/TvxBitmapButton.h"
#include "scene/TvxControl.h"

namespace tessivar {

namespace {
constexpr double kFrameLineWidth = 1;
constexpr double kFrameCornerRadius = 3;
}  // namespace

// Drawn above the framed control's own children; it takes no mouse.
class TvxFocusFrame::FrameItem : public QGraphicsItem {
 public:
  FrameItem(TvxFocusFrame& owner, TvxControl& framed) : QGraphicsItem(&framed), FOwner(&owner) {
    setAcceptedMouseButtons(Qt::NoButton);
    setZValue(std::numeric_limits<double>::max());
    Refit();
  }
  ~FrameItem() override {
    if (FOwner != nullptr) FOwner->FrameGone();
  }
  FrameItem(const FrameItem&) = delete;
  FrameItem& operator=(const FrameItem&) = delete;

  // The owner goes first: nobody is left to tell.
  void Release() { FOwner = nullptr; }
  TvxControl* Framed() const { return static_cast<TvxControl*>(parentItem()); }
  void MoveTo(TvxControl& framed) {
    if (parentItem() != &framed) {
      // Where it was is drawn again: the view does not repaint a moved
      // child's old place beside every parent (the title buttons' corner).
      if (scene() != nullptr) scene()->update(sceneBoundingRect());
      setParentItem(&framed);
    }
    Refit();
  }
  // Follows the framed control's size.
  void Refit() {
    prepareGeometryChange();
    FRect = Framed()->FocusFrameRect();
  }

  QRectF boundingRect() const override {
    return FRect.adjusted(-kFrameLineWidth, -kFrameLineWidth, kFrameLineWidth, kFrameLineWidth);
  }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setPen(QPen(TvxBitmapButton::AccentColor(), kFrameLineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(FRect, kFrameCornerRadius, kFrameCornerRadius);
  }

 private:
  TvxFocusFrame* FOwner;
  QRectF FRect;
};

TvxFocusFrame::TvxFocusFrame(QGraphicsScene& scene) : FScene(scene) {
  connect(&FScene, &QGraphicsScene::focusItemChanged, this, &TvxFocusFrame::Follow);
}

TvxFocusFrame::~TvxFocusFrame() {
  if (FFrame == nullptr) return;
  FFrame->Release();
  delete FFrame;
}

void TvxFocusFrame::KeyboardUsed() {
  if (FKeyboardUsed) return;
  FKeyboardUsed = true;
  Follow();
}

void TvxFocusFrame::MouseUsed() {
  if (!FKeyboardUsed) return;
  FKeyboardUsed = false;
  Follow();
}

TvxControl* TvxFocusFrame::FramedControl() const {
  return FFrame != nullptr && FFrame->isVisible() ? FFrame->Framed() : nullptr;
}

void TvxFocusFrame::Follow() {
  // A focus item that is not on the screen (the window was not active when
  // it was hidden) has no frame either.
  auto* focused = dynamic_cast<TvxControl*>(FScene.focusItem());
  if (!FKeyboardUsed || focused == nullptr || !focused->isVisible()) {
    // The frame stays with the control it framed, hidden; it may be going
    // away with it just now.
    if (FFrame != nullptr) FFrame->hide();
    return;
  }
  if (FFrame == nullptr) {
    FFrame = new FrameItem(*this, *focused);  // owned by the control, as its child item
  } else {
    FFrame->MoveTo(*focused);
  }
  disconnect(FFramedResized);
  FFramedResized = connect(focused, &TvxControl::Resized, this, [this] {
    if (FFrame != nullptr) FFrame->Refit();
  });
  FFrame->show();
}

}  // namespace tessivar
