#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPoint>
#include <QSize>

#include "scene/TvxFocusFrame.h"
#include "scene/TvxLayout.h"

class QGraphicsScene;

namespace tessivar {

// The widget the window is drawn in: a raster view over its own scene whose
// root fills the view and lays its layers out again on every resize. A press
// on a control that takes the focus gives it the focus; a press anywhere else
// leaves the focus where it is.
class TdxScene : public QGraphicsView {
  Q_OBJECT

 public:
  explicit TdxScene(QWidget* parent = nullptr);

  TvxLayout* Root() const { return FRoot; }

  QColor FillColor() const { return FFillColor; }
  void SetFillColor(const QColor& color);
  // The colour that surfaces turned away from the viewer fade toward.
  QColor AmbientColor() const { return FAmbientColor; }
  void SetAmbientColor(const QColor& color) { FAmbientColor = color; }
  static QColor AmbientColorOf(const QGraphicsScene* scene);

  // Lets the user move the window by dragging the scene where no control is.
  void SetAllowDrag(bool allow) { FAllowDrag = allow; }

  // The frame around the control with the keyboard's focus.
  const TvxFocusFrame& FocusFrame() const { return FFocusFrame; }

 protected:
  // The keys that move about the view show the focus frame.
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QGraphicsScene* FScene;  // owned by this widget (Qt parent)
  TvxLayout* FRoot;        // owned by the scene
  // Gone before the scene, with the frame it put on a control.
  TvxFocusFrame FFocusFrame;
  QColor FFillColor{0xFF, 0xFF, 0xFF};
  QColor FAmbientColor{0x20, 0x20, 0x20};
  bool FAllowDrag = false;
  bool FDragging = false;
  QPoint FDragStart;
  QPoint FWindowStart;
};

}  // namespace tessivar
