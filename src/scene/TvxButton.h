#pragma once

#include <QFont>

#include "scene/TvxControl.h"

namespace tessivar {

// A push button with a caption; its hint shows on hover and Clicked fires on
// a left click. Icons are child controls (for example a TvxPath filling it).
class TvxButton : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxButton(QGraphicsItem* parent = nullptr);

  QString Text() const { return FText; }
  void SetText(const QString& text);
  QFont Font() const { return FFont; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void PaintFrame(QPainter* painter) const;
  void PaintCaption(QPainter* painter, const QRectF& area) const;

 private:
  QString FText;
  QFont FFont;
};

// A flat button: its frame shows only under the mouse.
class TvxSpeedButton : public TvxButton {
  Q_OBJECT

 public:
  using TvxButton::TvxButton;

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

}  // namespace tessivar
