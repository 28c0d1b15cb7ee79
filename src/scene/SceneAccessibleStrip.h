#pragma once

#include <QAccessible>
#include <QPointer>

#include <vector>

#include "scene/SceneAccessibleControl.h"

namespace tessivar {

class TvxHorzImageListBox;

// The thumbnail strip as a list whose items are its pictures, each named by
// its caption or else its file name; the selected one is selected, and
// focused while the strip has the focus. Pressing an item selects it, as a
// click does. The items' interfaces are the strip's and go with it.
class StripAccessible : public ControlAccessible {
 public:
  explicit StripAccessible(TvxHorzImageListBox* strip);
  ~StripAccessible() override;
  StripAccessible(const StripAccessible&) = delete;
  StripAccessible& operator=(const StripAccessible&) = delete;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TvxHorzImageListBox* Strip() const;
  // Focus moves to the selected item while the strip has the focus.
  void SelectionChanged() const;

  // Made on first asking, position = item index; an item's interface stays
  // for its place as the strip's pictures come and go.
  mutable std::vector<QAccessible::Id> FItems;
};

}  // namespace tessivar
