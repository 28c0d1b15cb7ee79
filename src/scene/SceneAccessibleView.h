#pragma once

#include <QAccessibleWidget>

namespace tessivar {

class TdxScene;

// The view as assistive technologies see it: a widget whose children are the
// visible controls of its scene standing in the accessible tree (see
// SceneAccessibleTree.h). It tells them where the focus goes when the
// scene's focus item changes.
class ViewAccessible : public QAccessibleWidget {
 public:
  explicit ViewAccessible(TdxScene* view);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

 private:
  TdxScene* View() const;
};

}  // namespace tessivar
