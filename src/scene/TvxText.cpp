#include "scene/TvxText.h"

#include <QFontMetricsF>
#include <QPainter>

#include "scene/SceneAccessibility.h"

namespace tessivar {

namespace {
constexpr int kDefaultFontPixels = 11;
// Below this a shrunk text is no longer worth reading: it is cut short instead.
constexpr int kSmallestFontPixels = 8;
// A shrunk text keeps this much air at either side of its box.
constexpr double kShrinkMargin = 2;
}  // namespace

TvxText::TvxText(QGraphicsItem* parent) : TvxControl(parent) {
  FFont.setPixelSize(kDefaultFontPixels);
}

void TvxText::SetText(const QString& text) {
  if (text == FText) return;
  FText = text;
  update();
  AnnounceNameChanged(this);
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

void TvxText::SetShrinkToFit(bool shrink) {
  FShrinkToFit = shrink;
  update();
}

QFont TvxText::DrawnFont() const {
  QFont font = FFont;
  if (!FShrinkToFit) return font;
  const double room = Width() - 2 * kShrinkMargin;
  for (int pixels = font.pixelSize();
       pixels > kSmallestFontPixels && QFontMetricsF(font).horizontalAdvance(FText) > room;) {
    font.setPixelSize(--pixels);
  }
  return font;
}

double TvxText::TextWidth() const {
  return QFontMetricsF(FFont).horizontalAdvance(FText);
}

void TvxText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (FText.isEmpty() || FFill.IsNone()) return;
  const QFont font = DrawnFont();
  const QFontMetricsF metrics(font);
  const QRectF box = boundingRect();
  const QString shown = metrics.elidedText(FText, Qt::ElideRight, box.width());
  const double width = metrics.horizontalAdvance(shown);
  double x = box.left();
  if (FTextAlign & Qt::AlignHCenter) x = box.left() + (box.width() - width) / 2;
  if (FTextAlign & Qt::AlignRight) x = box.right() - width;
  const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
  painter->setFont(font);
  // A gradient spans the text's own line, so short texts show all of it.
  const QRectF line(x, baseline - metrics.ascent(), width, metrics.height());
  painter->setPen(QPen(FFill.ForRect(line), 1));
  painter->drawText(QPointF(x, baseline), shown);
}

}  // namespace tessivar
