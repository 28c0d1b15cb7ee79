#pragma once

#include "scene/TvxControl.h"

class QGraphicsTextItem;

namespace tessivar {

// A read-only one-line edit box: the text can be selected and copied, not
// changed by the user.
class TvxTextBox : public TvxControl {
  Q_OBJECT

 public:
  explicit TvxTextBox(QGraphicsItem* parent = nullptr);

  QString Text() const;
  void SetText(const QString& text);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void SizeChanged() override;

 private:
  QGraphicsTextItem* FEditor;  // owned by this control as its child item
};

}  // namespace tessivar
