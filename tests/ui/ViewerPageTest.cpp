// The viewer page alone, on a bare form of the designed controls: the strip
// and the caption, clicks, the popup and the arrows, the start-up picture,
// the keys, the wheel and zoom, and the slideshow.
#include <QApplication>
#include <QCursor>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ViewerPageTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;

// Restores the system's double-click time at the end; the click on the viewer
// waits that less 300 ms.
class DoubleClickTime {
 public:
  ~DoubleClickTime() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(saved_); }
  static void Set(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }

 private:
  int saved_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

// The page with pictures of captions of their own.
class ViewerPagePicturesTest : public uitest::ViewerPageTest {
 protected:
  ViewerPagePicturesTest() : ViewerPageTest(100000) {}

  // A picture file of one colour, larger than a thumbnail.
  std::string Picture(const char* name, QColor colour = Qt::red) const {
    scenetest::SavePicture(folder / name, colour, {640, 480});
    return folder / name;
  }

  // Adds one picture per caption, as the scheduler does.
  void AddPictures(const std::vector<std::string>& captions) {
    for (const std::string& caption : captions) {
      const int place = added++;
      page.AddStripPicture(caption, Picture(("p" + std::to_string(place) + ".png").c_str()), place);
    }
  }

  bool CaptionShown() const { return design.PanelText->Visible(); }
  QString Caption() const { return design.ImageText->Text(); }

  // Ticks the timer every 500 ms until the caption panel goes; answers how
  // long it stayed (at most a bound).
  std::uint32_t CaptionStays() {
    const std::uint32_t shown = now;
    while (CaptionShown() && now - shown < 300000) {
      now += 500;
      page.HideCaptionWhenDue();
    }
    return now - shown;
  }

  void ClickViewer() const { ClickCentre(Viewer()); }

  // A real right click at `at`, a point of the viewer's own coordinates.
  void RightClickViewer(QPointF at) const {
    QWidget* viewport = design.dxSceneMain->viewport();
    const QPoint inView = InView(Viewer(), at);
    scenetest::SendMouse(viewport, QEvent::MouseButtonPress, inView, Qt::RightButton,
                         Qt::RightButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, inView, Qt::RightButton);
  }

  // Where the middle of thumbnail `index` of an unscrolled strip shows in the view.
  QPoint ThumbnailInView(int index) const {
    return InView(Strip(), {110 * (index + 0.5), Strip().Height() / 2});
  }

  DoubleClickTime doubleClickTime;
};

TEST_F(ViewerPagePicturesTest, AddingPicturesFillsTheStripAndShowsTheCaptionPanel) {
  design.AniIndicator1->SetVisible(true);
  design.AniIndicator1->SetEnabled(true);
  design.ImageText->SetText("before");

  AddPictures({"Lakes", "Hills"});
  ASSERT_EQ(Strip().Count(), 2);
  EXPECT_EQ(page.FirstCaption(), "Lakes");
  EXPECT_EQ(Strip().ItemText(0), "Lakes");
  EXPECT_EQ(Strip().ItemText(1), "Hills");
  EXPECT_FALSE(design.AniIndicator1->Visible());
  EXPECT_FALSE(design.AniIndicator1->Enabled());
  // Each picture that arrives ends the status bar's failed-downloads message.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"EndPassingStatus", "EndPassingStatus"}));
  // 100 ms per byte of the caption last added.
  EXPECT_EQ(page.CaptionHideTick(), now + 500);
  EXPECT_TRUE(CaptionShown());
  EXPECT_EQ(design.PanelText->Height(), kCaptionPanelHeight);
  EXPECT_EQ(Caption(), "before");
  // Adding neither selects nor shows a picture while the scheduler waits...
  EXPECT_EQ(Strip().ItemIndex(), -1);
  EXPECT_TRUE(Viewer().Bitmap().isNull());
  // ...then the first one is shown, with its caption, as if it was clicked.
  ASSERT_TRUE(RunLoopUntil([&] { return Strip().ItemIndex() == 0; }));
  EXPECT_FALSE(Viewer().Bitmap().isNull());
  EXPECT_EQ(Caption(), "Lakes");
}

