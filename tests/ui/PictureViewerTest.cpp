#include <QApplication>
#include <QStyleHints>
#include <QTest>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/PictureFiles.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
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

using uitest::MainFormTest;
using uitest::RunLoopUntil;

// The window with nothing started and the viewer on screen.
class PictureViewerTest : public uitest::OwnClockWindowTest {
 protected:
  PictureViewerTest() : OwnClockWindowTest(100000) {
    window->ShowViewer();
    Probe(*window).Viewer().ArrangeViewer();
    // A fresh view shows an empty caption panel: start without it.
    Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  }

  ~PictureViewerTest() override {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedDoubleClickInterval);
  }

  // A picture file of one colour, larger than a thumbnail.
  std::string Picture(const char* name, QColor colour = Qt::red) const {
    scenetest::SavePicture(folder / name, colour, {640, 480});
    return folder / name;
  }

  // Adds one picture per caption, as the scheduler does.
  void AddPictures(const std::vector<std::string>& captions) {
    for (const std::string& caption : captions) {
      const int place = added++;
      window->AddStripPicture(caption, Picture(("p" + std::to_string(place) + ".png").c_str()),
                              place);
    }
  }

  TvxHorzImageListBox& Strip() const {
    return *Probe(*window).Viewer().Controls().HorzImageListBox1;
  }
  bool CaptionShown() const { return Probe(*window).Viewer().Controls().PanelText->Visible(); }
  QString Caption() const { return Probe(*window).Viewer().Controls().ImageText->Text(); }

  // Ticks the timer every 500 ms until the caption panel goes; answers how
  // long it stayed (at most a bound).
  std::uint32_t CaptionStays() {
    const std::uint32_t shown = now;
    while (CaptionShown() && now - shown < 300000) {
      now += 500;
      window->tmr1Timer();
    }
    return now - shown;
  }

  void ClickViewer() const {
    Probe(*window).ClickCentre(*Probe(*window).Viewer().Controls().ImageViewer1);
  }

  // A real right click at `at`, a point of the viewer's own coordinates.
  void RightClickViewer(QPointF at) const {
    QWidget* viewport = Probe(*window).dxSceneMain()->viewport();
    const QPoint inView =
        Probe(*window).InView(*Probe(*window).Viewer().Controls().ImageViewer1, at);
    scenetest::SendMouse(viewport, QEvent::MouseButtonPress, inView, Qt::RightButton,
                         Qt::RightButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, inView, Qt::RightButton);
  }

  // Where the middle of thumbnail `index` of an unscrolled strip shows in the
  // window's view.
  QPoint ThumbnailInView(int index) const {
    return Probe(*window).InView(Strip(), {110 * (index + 0.5), Strip().Height() / 2});
  }

  // Sets the system double-click time; the click on the viewer waits that
  // less 300 ms.
  static void SetDoubleClickInterval(int ms) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms);
  }

  int added = 0;
  int savedDoubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
};

TEST_F(PictureViewerTest, AddingPicturesFillsTheStripAndShowsTheCaptionPanel) {
  Probe(*window).AniIndicator1()->SetVisible(true);
  Probe(*window).AniIndicator1()->SetEnabled(true);
  Probe(*window).Viewer().Controls().ImageText->SetText("before");

  AddPictures({"Lakes", "Hills"});
  ASSERT_EQ(Strip().Count(), 2);
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "Lakes");
  EXPECT_EQ(Strip().ItemText(0), "Lakes");
  EXPECT_EQ(Strip().ItemText(1), "Hills");
  EXPECT_FALSE(Probe(*window).AniIndicator1()->Visible());
  EXPECT_FALSE(Probe(*window).AniIndicator1()->Enabled());
  // 100 ms per byte of the caption last added.
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), now + 500);
  EXPECT_TRUE(CaptionShown());
  EXPECT_EQ(Probe(*window).Viewer().Controls().PanelText->Height(), kCaptionPanelHeight);
  EXPECT_EQ(Caption(), "before");
  // Adding neither selects nor shows a picture while the scheduler waits...
  EXPECT_EQ(Strip().ItemIndex(), -1);
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().isNull());
  // ...then the first one is shown, with its caption, as if it was clicked.
  ASSERT_TRUE(uitest::RunLoopUntil([&] { return Strip().ItemIndex() == 0; }));
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().isNull());
  EXPECT_EQ(Caption(), "Lakes");
}

