#include "scene/TvxText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kDefaultFontPixels = 11;
}

TvxText::TvxText(QGraphicsItem* parent) : TvxControl(parent) {
  FFont.setPixelSize(kDefaultFontPixels);
}

void TvxText::SetText(const QString& text) {
  FText = text;
  update();
}

void TvxText::SetFill(const TvxBrush& fill) {
  FFill = fill;
  update();
}

void TvxText::SetFontSize(double pixels) {
  FFont.setPixelSize(std::max(1, qRound(pixels)));
  update();
}

void TvxText::SetBold(bool bold) {
  FFont.setBold(bold);
  update();
}

void TvxText::SetTextAlign(Qt::Alignment align) {
  FTextAlign = align;
  update();
}

double TvxText::TextWidth() const {
  return QFontMetricsF(FFont).horizontalAdvance(FText);
}

void TvxText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (FText.isEmpty() || FFill.IsNone()) return;
  const QFontMetricsF metrics(FFont);
  const QRectF box = boundingRect();
  const double width = metrics.horizontalAdvance(FText);
  double x = box.left();
  if (FTextAlign & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
  if (FTextAlign & Qt::AlignRight) x = box.right() - width;
  const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
  painter->setFont(FFont);
  // A gradient spans the text's own line, so short texts show all of it.
  const QRectF line(x, baseline - metrics.ascent(), width, metrics.height());
  painter->setPen(QPen(FFill.ForRect(line), 1));
  painter->drawText(QPointF(x, baseline), FText);
}