TEST_F(ViewerPagePicturesTest, AnArrivingPictureNeverReplacesTheOneChosen) {
  AddPictures({"Lakes", "Hills"});
  Strip().SetItemIndex(1);
  const QString chosen = Viewer().File();
  // A picture of an earlier catalogue row comes in front of it.
  page.AddStripPicture("Fells", Picture("fells.png"), -1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Strip().ItemFileName(0), QString::fromStdString(folder / "fells.png"));
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_EQ(Viewer().File(), chosen);
  EXPECT_EQ(Caption(), "Hills");
  // The first item keeps the caption it came with.
  EXPECT_EQ(page.FirstCaption(), "Fells");
}

TEST_F(ViewerPagePicturesTest, AFileTheImageReadersDoNotKnowIsNotAdded) {
  testsupport::WriteFileBytes(folder / "notes.txt", "text");
  page.AddStripPicture("Notes", folder / "notes.txt", 0);
  EXPECT_EQ(Strip().Count(), 0);
  EXPECT_EQ(page.CaptionHideTick(), 0u);
  EXPECT_FALSE(CaptionShown());
  // Offered to an empty strip, its caption was still taken as the first one.
  EXPECT_EQ(page.FirstCaption(), "Notes");
}

TEST_F(ViewerPagePicturesTest, APictureWithoutCaptionSetsNoHidingTime) {
  AddPictures({""});
  EXPECT_EQ(Strip().Count(), 1);
  EXPECT_EQ(page.CaptionHideTick(), 0u);
  EXPECT_FALSE(CaptionShown());
}

TEST_F(ViewerPagePicturesTest, SelectingAThumbnailShowsItsPictureAndCaption) {
  AddPictures({"First", "Second", ""});
  design.PanelText->SetVisible(false);
  // A start-up picture whose file is missing leaves its caption as the first one.
  page.ShowPicture(folder / "missing.png", "Kept first");
  struct Case {
    int index;
    const char* caption;
  };
  // The first item shows the first caption, not its own text.
  for (const Case& c : {Case{1, "Second"}, Case{0, "Kept first"}, Case{2, ""}}) {
    SCOPED_TRACE(c.index);
    Strip().SetItemIndex(c.index);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(CaptionShown(), *c.caption != '\0');
    // The viewer has the picture at its own size, slid back in place.
    EXPECT_EQ(Viewer().Bitmap().size(), QSize(640, 480));
    EXPECT_EQ(Viewer().X(), 0);
    design.PanelText->SetVisible(false);
  }
}

