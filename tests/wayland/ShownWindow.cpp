#include "wayland/ShownWindow.h"

#include <vector>

namespace tessivar {

namespace waylandtest {

namespace {

// Wider and taller than the pointer or any tooltip, smaller than a window.
constexpr int kLeastRun = 100;

// The first and last index whose count reaches kLeastRun; first > last when none does.
std::pair<int, int> CountedSpan(const std::vector<int>& counts) {
  int first = static_cast<int>(counts.size());
  int last = -1;
  for (int index = 0; index < static_cast<int>(counts.size()); ++index) {
    if (counts[index] < kLeastRun) continue;
    if (first > index) first = index;
    last = index;
  }
  return {first, last};
}

}  // namespace

QRect ShownWindowRect(const QImage& screenshot, const QImage& emptyDesktop) {
  if (screenshot.size() != emptyDesktop.size()) return {};
  std::vector<int> inRow(screenshot.height(), 0);
  std::vector<int> inColumn(screenshot.width(), 0);
  for (int y = 0; y < screenshot.height(); ++y) {
    for (int x = 0; x < screenshot.width(); ++x) {
      if (screenshot.pixel(x, y) == emptyDesktop.pixel(x, y)) continue;
      ++inRow[y];
      ++inColumn[x];
    }
  }
  const auto [top, bottom] = CountedSpan(inRow);
  const auto [left, right] = CountedSpan(inColumn);
  if (top > bottom || left > right) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace waylandtest

}  // namespace tessivar
