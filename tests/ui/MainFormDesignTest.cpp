/*
 * Checks the main window as first shown against fixed positions, texts and colours, then checks
 * how its layout answers a new guide text, a shown spinner and a dragged size grip. The fixture
 * gives each test its own window and runs the event loop to let the scene reach the designed
 * width, so what one test changes does not carry over to the next. Controls are read through
 * TFormMainProbe, and where they are nested their rectangles are mapped to the scene, which gives
 * them one common origin to be compared in.
 */
#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUILayout.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxPath.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxSizeGrip.h"
#include "scene/TvxText.h"

namespace tessivar {

namespace {

using uitest::MainFormTest;
using uitest::RunLoopUntil;

// The window shown at its designed size, before its first idle resizes it.
class MainFormDesignTest : public MainFormTest {
 protected:
  // The window member is already built when this body runs, so the settings are written after the
  // window is made but before it is shown.
  MainFormDesignTest() {
    WriteSettings("[DDF]\nurl=\n");  // keeps the designed size
    window->show();
    // Showing is not enough by itself: the tests read scene positions, so the loop runs until the
    // root has taken the designed width.
    RunLoopUntil([&] { return Probe(*window).Design().dxSceneMain->Root()->Width() == 1188; });
  }

  // Built by its initializer, after the MainFormTest base and before the constructor's body, and
  // destroyed before that base.
  std::unique_ptr<TFormMain> window = MakeWindow();
};

TEST_F(MainFormDesignTest, WindowAndSceneAreAsDesigned) {
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->size(), QSize(1188, 658));
  EXPECT_EQ(Probe(*window).Design().dxSceneMain->size(), QSize(1188, 658));
  // The colours are written alpha first, 0xAARRGGBB, and fromRgba keeps the alpha: FF is opaque,
  // and 303030 is a grey of 48 in each channel.
  EXPECT_EQ(Probe(*window).Design().dxSceneMain->FillColor(), QColor::fromRgba(0xFF303030));
  EXPECT_EQ(Probe(*window).Design().dxSceneMain->AmbientColor(), QColor::fromRgba(0xFF202020));
  EXPECT_EQ(Probe(*window).Design().Root1, Probe(*window).Design().dxSceneMain->Root());
}

// The bands fill the height without a gap: 88 at the top, 515 in the middle and 55 at the bottom
// make 658. Inside the middle, the guide's 36 and the image layer's 479 make 515, so the image
// layer starts at 88 + 36 = 124 and ends at 603, where the bottom layer begins. A change to one
// height therefore moves its neighbours' expected values too.
TEST_F(MainFormDesignTest, LayersTakeTheirBands) {
  struct Case {
    const char* name;
    const TvxControl* control;
    QRectF bounds;  // in the scene
    bool visible;
  };
  const TFormMainProbe designed(*window);
  for (const Case& c : {
           Case{"GUIObjectLayerTop", designed.Design().GUIObjectLayerTop, {0, 0, 1188, 88}, true},
           Case{"GUIObjectLayerBottom",
                designed.Design().GUIObjectLayerBottom,
                {0, 603, 1188, 55},
                true},
           Case{"GUILayoutMain", designed.Design().GUILayoutMain, {0, 88, 1188, 515}, true},
           Case{"GUIObjectGuide", designed.Design().GUIObjectGuide, {0, 88, 1188, 36}, true},
           Case{"GUIObjectLayerImage",
                designed.Design().GUIObjectLayerImage,
                {0, 124, 1188, 479},
                true},
           Case{"TopToolPanel", designed.Design().TopToolPanel, {0, 0, 1188, 88}, true},
           Case{"BtnAddLocalPic", designed.Design().BtnAddLocalPic, {1102, 5, 20, 20}, true},
           Case{"BtnMin", designed.Design().BtnMin, {1124, 5, 20, 20}, true},
           Case{"BtnMaxMin", designed.Design().BtnMaxMin, {1145, 5, 20, 20}, true},
           Case{"BtnExit", designed.Design().BtnExit, {1165, 5, 20, 20}, true},
           Case{"TextLogo", designed.Design().TextLogo, {4, 5, 79, 32}, true},
           Case{"Button4", designed.Design().Button4, {83, 7, 33, 22}, true},
           Case{"SizeGrip1", designed.Design().SizeGrip1, {1153, 630, 35, 28}, true},
       }) {
    SCOPED_TRACE(c.name);
    // boundingRect is in the control's own coordinates, so it is mapped before it is compared with
    // the scene bounds.
    EXPECT_EQ(c.control->mapRectToScene(c.control->boundingRect()), c.bounds);
    EXPECT_EQ(c.control->Visible(), c.visible);
  }
  // The list's type is spelled out because the pointers are of different control classes, from
  // which a plain braced list could not deduce one element type.
  for (const TvxControl* hidden : std::initializer_list<const TvxControl*>{
           designed.Design().GUILayoutRight, designed.Design().GUIObjectThumbnail,
           designed.Design().PreviewScrollBox, designed.Viewer().Controls().ImageViewer1,
           designed.Viewer().Controls().PanelText, designed.Design().AniIndicator1,
           designed.Design().LoaddingText, designed.Design().BtnReturn,
           designed.Design().MessagePopup1, designed.Viewer().Controls().PopMsgMenu}) {
    EXPECT_FALSE(hidden->Visible());
  }
  // Hidden controls still hold their designed extent, while the visible bands above span the full
  // 1188 of width.
  EXPECT_EQ(designed.Design().GUILayoutRight->Width(), 268);
  EXPECT_EQ(designed.Design().GUIObjectThumbnail->Height(), 118);
  // Enabled is a state apart from Visible: the indicator starts with both off.
  EXPECT_FALSE(designed.Design().AniIndicator1->Enabled());
}

TEST_F(MainFormDesignTest, TextsHintsAndColoursAreAsDesigned) {
  const TFormMainProbe designed(*window);
  EXPECT_EQ(window->windowTitle(), "Tessivar");
  // Qt reads these narrow literals as UTF-8 when it compares them with a QString, so this source
  // has to stay in UTF-8.
  EXPECT_EQ(designed.Design().BtnMaxMin->Hint(), "最大化");
  EXPECT_EQ(designed.Design().BtnExit->Hint(), "退出");
  EXPECT_EQ(designed.Design().BtnMin->Hint(), "最小化");
  EXPECT_EQ(designed.Design().BtnAddLocalPic->Hint(), "添加本地图片");
  EXPECT_EQ(designed.Design().Path1->FillColor(), QColor::fromRgba(0xFFF53809));
  EXPECT_EQ(designed.Design().Path3->FillColor(), QColor::fromRgba(0xFF8EB7FC));
  EXPECT_EQ(designed.Design().Path4->FillColor(), QColor::fromRgba(0xFFE9F84D));
  EXPECT_EQ(designed.Design().TextLogo->Text(), "Tessivar");
  EXPECT_TRUE(designed.Design().TextLogo->Font().bold());
  // A size in pixels does not depend on the screen's resolution; pixelSize() would give -1 for a
  // font set in points.
  EXPECT_EQ(designed.Design().TextLogo->Font().pixelSize(), 21);
  EXPECT_DOUBLE_EQ(designed.Design().TextLogo->Opacity(), 0.8);
  EXPECT_EQ(designed.Design().Button4->Text(), "...");
  EXPECT_EQ(designed.Design().LoaddingText->Text(), "请稍等...");
  EXPECT_EQ(designed.Design().LoaddingText->Font().pixelSize(), 19);
  EXPECT_EQ(designed.Design().BtnReturn->Text(), "返回");
  EXPECT_EQ(designed.Design().BtnReturn->Hint(), "返回");
  EXPECT_EQ(designed.Design().Button1->Text(), "新建收藏");
  EXPECT_EQ(designed.Design().Button2->Text(), "删除收藏");
  EXPECT_EQ(designed.Design().Button3->Text(), "关闭收藏夹");
  EXPECT_EQ(designed.Viewer().Controls().BtnSaveAs->Text(), "另存为...");
  EXPECT_EQ(designed.Viewer().Controls().BtnSetDesktop->Text(), "设为桌面");
  EXPECT_EQ(designed.Design().TextGuid->Text(), "");
  EXPECT_EQ(Probe(*window).StatusBar().Text(), "");
  // The arrows start out fully transparent, which is a different state from being hidden through
  // Visible().
  EXPECT_EQ(designed.Viewer().Controls().ScrollArrowLeft1->Opacity(), 0);
  EXPECT_EQ(designed.Viewer().Controls().ScrollArrowRight1->Opacity(), 0);
  EXPECT_EQ(designed.Viewer().Controls().HorzImageListBox1->ItemWidth(), 110);
  EXPECT_EQ(designed.Viewer().Controls().ImageText->Font().pixelSize(), 12);
  EXPECT_DOUBLE_EQ(designed.Viewer().Controls().PanelText->Opacity(), 0.5);
}

// The guide text docks left at its padding and the return button follows
// right after it, whether or not the button shows.
TEST_F(MainFormDesignTest, TheGuideRowDocksTheTextFirstAndTheReturnButtonAfterIt) {
  TFormMain& w = *window;
  const TFormMainProbe designed(w);
  const auto inScene = [](const TvxControl* control) {
    return control->mapRectToScene(control->boundingRect());
  };
  // With no text the box is 210 wide. The row starts at 88 and is 36 high, so a box 26 high at 93
  // leaves 5 above and 5 below.
  EXPECT_EQ(inScene(designed.Design().TextGuid), QRectF(15, 93, 210, 26));

  Probe(w).SetGuideText(QStringLiteral("风景 >> 湖泊"));
  // Once there is a text the box follows its measured width plus 10. It is measured here, not
  // written as a number, because it depends on the installed font.
  const double textWidth = designed.Design().TextGuid->TextWidth() + 10;
  EXPECT_EQ(inScene(designed.Design().TextGuid), QRectF(15, 93, textWidth, 26));
  designed.Design().BtnReturn->SetVisible(true);
  EXPECT_EQ(inScene(designed.Design().TextGuid), QRectF(15, 93, textWidth, 26));
  // The button starts 15 past the right edge of the text's box. A text 100 wide gives a box of
  // 110, from 15 to 125, and the button starts at 140.
  EXPECT_EQ(inScene(designed.Design().BtnReturn), QRectF(15 + textWidth + 5 + 10, 93, 60, 26));
}

TEST_F(MainFormDesignTest, TheSpinnerAndTheLoadingTextKeepTheirSizesCentredInTheView) {
  const TFormMainProbe designed(*window);
  for (TvxControl* control : std::initializer_list<TvxControl*>{designed.Design().AniIndicator1,
                                                                designed.Design().LoaddingText}) {
    // Both start hidden, so they are shown before their sizes and places are read.
    control->SetVisible(true);
  }
  EXPECT_EQ(designed.Design().AniIndicator1->boundingRect().size(), QSizeF(896, 50));
  EXPECT_EQ(designed.Design().LoaddingText->boundingRect().size(), QSizeF(920, 51));
  // The centre is taken in the scene, where both controls are compared with it. Their sizes
  // differ, so a shared centre means different corners: the text starts (920 - 896) / 2 = 12
  // further left and half a pixel higher than the spinner.
  const QPointF middle =
      designed.Design()
          .PreviewRoot->mapRectToScene(designed.Design().PreviewRoot->boundingRect())
          .center();
  for (const TvxControl* control : std::initializer_list<const TvxControl*>{
           designed.Design().AniIndicator1, designed.Design().LoaddingText}) {
    EXPECT_EQ(control->mapRectToScene(control->boundingRect()).center(), middle);
  }
}

// Fonts differ from machine to machine; a designed text must still show
// whole inside its box.
TEST_F(MainFormDesignTest, TheLogoFitsItsBoxWithTheInstalledFont) {
  TvxText& logo = *Probe(*window).Design().TextLogo;
  // The area the logo really paints, in the logo's own coordinates, which may differ from the box
  // it was given.
  const QRectF painted = scenetest::PaintedArea(logo);
  // With nothing painted there would be no edges to measure below.
  ASSERT_FALSE(painted.isEmpty());
  EXPECT_TRUE(logo.boundingRect().contains(painted)) << painted.x() << " " << painted.right();
  // Clear of the left edge, and nothing hidden under the "..." button.
  EXPECT_GE(painted.left(), 1);
  // The logo's box runs from 4 to 83 in the scene, and the button starts at 83.
  EXPECT_LE(logo.mapRectToScene(painted).right(), Probe(*window).Design().Button4->X());
}

// The size grip cannot make the window smaller than the layout needs: the
// strip stays below the guide row with a viewer between them.
TEST_F(MainFormDesignTest, TheGripStopsAtTheSmallestSizeTheLayoutHolds) {
  TFormMain& w = *window;
  const TFormMainProbe designed(w);
  // The strip starts hidden, so the viewer is opened first; the smallest size has to hold with the
  // strip taking its room.
  Probe(w).ShowViewer();
  ASSERT_TRUE(designed.Design().GUIObjectThumbnail->Visible());
  QWidget* viewport = designed.Design().dxSceneMain->viewport();
  const QPoint grip = designed.CentreInView(*designed.Design().SizeGrip1);
  // The drag asks for a window of 300 by 280: from 1188 by 658 the pointer moves 888 left and 378
  // up.
  const QPoint far = grip - QPoint(w.width() - 300, w.height() - 280);
  using scenetest::SendMouse;
  SendMouse(viewport, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  // A move has no button that caused it, so the first argument is NoButton, while the second says
  // that the left one is still held.
  SendMouse(viewport, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
  SendMouse(viewport, QEvent::MouseButtonRelease, far, Qt::LeftButton);
  // The positions below are read only once the scene's root has the window's width, or they could
  // belong to the layout before the drag.
  ASSERT_TRUE(
      RunLoopUntil([&] { return designed.Design().dxSceneMain->Root()->Width() == w.width(); }));

  // Strictly more than was asked for in both directions, which shows that a minimum stopped the
  // drag.
  EXPECT_GT(w.width(), 300);
  EXPECT_GT(w.height(), 280);
  const auto inScene = [](const TvxControl* control) {
    return control->mapRectToScene(control->boundingRect());
  };
  // Touching edges are allowed: bottom() of a QRectF is its top plus its height, so two adjoining
  // rows give equal values.
  EXPECT_LE(inScene(designed.Design().GUIObjectGuide).bottom(),
            inScene(designed.Viewer().Controls().ImageViewer1).top());
  EXPECT_LE(inScene(designed.Viewer().Controls().ImageViewer1).bottom(),
            inScene(designed.Design().GUIObjectThumbnail).top());
  // The order of the rows alone would also hold for a viewer squeezed to no height, so its height
  // is checked by itself.
  EXPECT_GE(designed.Viewer().Controls().ImageViewer1->Height(), kCaptionPanelHeight);
  // The title buttons stay clear of the logo's "..." button.
  EXPECT_GT(inScene(designed.Design().BtnAddLocalPic).left(),
            inScene(designed.Design().Button4).right());
}

}  // namespace

}  // namespace tessivar
