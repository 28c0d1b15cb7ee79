// The window's keyboard, driven as a user's keyboard reaches it (keys to the
// window's own window-system window), over a real block bar whose catalogues
// are served on 127.0.0.1.
#include <QColor>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "ServedCatalogues.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxButtonStrip.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "support/CatalogueFixture.h"
#include "sync/PackedFile.h"
#include "ui/QtMainThreadDispatcher.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

using uitest::RunIdles;
using uitest::RunLoopUntil;

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The window at its designed size, shown and active, with the block bar's
// catalogue downloads for real.
class KeyboardTest : public uitest::MainFormTest, protected uitest::ServedCatalogues {
 protected:
  KeyboardTest() {
    CacheFolder = cache.Slashed();
    // No content address: nothing starts by itself.
    WriteSettings("[DDF]\nurl=\n");
    CurrentMainFormSystem().chooseSaveFile = [this](const QString&, const QString&,
                                                    const QString&) {
      ++saveDialogs;
      return QString();
    };
    window = MakeWindow();
    window->showAbout = [this] { ++aboutBoxes; };
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(RunIdles());
  }

  ~KeyboardTest() override {
    server.reset();
    EXPECT_TRUE(
        RunLoopUntil([&] { return Probe(*window).BlockBar().RunningCatalogueDownloads() == 0; }));
    window.reset();
  }

  // `blocks` blocks whose catalogues hold `categories` categories each, every
  // one with a preview address (where the server has nothing), so each has
  // its cell, and with `movies` a movie block's movie address (where nothing
  // listens); the bar is built and waits until every block is ready.
  void BuildBar(int blocks, int categories, bool movies = false) {
    std::string directory = "[BLOCK]\nnum=" + std::to_string(blocks) + "\ntop=5\n";
    for (int block = 1; block <= blocks; ++block) {
      const std::string name = "k" + std::to_string(block);
      std::vector<fixture::CatalogueRow> rows;
      for (int row = 1; row <= categories; ++row)
        rows.push_back({.id = row,
                        .t1 = name,
                        .t2 = "c" + std::to_string(row),
                        .durl = server->Url("none/" + name + ".png"),
                        .urlt = "http://127.0.0.1:1/movies/" + name + ".swf"});
      const std::string plain = scratch / (name + ".plain");
      fixture::WriteCatalogue(plain, rows);
      std::filesystem::create_directories(server->Root() / "db");
      ASSERT_TRUE(PackFile(plain, (server->Root() / "db" / (name + ".pak")).string()));
      directory += "[bk" + std::to_string(block) + "]\ntxt=" + name + "\ndb=" + name +
                   ".db\ndurl=" + server->Url("db/" + name + ".pak") + "\n" +
                   (movies ? "type=1\n" : "");
    }
    window->ContentPort().BuildBlockBar(uitest::WriteDirectoryFile(folder, directory));
    ASSERT_TRUE(RunLoopUntil([&] { return Probe(*window).BlockBar().AllBlocksReady(); }));
  }

  void Press(const std::vector<Key>& keys) const {
    for (const Key& key : keys) QTest::keyClick(window->windowHandle(), key.key, key.modifiers);
  }

  // Adds `count` pictures to the strip, as the scheduler does.
  void AddPictures(int count) {
    for (int n = 0; n < count; ++n) {
      const std::string path = folder / ("p" + std::to_string(n) + ".png");
      scenetest::SavePicture(path, Qt::darkCyan, {640, 480});
      window->ContentPort().AddStripPicture("", path, n + 1);
    }
  }

  const MainFormDesign& Design() const { return Probe(*window).Design(); }
  TvxBitmapButton* Block(std::size_t index) const {
    return Probe(*window).BlockBar().BlockButtons().at(index);
  }
  // The cells of the open block, in the grid's order.
  std::vector<TvxBitmapButton*> Cells() const {
    std::vector<TvxBitmapButton*> cells;
    for (const TPreviewCell& cell : Probe(*window).Grid()->Cells())
      if (cell.button->Visible()) cells.push_back(cell.button);
    return cells;
  }
  TvxBitmapButton* Cell(int index) const { return Cells().at(static_cast<std::size_t>(index)); }
  int Columns() const {
    return Probe(*window).Grid()->Geometry(Design().PreviewScrollBox->Width(), 1).columns;
  }
  TvxHorzImageListBox* Strip() const { return Design().HorzImageListBox1; }
  TvxMessagePopup* Popup() const { return Design().PopMsgMenu; }
  QGraphicsItem* FocusItem() const { return Design().dxSceneMain->scene()->focusItem(); }
  TvxControl* Framed() const { return Design().dxSceneMain->FocusFrame().FramedControl(); }

