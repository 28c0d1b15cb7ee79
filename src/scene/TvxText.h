#pragma once

#include <QFont>

#include "scene/TvxBrush.h"
#include "scene/TvxControl.h"

namespace tessivar {

// One line of text, drawn with a solid colour or a gradient and aligned
// inside the control (vertically centred). It never draws past its box: a
// text too wide for it ends in an ellipsis, or, when the control shrinks to
// fit, is drawn in a smaller font first.
class TvxText : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxText(QGraphicsItem* parent = nullptr);

  QString Text() const { return FText; }
  void SetText(const QString& text);
  void SetFill(const TvxBrush& fill);
  void SetColor(const QColor& color) { SetFill(TvxBrush::Solid(color)); }
  void SetFontSize(double pixels);
  void SetBold(bool bold);
  QFont Font() const { return FFont; }
  // Horizontal placement of the text: Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
  void SetTextAlign(Qt::Alignment align);
  // Fonts differ between machines: a designed text that must show whole (a
  // name on a fixed spot) takes a smaller size where the font runs wider.
  void SetShrinkToFit(bool shrink);

  // The width the text takes when drawn, in scene pixels.
  double TextWidth() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  // The font the text is drawn in: the set one, made smaller to fit when asked.
  QFont DrawnFont() const;

  QString FText;
  QFont FFont;
  TvxBrush FFill = TvxBrush::Solid(Qt::black);
  Qt::Alignment FTextAlign = Qt::AlignHCenter;
  bool FShrinkToFit = false;
};

}  // namespace tessivar