TEST_F(PictureViewerTest, AnArrivingPictureNeverReplacesTheOneChosen) {
  AddPictures({"Lakes", "Hills"});
  Strip().SetItemIndex(1);
  const QString chosen = Probe(*window).Viewer().Controls().ImageViewer1->File();
  // A picture of an earlier catalogue row comes in front of it.
  window->AddStripPicture("Fells", Picture("fells.png"), -1);
  QCoreApplication::processEvents();
  EXPECT_EQ(Strip().ItemFileName(0), QString::fromStdString(folder / "fells.png"));
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->File(), chosen);
  EXPECT_EQ(Caption(), "Hills");
  // The first item keeps the caption it came with.
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "Fells");
}

TEST_F(PictureViewerTest, AFileTheImageReadersDoNotKnowIsNotAdded) {
  testsupport::WriteFileBytes(folder / "notes.txt", "text");
  window->AddStripPicture("Notes", folder / "notes.txt", 0);
  EXPECT_EQ(Strip().Count(), 0);
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), 0u);
  EXPECT_FALSE(CaptionShown());
  // Offered to an empty strip, its caption was still taken as the first one.
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "Notes");
}

TEST_F(PictureViewerTest, APictureWithoutCaptionSetsNoHidingTime) {
  AddPictures({""});
  EXPECT_EQ(Strip().Count(), 1);
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), 0u);
  EXPECT_FALSE(CaptionShown());
}

TEST_F(PictureViewerTest, SelectingAThumbnailShowsItsPictureAndCaption) {
  AddPictures({"First", "Second", ""});
  Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  // A start-up picture whose file is missing leaves its caption as the first one.
  window->ShowPicture(folder / "missing.png", "Kept first");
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
    EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
    EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->X(), 0);
    Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  }
}

// The viewer says so instead of going blank, without the last picture's caption.
TEST_F(PictureViewerTest, ASelectionThatCannotBeLoadedSaysSo) {
  AddPictures({"Good"});
  Strip().SetItemIndex(0);
  testsupport::WriteFileBytes(folder / "broken.png", "not a picture");
  window->AddStripPicture("Broken", folder / "broken.png", Strip().Count());

  Strip().SetItemIndex(1);
  EXPECT_EQ(Caption(), "");
  EXPECT_FALSE(CaptionShown());
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->HasPicture());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Notice(), "无法读取图片");
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->X(), 0);
  // The next good picture takes the notice's place.
  Strip().SetItemIndex(0);
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Notice(), "");
}

TEST_F(PictureViewerTest, ACaptionStaysForAsLongAsItsShowingAllows) {
  AddPictures({"", "Sixsix"});
  Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  // A selection: 500 ms per character; gone at the first tick after 3000 ms.
  Strip().SetItemIndex(1);
  ASSERT_TRUE(CaptionShown());
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), now + 3000);
  EXPECT_EQ(CaptionStays(), 3500u);
  EXPECT_EQ(Probe(*window).Viewer().Controls().PanelText->Height(), 0);
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageText->Visible());

  // Brought back by the mouse: 5000 ms per character.
  const TvxImageViewer& viewer = *Probe(*window).Viewer().Controls().ImageViewer1;
  Probe(*window).Viewer().ImageViewer1MouseMove({viewer.Width() / 2, viewer.Height() - 10});
  ASSERT_TRUE(CaptionShown());
  EXPECT_EQ(Probe(*window).Viewer().Controls().PanelText->Height(), kCaptionPanelHeight);
  EXPECT_EQ(CaptionStays(), 30500u);
}

