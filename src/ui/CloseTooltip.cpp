#include "ui/CloseTooltip.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

namespace tessivar {

void CloseTooltipNow() {
  // Ends the tooltip's own timers and hover tracking.
  QToolTip::hideText();
  // The tooltip is a top-level widget of the toolkit's own class.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QTipLabel")) window->hide();
  }
}

}  // namespace tessivar