// The viewer says so instead of going blank, without the last picture's caption.
TEST_F(ViewerPagePicturesTest, ASelectionThatCannotBeLoadedSaysSo) {
  AddPictures({"Good"});
  Strip().SetItemIndex(0);
  testsupport::WriteFileBytes(folder / "broken.png", "not a picture");
  page.AddStripPicture("Broken", folder / "broken.png", Strip().Count());

  Strip().SetItemIndex(1);
  EXPECT_EQ(Caption(), "");
  EXPECT_FALSE(CaptionShown());
  EXPECT_FALSE(Viewer().HasPicture());
  EXPECT_EQ(Viewer().Notice(), "无法读取图片");
  EXPECT_EQ(Viewer().X(), 0);
  // The next good picture takes the notice's place.
  Strip().SetItemIndex(0);
  EXPECT_EQ(Viewer().Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(Viewer().Notice(), "");
}

TEST_F(ViewerPagePicturesTest, ACaptionStaysForAsLongAsItsShowingAllows) {
  AddPictures({"", "Sixsix"});
  design.PanelText->SetVisible(false);
  // A selection: 500 ms per character; gone at the first tick after 3000 ms.
  Strip().SetItemIndex(1);
  ASSERT_TRUE(CaptionShown());
  EXPECT_EQ(page.CaptionHideTick(), now + 3000);
  EXPECT_EQ(CaptionStays(), 3500u);
  EXPECT_EQ(design.PanelText->Height(), 0);
  EXPECT_FALSE(design.ImageText->Visible());

  // Brought back by the mouse: 5000 ms per character.
  page.ImageViewer1MouseMove({Viewer().Width() / 2, Viewer().Height() - 10});
  ASSERT_TRUE(CaptionShown());
  EXPECT_EQ(design.PanelText->Height(), kCaptionPanelHeight);
  EXPECT_EQ(CaptionStays(), 30500u);
}

TEST_F(ViewerPagePicturesTest, ThePointerBringsTheCaptionBackOnlyInTheBandBetweenTheArrows) {
  AddPictures({"", "Sixsix"});
  Strip().SetItemIndex(1);
  const double width = Viewer().Width();
  const double height = Viewer().Height();
  struct Case {
    QPointF at;
    bool shows;
  };
  for (const Case& c :
       {Case{{101, height - 89}, true}, Case{{width - 101, height - 1}, true},
        Case{{100, height - 10}, false}, Case{{50, height - 10}, false},
        Case{{width - 100, height - 10}, false}, Case{{width - 20, height - 10}, false},
        Case{{width / 2, height - 90}, false}, Case{{width / 2, 10}, false}}) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    design.PanelText->SetVisible(false);
    page.ImageViewer1MouseMove(c.at);
    EXPECT_EQ(CaptionShown(), c.shows);
  }
  // Without a caption there is nothing to bring back.
  design.PanelText->SetVisible(false);
  design.ImageText->SetText(QString());
  page.ImageViewer1MouseMove({width / 2, height - 10});
  EXPECT_FALSE(CaptionShown());
}

TEST_F(ViewerPagePicturesTest, ThePanelWithoutTextIsNeverHidden) {
  design.PanelText->SetVisible(true);
  design.ImageText->SetText(QString());
  EXPECT_EQ(CaptionStays(), 300000u);
}