TEST_F(PictureViewerTest, ThePointerBringsTheCaptionBackOnlyInTheBandBetweenTheArrows) {
  AddPictures({"", "Sixsix"});
  Strip().SetItemIndex(1);
  const double width = Probe(*window).Viewer().Controls().ImageViewer1->Width();
  const double height = Probe(*window).Viewer().Controls().ImageViewer1->Height();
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
    Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
    Probe(*window).Viewer().ImageViewer1MouseMove(c.at);
    EXPECT_EQ(CaptionShown(), c.shows);
  }
  // Without a caption there is nothing to bring back.
  Probe(*window).Viewer().Controls().PanelText->SetVisible(false);
  Probe(*window).Viewer().Controls().ImageText->SetText(QString());
  Probe(*window).Viewer().ImageViewer1MouseMove({width / 2, height - 10});
  EXPECT_FALSE(CaptionShown());
}

TEST_F(PictureViewerTest, ThePanelWithoutTextIsNeverHidden) {
  Probe(*window).Viewer().Controls().PanelText->SetVisible(true);
  Probe(*window).Viewer().Controls().ImageText->SetText(QString());
  EXPECT_EQ(CaptionStays(), 300000u);
}

TEST_F(PictureViewerTest, ShowPictureShowsOnePictureWithoutStripAndKeepsItsCaptionLong) {
  const int height = window->height();
  window->ShowPicture(Picture("first.png"), "Welcome");
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_FALSE(Probe(*window).GUIObjectThumbnail()->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(Caption(), "Welcome");
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "");
  EXPECT_EQ(window->height(), height);
  EXPECT_EQ(CaptionStays(), 100500u);
}

TEST_F(PictureViewerTest, ShowPictureWithoutCaptionLeavesThePanelAsTheViewerShowedIt) {
  Probe(*window).Viewer().Controls().ImageText->SetText("earlier");
  window->ShowPicture(Picture("first.png"), "");
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(640, 480));
  EXPECT_EQ(Probe(*window).Viewer().CaptionHideTick(), 0u);
  EXPECT_TRUE(CaptionShown());
  EXPECT_EQ(Caption(), "earlier");
}

TEST_F(PictureViewerTest, ShowPictureDoesNothingOnceABlockWasOpenedOrWithoutItsFile) {
  window->ShowPreviewGrid();
  Probe(*window).SetSelectedBlock("Scenery");
  window->ShowPicture(Picture("first.png"), "Welcome");
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(), "");

  Probe(*window).SetSelectedBlock("");
  window->ShowPicture(folder / "missing.png", "Gone");
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).Viewer().FirstCaption(),
            "Gone");  // taken before the file was looked for
  // The application folder itself, where the server named no file.
  window->ShowPicture(folder.Slashed(), "Folder");
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().isNull());
}

TEST_F(PictureViewerTest, StatusTextsTakeTurnsAndTheLastStaysOneMorePeriod) {
  // Near the end of the tick count's range: the turns go on across the wrap.
  now = 0xFFFFFFFFu - 20000;
  const std::uint32_t start = now;
  window->tmr1Timer();  // the first tick starts the clock
  std::vector<std::pair<std::uint32_t, std::string>> shown;
  for (int tick = 0; tick < 200; ++tick) {
    now += 500;
    // Texts published after the first tick join the rotation.
    if (now - start == 5000) {
      window->AppendStatusTexts({"one", "two"});
      window->AppendStatusTexts({"three"});
    }
    const QString before = Probe(*window).StatusText()->Text();
    window->tmr1Timer();
    if (Probe(*window).StatusText()->Text() != before) {
      shown.emplace_back(now - start, Probe(*window).StatusText()->Text().toStdString());
    }
  }
  // The first tick more than 9000 ms after the last change shows the next text.
  EXPECT_EQ(shown, (std::vector<std::pair<std::uint32_t, std::string>>{{9500, "one"},
                                                                       {19000, "two"},
                                                                       {28500, "three"},
                                                                       {47500, "one"},
                                                                       {57000, "two"},
                                                                       {66500, "three"},
                                                                       {85500, "one"},
                                                                       {95000, "two"}}));
}

