#pragma once

#include <QMetaObject>
#include <QObject>

class QGraphicsScene;

namespace tessivar {

class TvxControl;

// The keyboard's focus frame: a thin line in the accent colour around the
// control that has the scene's focus. As on the desktops, it shows once the
// keyboard has moved about the view (Tab or an arrow key) and goes at the
// next mouse press, so a mouse user never sees it; the focus itself moves
// either way. The frame is an item of the framed control's own, so it moves,
// turns and is clipped with it.
class TvxFocusFrame : public QObject {
  Q_OBJECT

 public:
  explicit TvxFocusFrame(QGraphicsScene& scene);
  ~TvxFocusFrame() override;
  TvxFocusFrame(const TvxFocusFrame&) = delete;
  TvxFocusFrame& operator=(const TvxFocusFrame&) = delete;

  // The keyboard moved about the view: the frame shows from now on.
  void KeyboardUsed();
  // The mouse was pressed: the frame goes until the keyboard is used again.
  void MouseUsed();
  // The control the frame is drawn around; nullptr while it shows nowhere.
  TvxControl* FramedControl() const;

 private:
  class FrameItem;
  // Puts the frame on the focus item, or takes it off the screen.
  void Follow();
  void FrameGone() { FFrame = nullptr; }

  QGraphicsScene& FScene;
  bool FKeyboardUsed = false;
  FrameItem* FFrame = nullptr;  // owned by the control it frames, as its child item
  QMetaObject::Connection FFramedResized;
};

}  // namespace tessivar