TEST_F(ViewerPagePicturesTest, ShowPictureWithoutCaptionLeavesThePanelAsTheViewerShowedIt) {
  // As the window's ShowViewer shows it.
  design.PanelText->SetVisible(true);
  design.ImageText->SetText("earlier");
  page.ShowPicture(Picture("first.png"), "");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ShowViewer", "FormResize"}));
  EXPECT_EQ(Viewer().Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(page.CaptionHideTick(), 0u);
  EXPECT_TRUE(CaptionShown());
  EXPECT_EQ(Caption(), "earlier");
}

TEST_F(ViewerPagePicturesTest, ShowPictureDoesNothingOnceABlockWasOpenedOrWithoutItsFile) {
  // The grid shows, of the block selected.
  Viewer().SetVisible(false);
  host.blockSelected = true;
  page.ShowPicture(Picture("first.png"), "Welcome");
  EXPECT_FALSE(Viewer().Visible());
  EXPECT_EQ(page.FirstCaption(), "");

  host.blockSelected = false;
  page.ShowPicture(folder / "missing.png", "Gone");
  EXPECT_FALSE(Viewer().Visible());
  EXPECT_EQ(page.FirstCaption(), "Gone");  // taken before the file was looked for
  // The application folder itself, where the server named no file.
  page.ShowPicture(folder.Slashed(), "Folder");
  EXPECT_FALSE(Viewer().Visible());
  EXPECT_TRUE(Viewer().Bitmap().isNull());
  // The window was never asked to show the viewer.
  EXPECT_EQ(host.calls, std::vector<std::string>{});
}

TEST_F(ViewerPagePicturesTest, ClickingTheViewerShowsTheNextPictureAndWrapsRound) {
  DoubleClickTime::Set(300);  // no wait for a double-click
  AddPictures({"a", "b", "c"});
  // The first arrived is shown; with it taken away nothing is selected.
  ASSERT_TRUE(RunLoopUntil([&] { return Strip().ItemIndex() == 0; }));
  Strip().SetItemIndex(-1);
  ClickViewer();  // nothing selected: nothing to advance
  EXPECT_EQ(Strip().ItemIndex(), -1);
  Strip().SetItemIndex(1);
  for (const int expected : {2, 0, 1}) {
    ClickViewer();
    EXPECT_EQ(Strip().ItemIndex(), expected);
  }
}

TEST_F(ViewerPagePicturesTest, TheClickWaitsForADoubleClickWhileTheWindowGoesOn) {
  DoubleClickTime::Set(500);  // a wait of 200 ms
  AddPictures({"a", "b"});
  Strip().SetItemIndex(0);
  // Due before the wait is over, so it runs first, during the wait.
  std::optional<int> duringWait;
  QTimer::singleShot(100, [&] { duringWait = Strip().ItemIndex(); });
  ClickViewer();
  ASSERT_TRUE(RunLoopUntil([&] { return duringWait.has_value(); }));
  EXPECT_EQ(duringWait, 0);
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

TEST_F(ViewerPagePicturesTest, ADoubleClickOnTheViewerDoesNotAdvance) {
  // A wait far longer than the test: only the double-click can end it.
  DoubleClickTime::Set(60300);
  AddPictures({"a", "b"});
  Strip().SetItemIndex(0);
  QWidget* viewport = design.dxSceneMain->viewport();
  const QPoint at = CentreInView(Viewer());
  // The second press of the double-click comes while the first click waits.
  QTimer::singleShot(0, [&] {
    scenetest::SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
  });
  ClickViewer();
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(ViewerPagePicturesTest, RightClickOpensThePopupAtTheMouse) {
  const QPointF at(300, 200);
  RightClickViewer(at);
  const TvxMessagePopup& popup = *design.PopMsgMenu;
  ASSERT_TRUE(popup.IsOpen());
  EXPECT_EQ(popup.Width(), 123);
  EXPECT_EQ(QPointF(popup.X(), popup.Y()), at - QPointF(61.5, 39.5));
  page.ImageViewer1MouseDown(Qt::LeftButton, {10, 10});
  EXPECT_EQ(QPointF(popup.X(), popup.Y()), at - QPointF(61.5, 39.5));
}

// Like a menu: whatever closes the popup does nothing else, and a press on
// the popup itself keeps it open.
TEST_F(ViewerPagePicturesTest, ThePopupClosesByEscapeOrAPressElsewhereWithoutAnyOtherEffect) {
  DoubleClickTime::Set(300);
  AddPictures({"a", "b", "c"});
  const struct {
    const char* what;
    std::function<void()> act;
    bool staysOpen;
  } cases[] = {
      {"a click on the viewer", [&] { ClickViewer(); }, false},
      {"a click on another thumbnail",
       [&] { scenetest::Click(design.dxSceneMain->viewport(), ThumbnailInView(2)); }, false},
      {"a click on the right arrow", [&] { ClickCentre(*design.ScrollArrowRight1); }, false},
      {"Escape", [&] { QTest::keyClick(design.dxSceneMain, Qt::Key_Escape); }, false},
      {"another key", [&] { QTest::keyClick(design.dxSceneMain, Qt::Key_A); }, true},
      // Beside its two items, which act and close it.
      {"a press on the popup",
       [&] {
         scenetest::Click(design.dxSceneMain->viewport(), InView(*design.PopMsgMenu, {110, 35}));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Strip().SetItemIndex(0);
    RightClickViewer({300, 200});
    ASSERT_TRUE(design.PopMsgMenu->IsOpen());
    c.act();
    EXPECT_EQ(design.PopMsgMenu->IsOpen(), c.staysOpen);
    EXPECT_EQ(Strip().ItemIndex(), 0);
    design.PopMsgMenu->ClosePopup();
  }
  // Closed, it no longer stands in the way.
  ClickViewer();
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

TEST_F(ViewerPagePicturesTest, ArrowsStepThroughThePicturesAndStopAtTheEnds) {
  AddPictures({"a", "b", "c"});
  TvxScrollArrowLeft& left = *design.ScrollArrowLeft1;
  TvxScrollArrowRight& right = *design.ScrollArrowRight1;
  page.ScrollArrowRight1Click();  // nothing selected
  EXPECT_EQ(Strip().ItemIndex(), -1);
  Strip().SetItemIndex(1);

  // A real click on the right arrow.
  ClickCentre(right);
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(left.Opacity(), 0.05);
  right.SetOpacity(1);
  page.ScrollArrowRight1Click();  // the last: no wrap
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(right.Opacity(), 1);

  left.SetOpacity(1);
  page.ScrollArrowLeft1Click();
  page.ScrollArrowLeft1Click();
  EXPECT_EQ(Strip().ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(right.Opacity(), 0.05);
  right.SetOpacity(1);
  page.ScrollArrowLeft1Click();  // the first: no wrap
  EXPECT_EQ(Strip().ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(right.Opacity(), 1);
}

TEST_F(ViewerPagePicturesTest, ArrowsLightUpUnderThePointerOnlyWhenThereArePictures) {
  TvxScrollArrowLeft& left = *design.ScrollArrowLeft1;
  TvxScrollArrowRight& right = *design.ScrollArrowRight1;
  const auto hover = [&](auto enter, auto leave, TvxControl& arrow) {
    (page.*enter)();
    const double entered = arrow.Opacity();
    (page.*leave)();
    return std::make_pair(entered, arrow.Opacity());
  };
  // An empty strip: the arrows keep what they have.
  EXPECT_EQ(
      hover(&ViewerPage::ScrollArrowLeft1MouseEnter, &ViewerPage::ScrollArrowLeft1MouseLeave, left),
      std::make_pair(0.0, 0.0));
  EXPECT_EQ(hover(&ViewerPage::ScrollArrowRight1MouseEnter,
                  &ViewerPage::ScrollArrowRight1MouseLeave, right),
            std::make_pair(0.0, 0.0));
  AddPictures({"a"});
  EXPECT_EQ(
      hover(&ViewerPage::ScrollArrowLeft1MouseEnter, &ViewerPage::ScrollArrowLeft1MouseLeave, left),
      std::make_pair(0.3, 0.05));
  EXPECT_EQ(hover(&ViewerPage::ScrollArrowRight1MouseEnter,
                  &ViewerPage::ScrollArrowRight1MouseLeave, right),
            std::make_pair(0.3, 0.05));
  // The pointer itself, through the scene.
  scenetest::SendMouse(design.dxSceneMain->viewport(), QEvent::MouseMove, CentreInView(left));
  EXPECT_DOUBLE_EQ(left.Opacity(), 0.3);
}

class ViewerPageKeysTest : public uitest::ViewerPageTest {
 protected:
  // Keys go to the view, which has the focus in the window.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(design.dxSceneMain, key, modifiers);
  }

  // A real wheel turn over point `at` of the viewer (its own coordinates).
  void Wheel(int angleDelta, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QWidget* viewport = design.dxSceneMain->viewport();
    const QPoint inView = InView(Viewer(), at);
    QWheelEvent event(inView, viewport->mapToGlobal(inView), QPoint(), QPoint(0, angleDelta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  }

  // The point of the viewer at the view's pixel nearest to `at`: where the
  // pointer can be.
  QPointF OnViewPixel(QPointF at) const {
    return Viewer().mapFromScene(design.dxSceneMain->mapToScene(InView(Viewer(), at)));
  }

  // The picture's own pixel shown at point `at` of the viewer.
  QPointF PicturePointAt(QPointF at) const {
    return (at - Viewer().PictureRect().topLeft()) / Viewer().Scale();
  }

  // A picture with the viewer's proportions at twice its size, so that any
  // zoom in from the best fit covers the whole viewer and keeps every point.
  void AddPictureTwiceTheViewer() {
    AddPictures(
        1, QSize(static_cast<int>(Viewer().Width() * 2), static_cast<int>(Viewer().Height() * 2)));
    Strip().SetItemIndex(0);
  }
};

TEST_F(ViewerPageKeysTest, KeysMoveThroughTheStripAndStopAtTheEnds) {
  AddPictures(5);
  struct Case {
    Qt::Key key;
    int selected;
  };
  // Starting with nothing selected: back finds nothing, forward the first.
  for (const Case& c : {Case{Qt::Key_Left, -1}, Case{Qt::Key_Home, 0}, Case{Qt::Key_Left, 0},
                        Case{Qt::Key_Right, 1}, Case{Qt::Key_Right, 2}, Case{Qt::Key_End, 4},
                        Case{Qt::Key_Right, 4}, Case{Qt::Key_Left, 3}, Case{Qt::Key_Home, 0}}) {
    SCOPED_TRACE(testing::Message() << QTest::toString(c.key) << " to " << c.selected);
    Press(c.key);
    EXPECT_EQ(Strip().ItemIndex(), c.selected);
  }
  // The selection shows its picture, as a click on the thumbnail does.
  EXPECT_EQ(Viewer().Bitmap().size(), QSize(640, 480));

  Strip().SetItemIndex(-1);
  Press(Qt::Key_Right);
  EXPECT_EQ(Strip().ItemIndex(), 0);
  // Shortcuts with Ctrl are not the window's.
  Press(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(ViewerPageKeysTest, TheWheelStepsThroughTheStripByNotches) {
  AddPictures(5);
  const QPointF middle = Viewer().boundingRect().center();
  struct Case {
    int delta;
    int selected;
  };
  // Toward the user is forward. Half notches add up; turning back starts afresh.
  for (const Case& c :
       {Case{120, -1}, Case{-120, 0}, Case{-120, 1}, Case{-240, 3}, Case{120, 2}, Case{600, 0},
        Case{-60, 0}, Case{-60, 1}, Case{-60, 1}, Case{60, 1}, Case{60, 0}, Case{-1200, 4}}) {
    SCOPED_TRACE(testing::Message() << c.delta << " to " << c.selected);
    Wheel(c.delta, middle);
    EXPECT_EQ(Strip().ItemIndex(), c.selected);
  }
  EXPECT_FALSE(Viewer().Zoomed());
}

TEST_F(ViewerPageKeysTest, CtrlWheelZoomsAboutThePointer) {
  AddPictureTwiceTheViewer();
  const double fit = Viewer().Scale();
  const QPointF at = OnViewPixel({Viewer().Width() * 0.3, Viewer().Height() * 0.7});
  const QPointF underPointer = PicturePointAt(at);
  struct Case {
    int delta;
    double scale;
  };
  for (const Case& c : {Case{120, fit * 1.25}, Case{240, fit * 1.25 * 1.5625},
                        Case{-120, fit * 1.5625}, Case{-240, fit}}) {
    SCOPED_TRACE(c.delta);
    Wheel(c.delta, at, Qt::ControlModifier);
    EXPECT_NEAR(Viewer().Scale(), c.scale, 1e-9);
    EXPECT_NEAR(PicturePointAt(at).x(), underPointer.x(), 1e-6);
    EXPECT_NEAR(PicturePointAt(at).y(), underPointer.y(), 1e-6);
  }
  EXPECT_FALSE(Viewer().Zoomed());
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(ViewerPageKeysTest, ZoomKeysZoomAboutThePointerOverTheViewerElseAboutItsCentre) {
  AddPictureTwiceTheViewer();
  const double fit = Viewer().Scale();
  const QPointF centre = Viewer().boundingRect().center();
  const QPointF pointer = OnViewPixel({Viewer().Width() * 0.8, Viewer().Height() * 0.25});
  struct Case {
    const char* where;
    QPoint cursor;  // global
    QPointF anchor;
  };
  const QWidget* viewport = design.dxSceneMain->viewport();
  const Case cases[] = {
      {"over the viewer", viewport->mapToGlobal(InView(Viewer(), pointer)), pointer},
      {"over the title bar", viewport->mapToGlobal(QPoint(form.width() / 2, 20)), centre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QCursor::setPos(c.cursor);
    const QPointF kept = PicturePointAt(c.anchor);
    struct Step {
      Qt::Key key;
      double scale;
    };
    for (const Step& step : {Step{Qt::Key_Plus, fit * 1.25}, Step{Qt::Key_Equal, fit * 1.5625},
                             Step{Qt::Key_Minus, fit * 1.25}}) {
      SCOPED_TRACE(QTest::toString(step.key));
      Press(step.key);
      EXPECT_NEAR(Viewer().Scale(), step.scale, 1e-9);
      EXPECT_NEAR(PicturePointAt(c.anchor).x(), kept.x(), 1e-6);
      EXPECT_NEAR(PicturePointAt(c.anchor).y(), kept.y(), 1e-6);
    }
    Press(Qt::Key_0);
    EXPECT_FALSE(Viewer().Zoomed());
    EXPECT_DOUBLE_EQ(Viewer().Scale(), fit);
  }
  Press(Qt::Key_1);
  EXPECT_DOUBLE_EQ(Viewer().Scale(), 1 / form.devicePixelRatioF());
  Press(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Viewer().Scale(), fit);
}

TEST_F(ViewerPageKeysTest, TheSelectedThumbnailIsKeptInView) {
  AddPictures(30, {32, 24});
  ASSERT_GT(Strip().Count() * Strip().ItemWidth(), Strip().Width());
  const auto inView = [&](int index) {
    const double left = index * Strip().ItemWidth() - Strip().ScrollOffset();
    return left >= 0 && left + Strip().ItemWidth() <= Strip().Width();
  };
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right}) {
    SCOPED_TRACE(QTest::toString(key));
    Press(key);
    EXPECT_TRUE(inView(Strip().ItemIndex()));
  }
  EXPECT_EQ(Strip().ScrollOffset(), 0);
}

// The show driven by the test's clock.
class ViewerPageSlideshowTest : public uitest::ViewerPageTest {
 protected:
  ViewerPageSlideshowTest() { WriteSettings("[VIEW]\nslideshow=1000\n"); }

  void Space() const { QTest::keyClick(design.dxSceneMain, Qt::Key_Space); }

  // Moves the clock on and lets the show look at it.
  void Pass(std::uint32_t ms) {
    now += ms;
    page.TickSlideshow();
  }
};

TEST_F(ViewerPageSlideshowTest, SpaceStartsOnTheFirstPictureAndTheShowWrapsRound) {
  AddPictures(3);
  Space();
  ASSERT_TRUE(page.SlideshowRunning());
  EXPECT_EQ(Strip().ItemIndex(), 0);
  struct Case {
    std::uint32_t pass;
    int selected;
  };
  for (const Case& c : {Case{999, 0}, Case{1, 1}, Case{1000, 2}, Case{1000, 0}, Case{1000, 1}}) {
    SCOPED_TRACE(testing::Message() << "after " << c.pass);
    Pass(c.pass);
    EXPECT_EQ(Strip().ItemIndex(), c.selected);
  }
  // The slide shows the picture, and the position text that a show runs.
  EXPECT_EQ(Viewer().Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(design.TextPosition->Text(), "2 / 3  ▶ 幻灯片");

  Space();
  EXPECT_FALSE(page.SlideshowRunning());
  EXPECT_EQ(design.TextPosition->Text(), "2 / 3");
  Pass(5000);
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

TEST_F(ViewerPageSlideshowTest, AShowStartsFromTheSelectionWithTheIntervalAsItIsThen) {
  AddPictures(4);
  Strip().SetItemIndex(2);
  WriteSettings("[VIEW]\nslideshow=100\n");
  Space();
  EXPECT_EQ(Strip().ItemIndex(), 2);
  Pass(499);
  EXPECT_EQ(Strip().ItemIndex(), 2);
  Pass(1);
  EXPECT_EQ(Strip().ItemIndex(), 3);
}

}  // namespace

}  // namespace tessivar