TEST_F(PictureViewerTest, ClickingTheViewerShowsTheNextPictureAndWrapsRound) {
  SetDoubleClickInterval(300);  // no wait for a double-click
  AddPictures({"a", "b", "c"});
  // The first arrived is shown; with it taken away nothing is selected.
  ASSERT_TRUE(uitest::RunLoopUntil([&] { return Strip().ItemIndex() == 0; }));
  Strip().SetItemIndex(-1);
  ClickViewer();  // nothing selected: nothing to advance
  EXPECT_EQ(Strip().ItemIndex(), -1);
  Strip().SetItemIndex(1);
  for (const int expected : {2, 0, 1}) {
    ClickViewer();
    EXPECT_EQ(Strip().ItemIndex(), expected);
  }
}

TEST_F(PictureViewerTest, TheClickWaitsForADoubleClickWhileTheWindowGoesOn) {
  SetDoubleClickInterval(500);  // a wait of 200 ms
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

TEST_F(PictureViewerTest, ADoubleClickOnTheViewerDoesNotAdvance) {
  // A wait far longer than the test: only the double-click can end it.
  SetDoubleClickInterval(60300);
  AddPictures({"a", "b"});
  Strip().SetItemIndex(0);
  QWidget* viewport = Probe(*window).dxSceneMain()->viewport();
  const QPoint at = Probe(*window).CentreInView(*Probe(*window).Viewer().Controls().ImageViewer1);
  // The second press of the double-click comes while the first click waits.
  QTimer::singleShot(0, [&] {
    scenetest::SendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    scenetest::SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton);
  });
  ClickViewer();
  EXPECT_EQ(Strip().ItemIndex(), 0);
}

TEST_F(PictureViewerTest, RightClickOpensThePopupAtTheMouse) {
  const QPointF at(300, 200);
  RightClickViewer(at);
  const TvxMessagePopup& popup = *Probe(*window).Viewer().Controls().PopMsgMenu;
  ASSERT_TRUE(popup.IsOpen());
  EXPECT_EQ(popup.Width(), 123);
  EXPECT_EQ(QPointF(popup.X(), popup.Y()), at - QPointF(61.5, 39.5));
  Probe(*window).Viewer().ImageViewer1MouseDown(Qt::LeftButton, {10, 10});
  EXPECT_EQ(QPointF(popup.X(), popup.Y()), at - QPointF(61.5, 39.5));
}

