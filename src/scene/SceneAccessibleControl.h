#pragma once

#include <QAccessibleObject>

namespace tessivar {

class TvxControl;

// What an assistive technology reads of a control standing in the scene's
// accessible tree (see SceneAccessibleTree.h): its role, its name (one set
// for it, else a button's caption or else its hint, a text's text, the
// viewer's picture's file name), its states (invisible, offscreen, focused,
// the open block's selected) and, for a button, the press a click makes.
class ControlAccessible : public QAccessibleObject, public QAccessibleActionInterface {
 public:
  explicit ControlAccessible(TvxControl* control);

  TvxControl* Control() const;

  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text kind) const override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

 private:
  bool Pressable() const;
  bool Focusable() const;
};

}  // namespace tessivar
