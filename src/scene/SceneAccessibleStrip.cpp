/*
 * Presents the strip's pictures, which have no QObject of their own, to assistive technologies as
 * its children. child() makes and registers an item's interface when its place is first needed,
 * and lookups by point or focus go through it. An item keeps only a guarded pointer and its place
 * and reads the rest from the strip at each call, so nothing needs refreshing when pictures
 * change. A changed selection is sent on as accessibility events.
 */
#include "scene/SceneAccessibleStrip.h"

#include <QFileInfo>
#include <QMetaObject>

#include "scene/SceneAccessibleTree.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"

namespace tessivar {

namespace {

// One picture of the strip, known by its place.
class StripItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  StripItemAccessible(TvxHorzImageListBox* strip, int index) : strip_(strip), index_(index) {}

  // False once the strip is destroyed or holds too few pictures: with 5 left, place 7 is invalid,
  // and it is valid again when there are 8.
  bool isValid() const override { return strip_ != nullptr && index_ < strip_->Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return WindowOf(strip_); }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(strip_);
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    const QString caption = strip_->ItemText(index_);
    return !caption.isEmpty() ? caption : QFileInfo(strip_->ItemFileName(index_)).fileName();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    return isValid() ? ScreenRect(strip_, strip_->ItemRect(index_)) : QRect();
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invisible = true;
      return state;
    }
    state.invisible = !strip_->isVisible();
    state.offscreen = !ShowsInView(strip_, strip_->ItemRect(index_));
    state.selectable = true;
    state.selected = strip_->ItemIndex() == index_;
    state.focusable = strip_->flags().testFlag(QGraphicsItem::ItemIsFocusable);
    state.focused = state.selected && strip_->hasFocus();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast selects the action base: a plain `this` turned into a void pointer would carry the
    // address of the other base.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  // The strip is also the context object of the queued call, so a strip destroyed before the event
  // loop runs it takes the call with it.
  void doAction(const QString& actionName) override {
    if (actionName != pressAction() || !isValid()) return;
    // Selected after the call returns, as by a click: the viewer slides the
    // picture in meanwhile.
    QMetaObject::invokeMethod(
        strip_, [strip = strip_, index = index_] { strip->SetItemIndex(index); },
        Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TvxHorzImageListBox> strip_;
  int index_;
};

}  // namespace

StripAccessible::StripAccessible(TvxHorzImageListBox* strip) : ControlAccessible(strip) {
  QObject::connect(strip, &TvxHorzImageListBox::Changed, strip, [this] { SelectionChanged(); });
}

// Qt drops an interface by itself when its QObject is destroyed; the items have none, so each is
// deleted by its id.
StripAccessible::~StripAccessible() {
  for (const QAccessible::Id item : FItems) QAccessible::deleteAccessibleInterface(item);
}

TvxHorzImageListBox* StripAccessible::Strip() const {
  return static_cast<TvxHorzImageListBox*>(Control());
}

int StripAccessible::childCount() const {
  return Strip()->Count();
}

QAccessibleInterface* StripAccessible::child(int index) const {
  // Tested against the present count, not against FItems, which may hold more. A negative index
  // gives nullptr, so callers pass on an index unchecked.
  if (index < 0 || index >= Strip()->Count()) return nullptr;
  // Fills every place up to the one asked for, so that position and index agree: with 2 made,
  // index 4 makes 2, 3 and 4.
  while (static_cast<int>(FItems.size()) <= index) {
    auto* item = new StripItemAccessible(Strip(), static_cast<int>(FItems.size()));
    FItems.push_back(QAccessible::registerAccessibleInterface(item));
  }
  return QAccessible::accessibleInterface(FItems[static_cast<std::size_t>(index)]);
}

int StripAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (std::size_t index = 0; index < FItems.size(); ++index) {
    // With 8 interfaces made and 5 pictures left, those for places 5 to 7 give -1.
    if (QAccessible::accessibleInterface(FItems[index]) == child)
      return static_cast<int>(index) < Strip()->Count() ? static_cast<int>(index) : -1;
  }
  return -1;
}

QAccessibleInterface* StripAccessible::childAt(int x, int y) const {
  const TdxScene* view = ViewOf(Strip());
  if (view == nullptr) return nullptr;
  // From the screen to the viewport, then to the scene; ItemAt() takes the strip's own
  // coordinates.
  const QPointF inView = view->mapToScene(view->viewport()->mapFromGlobal(QPoint(x, y)));
  return child(Strip()->ItemAt(Strip()->mapFromScene(inView)));
}

QAccessibleInterface* StripAccessible::focusChild() const {
  return Strip()->hasFocus() ? child(Strip()->ItemIndex()) : nullptr;
}

void StripAccessible::SelectionChanged() const {
  QAccessibleInterface* selected = child(Strip()->ItemIndex());
  if (selected == nullptr) return;
  QAccessibleEvent selection(selected, QAccessible::Selection);
  QAccessible::updateAccessibility(&selection);
  // Without this, a selection changed while the focus is elsewhere would draw the reader away to
  // the strip.
  if (!Strip()->hasFocus()) return;
  QAccessibleEvent focus(selected, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace tessivar
