#pragma once

#include <QFont>

#include "scene/TvxBrush.h"
#include "scene/TvxControl.h"

// One line of text, drawn with a solid colour or a gradient and aligned
// inside the control (vertically centred).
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

  // The width the text takes when drawn, in scene pixels.
  double TextWidth() const;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QString FText;
  QFont FFont;
  TvxBrush FFill = TvxBrush::Solid(Qt::black);
  Qt::Alignment FTextAlign = Qt::AlignHCenter;
};
