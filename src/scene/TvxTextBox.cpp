/*
 * Paints a grey-bordered white box behind a child text item, which holds the text itself and is
 * laid out again in SizeChanged.
 */
#include "scene/TvxTextBox.h"

#include <QFont>
#include <QGraphicsTextItem>
#include <QPainter>

namespace tessivar {

namespace {
constexpr int kTextFontPixels = 12;
constexpr double kInset = 2;
}  // namespace

TvxTextBox::TvxTextBox(QGraphicsItem* parent)
    : TvxControl(parent), FEditor(new QGraphicsTextItem(this)) {
  QFont font;
  font.setPixelSize(kTextFontPixels);
  FEditor->setFont(font);
  FEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  FEditor->setPos(kInset, 0);
}

QString TvxTextBox::Text() const {
  return FEditor->toPlainText();
}

void TvxTextBox::SetText(const QString& text) {
  FEditor->setPlainText(text);
}

void TvxTextBox::SizeChanged() {
  // A control 3 wide would give -1, which the text item takes as no width limit, so it stops at 0.
  FEditor->setTextWidth(std::max(0.0, Width() - 2 * kInset));
  // Read after the width is set, since wrapping changes the height: 18 in a control of 24 puts it
  // at 3.
  FEditor->setPos(kInset, (Height() - FEditor->boundingRect().height()) / 2);
}

void TvxTextBox::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->setPen(QColor(0x80, 0x80, 0x80));
  painter->setBrush(Qt::white);
  painter->drawRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tessivar