// Like a menu: whatever closes the popup does nothing else, and a press on
// the popup itself keeps it open.
TEST_F(PictureViewerTest, ThePopupClosesByEscapeOrAPressElsewhereWithoutAnyOtherEffect) {
  SetDoubleClickInterval(300);
  AddPictures({"a", "b", "c"});
  const struct {
    const char* what;
    std::function<void()> act;
    bool staysOpen;
  } cases[] = {
      {"a click on the viewer", [&] { ClickViewer(); }, false},
      {"a click on another thumbnail",
       [&] { scenetest::Click(Probe(*window).dxSceneMain()->viewport(), ThumbnailInView(2)); },
       false},
      {"a click on the right arrow",
       [&] { Probe(*window).ClickCentre(*Probe(*window).Viewer().Controls().ScrollArrowRight1); },
       false},
      {"Escape", [&] { QTest::keyClick(Probe(*window).dxSceneMain(), Qt::Key_Escape); }, false},
      {"another key", [&] { QTest::keyClick(Probe(*window).dxSceneMain(), Qt::Key_A); }, true},
      // Beside its two items, which act and close it.
      {"a press on the popup",
       [&] {
         scenetest::Click(
             Probe(*window).dxSceneMain()->viewport(),
             Probe(*window).InView(*Probe(*window).Viewer().Controls().PopMsgMenu, {110, 35}));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Strip().SetItemIndex(0);
    RightClickViewer({300, 200});
    ASSERT_TRUE(Probe(*window).Viewer().Controls().PopMsgMenu->IsOpen());
    c.act();
    EXPECT_EQ(Probe(*window).Viewer().Controls().PopMsgMenu->IsOpen(), c.staysOpen);
    EXPECT_EQ(Strip().ItemIndex(), 0);
    Probe(*window).Viewer().Controls().PopMsgMenu->ClosePopup();
  }
  // Closed, it no longer stands in the way.
  ClickViewer();
  EXPECT_EQ(Strip().ItemIndex(), 1);
}

TEST_F(PictureViewerTest, ArrowsStepThroughThePicturesAndStopAtTheEnds) {
  AddPictures({"a", "b", "c"});
  TvxScrollArrowLeft& left = *Probe(*window).Viewer().Controls().ScrollArrowLeft1;
  TvxScrollArrowRight& right = *Probe(*window).Viewer().Controls().ScrollArrowRight1;
  Probe(*window).Viewer().ScrollArrowRight1Click();  // nothing selected
  EXPECT_EQ(Strip().ItemIndex(), -1);
  Strip().SetItemIndex(1);

  // A real click on the right arrow.
  Probe(*window).ClickCentre(right);
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(left.Opacity(), 0.05);
  right.SetOpacity(1);
  Probe(*window).Viewer().ScrollArrowRight1Click();  // the last: no wrap
  EXPECT_EQ(Strip().ItemIndex(), 2);
  EXPECT_DOUBLE_EQ(right.Opacity(), 1);

  left.SetOpacity(1);
  Probe(*window).Viewer().ScrollArrowLeft1Click();
  Probe(*window).Viewer().ScrollArrowLeft1Click();
  EXPECT_EQ(Strip().ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(right.Opacity(), 0.05);
  right.SetOpacity(1);
  Probe(*window).Viewer().ScrollArrowLeft1Click();  // the first: no wrap
  EXPECT_EQ(Strip().ItemIndex(), 0);
  EXPECT_DOUBLE_EQ(right.Opacity(), 1);
}

TEST_F(PictureViewerTest, ArrowsLightUpUnderThePointerOnlyWhenThereArePictures) {
  TvxScrollArrowLeft& left = *Probe(*window).Viewer().Controls().ScrollArrowLeft1;
  TvxScrollArrowRight& right = *Probe(*window).Viewer().Controls().ScrollArrowRight1;
  const auto hover = [&](auto enter, auto leave, TvxControl& arrow) {
    (Probe(*window).Viewer().*enter)();
    const double entered = arrow.Opacity();
    (Probe(*window).Viewer().*leave)();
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
  QWidget* viewport = Probe(*window).dxSceneMain()->viewport();
  scenetest::SendMouse(viewport, QEvent::MouseMove, Probe(*window).CentreInView(left));
  EXPECT_DOUBLE_EQ(left.Opacity(), 0.3);
}

// The start-up picture named by the settings file is on screen at the first
// idle, before anything has been fetched.
using FirstPictureTest = MainFormTest;

TEST_F(FirstPictureTest, StartupShowsThePictureOfTheSettings) {
  scenetest::SavePicture(folder / "first.png", Qt::green, {320, 200});
  WriteSettings("[FIRST_PIC]\nFILE=first.png\ntext=Welcome\n");
  const auto window = MakeWindow();
  window->show();
  ASSERT_TRUE(uitest::RunIdles());
  EXPECT_EQ(started.size(), 3u);
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageViewer1->Bitmap().size(), QSize(320, 200));
  EXPECT_EQ(Probe(*window).Viewer().Controls().ImageText->Text(), "Welcome");
  EXPECT_TRUE(Probe(*window).Viewer().FirstCaption().empty());
}

}  // namespace

}  // namespace tessivar
