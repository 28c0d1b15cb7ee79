#pragma once

#include <QImage>
#include <QRect>

namespace tessivar {

namespace waylandtest {

// Where a window shows on a screenshot of a desktop: the rows and the columns
// in which a window's worth of pixels differ from the empty desktop. The
// pointer and a tooltip are too small to count. An empty rectangle when
// nothing of a window's size shows.
QRect ShownWindowRect(const QImage& screenshot, const QImage& emptyDesktop);

}  // namespace waylandtest

}  // namespace tessivar