  // `inner` shows whole inside `outer`, as the screen has them.
  static bool ShowsInside(const QGraphicsItem& inner, const QGraphicsItem& outer) {
    return outer.sceneBoundingRect().contains(inner.sceneBoundingRect());
  }

  testsupport::TempFolder cache;
  QtMainThreadDispatcher dispatcher;
  std::unique_ptr<TFormMain> window;
  int saveDialogs = 0;
  int aboutBoxes = 0;
};

// What one key sequence must open or move, from where the step before left
// the window.
struct Step {
  const char* keys;
  std::vector<Key> press;
  std::function<bool()> then;
};

TEST_F(KeyboardTest, KeySequencesOpenAndMoveWhatAClickWould) {
  EXPECT_EQ(FocusItem(), nullptr);  // nothing before the bar
  BuildBar(3, 20);
  ASSERT_TRUE(Block(0)->hasFocus());
  const auto openedOnCell = [&](int index) {
    return Cell(index)->hasFocus() && Design().PreviewScrollBox->isVisible() &&
           !Design().BtnReturn->Visible();
  };
  const auto stripOf = [&](int cell) {
    return Strip()->hasFocus() && Design().ImageViewer1->isVisible() &&
           Probe(*window).SelectedCategory() == Cell(cell)->Text().toStdString();
  };
  const auto popupCentre = [&] { return Popup()->pos() + Popup()->boundingRect().center(); };
  int desktopRequests = 0;

  // The designed window holds eight cells a row: 20 cells are rows of 8, 8 and 4.
  constexpr int kColumns = 8;
  const Step steps[] = {
      {"Right Right", {{Qt::Key_Right}, {Qt::Key_Right}}, [&] { return Block(2)->hasFocus(); }},
      {"Right at the last block", {{Qt::Key_Right}}, [&] { return Block(2)->hasFocus(); }},
      {"Home", {{Qt::Key_Home}}, [&] { return Block(0)->hasFocus(); }},
      {"End", {{Qt::Key_End}}, [&] { return Block(2)->hasFocus(); }},
      {"Up in the bar", {{Qt::Key_Up}}, [&] { return Block(2)->hasFocus(); }},
      {"Enter opens the block on its first cell",
       {{Qt::Key_Return}},
       [&] {
         return Probe(*window).BlockBar().LastOpenedBlock() == Block(2) && openedOnCell(0) &&
                Columns() == kColumns;
       }},
      {"Down", {{Qt::Key_Down}}, [&] { return Cell(kColumns)->hasFocus(); }},
      {"Right", {{Qt::Key_Right}}, [&] { return Cell(kColumns + 1)->hasFocus(); }},
      {"Up", {{Qt::Key_Up}}, [&] { return Cell(1)->hasFocus(); }},
      {"Up in the first row", {{Qt::Key_Up}}, [&] { return Cell(1)->hasFocus(); }},
      {"Left Left", {{Qt::Key_Left}, {Qt::Key_Left}}, [&] { return Cell(0)->hasFocus(); }},
      {"End Up Up",
       {{Qt::Key_End}, {Qt::Key_Up}, {Qt::Key_Up}},
       [&] { return Cell(19 - 2 * kColumns)->hasFocus(); }},
      {"Right Right Down Down: into the shorter last row",
       {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Down}, {Qt::Key_Down}},
       [&] { return Cell(19)->hasFocus(); }},
      {"Down in the last row", {{Qt::Key_Down}}, [&] { return Cell(19)->hasFocus(); }},
      {"Home", {{Qt::Key_Home}}, [&] { return Cell(0)->hasFocus(); }},
      {"Down Right Enter opens the category on the strip",
       {{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Enter}},
       [&] { return stripOf(kColumns + 1); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    Press(step.press);
    EXPECT_TRUE(RunLoopUntil(step.then));
  }

  // The category's pictures arrive; the first shows.
  AddPictures(3);
  ASSERT_TRUE(RunLoopUntil([&] { return Design().ImageViewer1->HasPicture(); }));
  const Step viewerSteps[] = {
      {"Right moves through the strip",
       {{Qt::Key_Right}},
       [&] { return Strip()->ItemIndex() == 1 && Strip()->hasFocus(); }},
      {"End", {{Qt::Key_End}}, [&] { return Strip()->ItemIndex() == 2; }},
      {"Space on the strip runs the slideshow",
       {{Qt::Key_Space}},
       [&] { return Probe(*window).Viewer().SlideshowRunning(); }},
      {"Space again stops it",
       {{Qt::Key_Space}},
       [&] { return !Probe(*window).Viewer().SlideshowRunning(); }},
      {"F11 Backspace: the picture alone stays",
       {{Qt::Key_F11}, {Qt::Key_Backspace}},
       [&] { return window->isFullScreen() && Design().ImageViewer1->isVisible(); }},
      {"Escape Left: the strip has the focus back",
       {{Qt::Key_Escape}, {Qt::Key_Left}},
       [&] { return !window->isFullScreen() && Strip()->hasFocus() && Strip()->ItemIndex() == 1; }},
      {"Shift+F10 opens the popup at the picture's centre",
       {{Qt::Key_F10, Qt::ShiftModifier}},
       [&] {
         return Popup()->IsOpen() && Design().BtnSaveAs->hasFocus() &&
                popupCentre() == Design().ImageViewer1->PictureRect().center();
       }},
      {"Down Enter presses its second button",
       {{Qt::Key_Down}, {Qt::Key_Return}},
       [&] {
         desktopRequests = static_cast<int>(ranCommands.size() + shownMessages.size());
         return !Popup()->IsOpen() && saveDialogs == 0 && desktopRequests > 0 &&
                Strip()->hasFocus();
       }},
      {"Menu Up Up Space presses its first",
       {{Qt::Key_Menu}, {Qt::Key_Up}, {Qt::Key_Up}, {Qt::Key_Space}},
       [&] { return !Popup()->IsOpen() && saveDialogs == 1 && Strip()->hasFocus(); }},
      {"Menu Escape only closes it",
       {{Qt::Key_Menu}, {Qt::Key_Escape}},
       [&] {
         return !Popup()->IsOpen() && Strip()->hasFocus() && Design().ImageViewer1->isVisible() &&
                static_cast<int>(ranCommands.size() + shownMessages.size()) == desktopRequests;
       }},
      {"Tab: the return button", {{Qt::Key_Tab}}, [&] { return Design().BtnReturn->hasFocus(); }},
      {"Tab: round to the title buttons",
       {{Qt::Key_Tab}},
       [&] { return Design().Button4->hasFocus(); }},
      {"Tab: the bar, on the block it left", {{Qt::Key_Tab}}, [&] { return Block(2)->hasFocus(); }},
      {"Tab: the strip", {{Qt::Key_Tab}}, [&] { return Strip()->hasFocus(); }},
      {"Shift+Tab Shift+Tab: the title buttons",
       {{Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}},
       [&] { return Design().Button4->hasFocus(); }},
      {"Shift+Tab: round to the return button",
       {{Qt::Key_Backtab, Qt::ShiftModifier}},
       [&] { return Design().BtnReturn->hasFocus(); }},
      {"Enter on it: the grid, on the category left",
       {{Qt::Key_Return}},
       [&] { return openedOnCell(kColumns + 1); }},
      {"Space opens the category again", {{Qt::Key_Space}}, [&] { return stripOf(kColumns + 1); }},
      {"Backspace: the grid", {{Qt::Key_Backspace}}, [&] { return openedOnCell(kColumns + 1); }},
      {"Enter, then Alt+Left: the grid",
       {{Qt::Key_Return}, {Qt::Key_Left, Qt::AltModifier}},
       [&] { return openedOnCell(kColumns + 1); }},
      {"Backspace on the grid stays",
       {{Qt::Key_Backspace}},
       [&] { return openedOnCell(kColumns + 1); }},
      {"Tab from the grid: the title buttons (no strip, no return button)",
       {{Qt::Key_Tab}},
       [&] { return Design().Button4->hasFocus(); }},
      {"End Left: the maximise button",
       {{Qt::Key_End}, {Qt::Key_Left}},
       [&] { return Design().BtnMaxMin->hasFocus(); }},
      {"Home Space: the About box",
       {{Qt::Key_Home}, {Qt::Key_Space}},
       [&] { return aboutBoxes == 1 && Design().Button4->hasFocus(); }},
  };
  for (const Step& step : viewerSteps) {
    SCOPED_TRACE(step.keys);
    Press(step.press);
    EXPECT_TRUE(RunLoopUntil(step.then));
  }
}

// Moved to by a key, a block button or a cell scrolls into view.
TEST_F(KeyboardTest, TheBarAndTheGridScrollToTheFocus) {
  BuildBar(12, 60);
  TvxButtonStrip& bar = *Probe(*window).BlockBar().BlockStrip();
  ASSERT_GT(bar.MaxOffset(), 0);
  Press({{Qt::Key_End}});
  ASSERT_TRUE(Block(11)->hasFocus());
  EXPECT_TRUE(ShowsInside(*Block(11), bar));
  Press({{Qt::Key_Home}});
  EXPECT_TRUE(ShowsInside(*Block(0), bar));

  Press({{Qt::Key_Return}});
  ASSERT_TRUE(Cell(0)->hasFocus());
  TvxFramedScrollBox& box = *Design().PreviewScrollBox;
  ASSERT_FALSE(ShowsInside(*Cell(59), box));
  Press({{Qt::Key_End}});
  ASSERT_TRUE(Cell(59)->hasFocus());
  EXPECT_TRUE(ShowsInside(*Cell(59), box));
  Press({{Qt::Key_Home}});
  EXPECT_TRUE(ShowsInside(*Cell(0), box));
}

// As on the desktops: the frame shows once the keyboard moves about, in the
// accent colour around the control with the focus, and goes at a press of
// the mouse, which moves the focus as well.
TEST_F(KeyboardTest, TheFocusFrameShowsOnlyOnceTheKeyboardMoves) {
  BuildBar(3, 1);
  EXPECT_EQ(Framed(), nullptr);
  Press({{Qt::Key_Return}});  // presses without moving: no frame yet
  ASSERT_TRUE(Cell(0)->hasFocus());
  EXPECT_EQ(Framed(), nullptr);

  Press({{Qt::Key_Tab, Qt::ShiftModifier}});
  ASSERT_EQ(Framed(), Block(0));
  // Just outside the button, over the panel, in the accent colour.
  const QImage shown = Design().dxSceneMain->grab().toImage();
  const QPoint outside =
      Probe(*window).InView(*Block(0), {Block(0)->Width() / 2, -3}) * shown.devicePixelRatio();
  EXPECT_EQ(shown.pixelColor(outside).rgb() & 0xFFFFFF,
            TvxBitmapButton::AccentColor().rgb() & 0xFFFFFF);

  Probe(*window).ClickCentre(*Design().Button4);
  EXPECT_EQ(aboutBoxes, 1);
  EXPECT_TRUE(Design().Button4->hasFocus());
  EXPECT_EQ(Framed(), nullptr);
  Press({{Qt::Key_Right}});
  EXPECT_EQ(Framed(), Design().BtnAddLocalPic);
}

// A movie has no strip: the return button has the focus while it plays.
TEST_F(KeyboardTest, AMovieLeavesTheFocusOnTheReturnButton) {
  BuildBar(1, 2, /*movies=*/true);
  Press({{Qt::Key_Return}, {Qt::Key_Right}, {Qt::Key_Return}});
  ASSERT_NE(Probe(*window).FlashPlayer(), nullptr);
  EXPECT_TRUE(Design().BtnReturn->hasFocus());
  Press({{Qt::Key_Return}});
  EXPECT_TRUE(Design().PreviewScrollBox->isVisible());
  EXPECT_TRUE(Cell(1)->hasFocus());
}

// Tab pressed before the bar came keeps its focus: the bar takes it only
// from nobody.
TEST_F(KeyboardTest, TheBarTakesTheFocusOnlyFromNobody) {
  Press({{Qt::Key_Tab}});
  ASSERT_TRUE(Design().Button4->hasFocus());
  BuildBar(2, 1);
  EXPECT_TRUE(Design().Button4->hasFocus());
}

// Opened by the mouse, the popup has the arrows too; closed, it leaves the
// focus as it found it (here with nobody).
TEST_F(KeyboardTest, ThePopupOpenedByTheMouseTakesTheArrows) {
  Probe(*window).ShowViewer();
  Probe(*window).Viewer().ArrangeViewer();
  QWidget* viewport = Design().dxSceneMain->viewport();
  const QPoint centre = Probe(*window).CentreInView(*Design().ImageViewer1);
  scenetest::SendMouse(viewport, QEvent::MouseButtonPress, centre, Qt::RightButton,
                       Qt::RightButton);
  scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, centre, Qt::RightButton);
  ASSERT_TRUE(Popup()->IsOpen());
  EXPECT_TRUE(Design().BtnSaveAs->hasFocus());
  Press({{Qt::Key_Down}});
  EXPECT_TRUE(Design().BtnSetDesktop->hasFocus());
  Press({{Qt::Key_Escape}});
  EXPECT_FALSE(Popup()->IsOpen());
  EXPECT_EQ(FocusItem(), nullptr);
}

// Opened from the keyboard, the popup shows at once which button has the focus.
TEST_F(KeyboardTest, ThePopupOpenedFromTheKeyboardFramesItsFirstButton) {
  Probe(*window).ShowViewer();
  Probe(*window).Viewer().ArrangeViewer();
  for (const QKeyCombination key :
       {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
    SCOPED_TRACE(key.key());
    Probe(*window).ClickCentre(*Design().ImageViewer1);
    ASSERT_EQ(Framed(), nullptr);
    Press({{key.key(), key.keyboardModifiers()}});
    ASSERT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(Framed(), Design().BtnSaveAs);
    Press({{Qt::Key_Escape}});
  }
}

}  // namespace

}  // namespace tessivar
