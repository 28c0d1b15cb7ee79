// What assistive technologies read of a scene: the accessible tree the view
// builds from its controls, with roles, names, states and actions.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include <functional>
#include <vector>

#include "scene/SceneAccessibility.h"
#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxLayout.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

// The first interface below `root`, depth first, named `name`.
QAccessibleInterface* Named(QAccessibleInterface* root, const QString& name) {
  for (int index = 0; index < root->childCount(); ++index) {
    QAccessibleInterface* child = root->child(index);
    if (child == nullptr) continue;
    if (child->text(QAccessible::Name) == name) return child;
    if (QAccessibleInterface* below = Named(child, name)) return below;
  }
  return nullptr;
}

// A window like the program's: a tab bar of two blocks (the second open), a
// button named by its hint, a grid of three cells in a scroll box (one hidden,
// one scrolled out of view), the strip, the viewer and the status text.
class SceneAccessibility : public ::testing::Test {
 protected:
  SceneAccessibility() {
    view.resize(600, 400);
    view.show();
    auto* bar = new TvxButtonStrip(view.Root());
    bar->SetBounds(0, 0, 400, 40);
    double left = 0;
    for (const char* caption : {"Animals", "Scenery"}) {
      auto* block = new TvxBitmapButton(bar->Content());
      block->SetBounds(left, 0, 90, 30);
      block->SetText(caption);
      blocks.push_back(block);
      left += 100;
    }
    blocks[1]->SetMarked(true);
    bar->ContentChanged();
    hinted = new TvxButton(view.Root());
    hinted->SetBounds(500, 0, 20, 20);
    hinted->SetHint("Add pictures");

    auto* grid = new TvxFramedScrollBox(view.Root());
    grid->SetBounds(0, 50, 300, 200);
    for (const char* category : {"Birds", "Fish", "Trees"}) {
      auto* cell = new TvxBitmapButton(grid->Content());
      cell->SetText(category);
      cells.push_back(cell);
    }
    cells[0]->SetBounds(10, 10, 80, 80);
    cells[1]->SetBounds(10, 1000, 80, 80);
    cells[2]->SetBounds(100, 10, 80, 80);
    cells[2]->SetVisible(false);

    strip = new TvxHorzImageListBox(view.Root());
    strip->SetBounds(0, 300, 600, 60);
    strip->AddFile("/nowhere/owl.png");
    strip->AddFile("/nowhere/wren.png");
    strip->SetItemText(0, "An owl at night");

    viewer = new TvxImageViewer(view.Root());
    viewer->SetBounds(310, 50, 280, 200);
    viewer->ShowNotice("Cannot read the picture");

    status = new TvxText(view.Root());
    status->SetBounds(0, 370, 600, 30);
    SetAccessibleRole(status, QAccessible::StatusBar);
    status->SetText("Welcome");
    window = QAccessible::queryAccessibleInterface(&view);
  }

  QAccessibleInterface* Find(const QString& name) const { return Named(window, name); }

  TdxScene view;
  std::vector<TvxBitmapButton*> blocks;
  TvxButton* hinted;
  std::vector<TvxBitmapButton*> cells;
  TvxHorzImageListBox* strip;
  TvxImageViewer* viewer;
  TvxText* status;
  QAccessibleInterface* window;
};

TEST_F(SceneAccessibility, EveryControlHasItsRoleAndItsParentsRole) {
  ASSERT_NE(window, nullptr);
  const struct {
    const char* name;
    QAccessible::Role role;
    QAccessible::Role parentRole;
  } expected[] = {
      {"Animals", QAccessible::PageTab, QAccessible::PageTabList},
      {"Add pictures", QAccessible::PushButton, QAccessible::Client},
      {"Birds", QAccessible::ListItem, QAccessible::List},
      {"An owl at night", QAccessible::ListItem, QAccessible::List},
      {"wren.png", QAccessible::ListItem, QAccessible::List},
      {"Cannot read the picture", QAccessible::Graphic, QAccessible::Client},
      {"Welcome", QAccessible::StatusBar, QAccessible::Client},
  };
  for (const auto& control : expected) {
    SCOPED_TRACE(control.name);
    QAccessibleInterface* found = Find(control.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->role(), control.role);
    ASSERT_NE(found->parent(), nullptr);
    EXPECT_EQ(found->parent()->role(), control.parentRole);
  }
}

// Every child's parent is the interface that lists it, at its index.
TEST_F(SceneAccessibility, TheTreeHoldsTogetherBothWays) {
  std::function<void(QAccessibleInterface*)> check = [&](QAccessibleInterface* node) {
    for (int index = 0; index < node->childCount(); ++index) {
      QAccessibleInterface* child = node->child(index);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->parent(), node) << child->text(QAccessible::Name).toStdString();
      EXPECT_EQ(node->indexOfChild(child), index);
      check(child);
    }
  };
  check(window);
  // The layouts between the controls stand in no place of the tree.
  EXPECT_EQ(window->childCount(), 6);
}

TEST_F(SceneAccessibility, StatesFollowTheControls) {
  EXPECT_TRUE(Find("Scenery")->state().selected);
  EXPECT_FALSE(Find("Animals")->state().selected);
  EXPECT_FALSE(Find("Birds")->state().offscreen);
  // Scrolled out of the grid's view, and hidden: only the first is listed.
  EXPECT_TRUE(Find("Fish")->state().offscreen);
  EXPECT_EQ(Find("Trees"), nullptr);
  QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(cells[2]);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->state().invisible);

  strip->SetItemIndex(1);
  EXPECT_TRUE(Find("wren.png")->state().selected);
  EXPECT_FALSE(Find("An owl at night")->state().selected);
  // An item is where it shows on the screen.
  EXPECT_EQ(Find("An owl at night")->rect(),
            QRect(view.viewport()->mapToGlobal(QPoint(0, 300)),
                  QSize(static_cast<int>(strip->ItemWidth()), 60)));
}

TEST_F(SceneAccessibility, PressingIsAClickOrASelection) {
  QSignalSpy clicked(blocks[0], &TvxControl::Clicked);
  QAccessibleActionInterface* block = Find("Animals")->actionInterface();
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->actionNames().contains(QAccessibleActionInterface::pressAction()));
  block->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(clicked.wait(5000));
  EXPECT_EQ(clicked.count(), 1);

  QAccessibleActionInterface* picture = Find("wren.png")->actionInterface();
  ASSERT_NE(picture, nullptr);
  picture->doAction(QAccessibleActionInterface::pressAction());
  QSignalSpy changed(strip, &TvxHorzImageListBox::Changed);
  EXPECT_TRUE(changed.wait(5000));
  EXPECT_EQ(strip->ItemIndex(), 1);
  // Texts take no action.
  EXPECT_EQ(Find("Welcome")->actionInterface(), nullptr);
}

// The viewer goes by its picture's caption once the window gives one.
TEST_F(SceneAccessibility, ANameSetForAControlStandsForItsOwn) {
  SetAccessibleName(viewer, "Owl at dusk");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer)->text(QAccessible::Name), "Owl at dusk");
  SetAccessibleName(viewer, QString());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer)->text(QAccessible::Name),
            "Cannot read the picture");
}

}  // namespace

}  // namespace tessivar
