// The designed form of the main window: its scene and every control in it,
// with the designed names, sizes, places, colours and texts.
#include <QCoreApplication>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "scene/SceneAccessibility.h"
#include "scene/TdxGUILayout.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBrush.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxLayout.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxPath.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxSizeGrip.h"
#include "scene/TvxText.h"
#include "ui/MainFormDesign.h"
#include "ui/TitleIcons.h"

namespace tessivar {

namespace {

// Besides sizing the window, this width is what MakeTitleButton measures the right-hand gaps from:
// changing it alone shifts the title buttons away from their corner.
constexpr int kDesignedWidth = 1188;
constexpr int kDesignedHeight = 658;
// The four fixed heights take 88 + 55 + 36 + 118 = 297, so with the strip shown 361 of the
// designed 658 remain for the viewer.
constexpr int kTopPanelHeight = 88;
constexpr int kBottomPanelHeight = 55;
constexpr int kGuideRowHeight = 36;
constexpr int kStripHeight = 118;
// The caption panel's designed width; the viewer lays it out 10 narrower than
// the image layer.
constexpr int kCaptionPanelWidth = 387;
// The smallest window in which the designed layout still holds: the caption
// panel at its designed width, and between the guide row and the strip a
// viewer as tall as the caption panel.
constexpr int kMinimumWidth = kCaptionPanelWidth + 10;
// 88 + 36 + 90 + 118 + 55 = 387. The strip is counted although it starts hidden, so showing it in
// the smallest window still leaves the caption panel its height. A new fixed row has to be added
// here too.
constexpr int kMinimumHeight = kTopPanelHeight + kGuideRowHeight +
                               static_cast<int>(kCaptionPanelHeight) + kStripHeight +
                               kBottomPanelHeight;

// QColor's constructor from a QRgb ignores the alpha byte; fromRgba keeps it, so the leading FF of
// the colours below really counts.
QColor Argb(QRgb argb) {
  return QColor::fromRgba(argb);
}

// Control needs a constructor taking the parent item and a SetAlign method. Callers that must give
// a size or padding first leave the alignment at None and set it themselves afterwards.
template <typename Control>
Control* Make(QGraphicsItem* parent, TvxAlign align = TvxAlign::None) {
  auto* control = new Control(parent);  // owned by its parent item
  control->SetAlign(align);
  return control;
}

// A layout that fills its parent, the root of a layer's controls.
TvxLayout* MakeRoot(QGraphicsItem* layer) {
  return Make<TvxLayout>(layer, TvxAlign::Client);
}

// The four title buttons keep their designed distance from the top-right corner.
TvxButton* MakeTitleButton(QGraphicsItem* panel, int designedX, const QString& hint) {
  auto* button = Make<TvxButton>(panel);
  button->SetSize(20, 20);
  // The right padding is the gap the button had to the window's right edge. For designedX 1165 it
  // is 1188 - 1165 - 20 = 3, for 1145 it is 23, for 1124 it is 44 and for 1102 it is 66, so the
  // buttons keep their order and spacing at any window width.
  button->SetPadding(QMarginsF(0, 5, kDesignedWidth - designedX - 20, 0));
  button->SetAlign(TvxAlign::TopRight);
  button->SetHint(hint);
  return button;
}

// A padding of 4 on each side leaves 12 of a title button's 20, which is the length of the bars
// drawn by Cross and Bar.
TvxPath* MakeIcon(TvxButton* button, const QPainterPath& shape) {
  auto* icon = Make<TvxPath>(button);
  icon->SetPadding(QMarginsF(4, 4, 4, 4));
  icon->SetAlign(TvxAlign::Client);
  icon->SetPath(shape);
  return icon;
}

// The bar is centred on the origin so that both rotations turn it about its middle: 0 and 90
// degrees give a plus, 45 and 135 an X. Under the default odd-even rule the square where the bars
// overlap would be left as a hole; both bars run the same way round, so the winding rule fills it.
QPainterPath Cross(bool diagonal) {
  QPainterPath bar;
  bar.addRect(QRectF(-6, -1, 12, 2));
  QPainterPath cross;
  cross.setFillRule(Qt::WindingFill);
  const double turn = diagonal ? 45 : 0;
  cross.addPath(QTransform().rotate(turn).map(bar));
  cross.addPath(QTransform().rotate(turn + 90).map(bar));
  return cross;
}

// Never rotated, so unlike the bar in Cross it can start at the origin instead of being centred on
// it.
QPainterPath Bar() {
  QPainterPath path;
  path.addRect(QRectF(0, 0, 12, 2));
  return path;
}

// Sets no alignment: the button stays at these bounds in its parent's coordinates when the window
// is resized.
TvxButton* MakeCaptionButton(QGraphicsItem* parent, const QRectF& bounds, const QString& text) {
  auto* button = Make<TvxButton>(parent);
  button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  button->SetText(text);
  return button;
}

}  // namespace

// Builds from the outside in, because Make needs the parent item to exist already. Root1 holds the
// top layer, the bottom layer and GUILayoutMain between them; GUILayoutMain holds the hidden
// right-hand panel and the image area with its guide row, viewer and strip. No signal is connected
// here; TFormMain::ConnectHandlers does that for the buttons and the timer. The form must not have
// a layout yet, since Qt does not install a second one.
MainFormDesign BuildMainFormDesign(QWidget& form) {
  // Without a native frame, the title buttons and the size grip in the scene do its work. Qt hides
  // a visible window when its flags change, so this belongs before the first show.
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setWindowTitle(QStringLiteral("FormMain"));
  form.setMinimumSize(kMinimumWidth, kMinimumHeight);
  form.resize(kDesignedWidth, kDesignedHeight);

  // The braces set every pointer to null, so a control not yet built reads as null rather than as
  // garbage.
  MainFormDesign design{};
  design.dxSceneMain = new TdxScene(&form);  // owned by the window (Qt child)
  design.dxSceneMain->SetFillColor(Argb(0xFF303030));
  design.dxSceneMain->SetAmbientColor(Argb(0xFF202020));
  auto* fill = new QVBoxLayout(&form);  // owned by the window
  // The style's default margins would leave a border of bare window around the scene.
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(design.dxSceneMain);
  design.Root1 = design.dxSceneMain->Root();

  design.GUIObjectLayerTop = Make<TdxGUIObjectLayer>(design.Root1);
  design.GUIObjectLayerTop->SetHeight(kTopPanelHeight);
  design.GUIObjectLayerTop->SetAlign(TvxAlign::MostTop);
  design.Root2 = MakeRoot(design.GUIObjectLayerTop);
  design.TopToolPanel = Make<TvxHudPanel>(design.Root2, TvxAlign::Client);
  // The hint for a window that is not maximised. TFormMain::BtnMaxMinClick swaps it under the same
  // translation context, and changeEvent swaps the shape of Path1.
  design.BtnMaxMin = MakeTitleButton(design.TopToolPanel, 1145,
                                     QCoreApplication::translate("TFormMain", "最大化"));
  design.Path1 = MakeIcon(design.BtnMaxMin, MaximiseIcon());
  design.Path1->SetFillColor(Argb(0xFFF53809));
  design.BtnExit =
      MakeTitleButton(design.TopToolPanel, 1165, QCoreApplication::translate("TFormMain", "退出"));
  // Unlike the other three icons, this one is given no fill colour and keeps the default of
  // TvxPath.
  design.Path2 = MakeIcon(design.BtnExit, Cross(true));
  design.BtnMin = MakeTitleButton(design.TopToolPanel, 1124,
                                  QCoreApplication::translate("TFormMain", "最小化"));
  design.Path3 = MakeIcon(design.BtnMin, Bar());
  design.Path3->SetFillColor(Argb(0xFF8EB7FC));
  design.BtnAddLocalPic = MakeTitleButton(design.TopToolPanel, 1102,
                                          QCoreApplication::translate("TFormMain", "添加本地图片"));
  design.Path4 = MakeIcon(design.BtnAddLocalPic, Cross(false));
  design.Path4->SetFillColor(Argb(0xFFE9F84D));
  design.TextLogo = Make<TvxText>(design.TopToolPanel);
  design.TextLogo->SetBounds(4, 5, 79, 32);
  design.TextLogo->SetOpacity(0.8);
  design.TextLogo->SetBold(true);
  design.TextLogo->SetFontSize(21);
  design.TextLogo->SetFill(TvxBrush::Linear(Argb(0xFFF75959), Argb(0xFFFDF97F)));
  design.TextLogo->SetText(QStringLiteral("Tessivar"));
  design.TextLogo->SetShrinkToFit(true);
  // Starts at x = 83, exactly where TextLogo ends (4 + 79), so moving or widening one means moving
  // the other. Clicking either calls the same showAbout.
  design.Button4 =
      MakeCaptionButton(design.TopToolPanel, QRectF(83, 7, 33, 22), QStringLiteral("..."));
  design.MessagePopup1 = Make<TvxMessagePopup>(design.TopToolPanel);

  design.GUIObjectLayerBottom = Make<TdxGUIObjectLayer>(design.Root1);
  design.GUIObjectLayerBottom->SetHeight(kBottomPanelHeight);
  design.GUIObjectLayerBottom->SetAlign(TvxAlign::MostBottom);
  design.Root3 = MakeRoot(design.GUIObjectLayerBottom);
  design.HudPanel1 = Make<TvxHudPanel>(design.Root3, TvxAlign::Client);
  // TFormMain::changeEvent hides the grip while the window is maximised or full screen.
  design.SizeGrip1 = Make<TvxSizeGrip>(design.HudPanel1);
  design.SizeGrip1->SetSize(35, 28);
  design.SizeGrip1->SetAlign(TvxAlign::BottomRight);
  design.StatusText = Make<TvxText>(design.HudPanel1);
  // The 100 on the right keeps the text clear of the size grip, which is 35 wide. In the smallest
  // window, 397 wide, 247 remain for the text.
  design.StatusText->SetPadding(QMarginsF(50, 0, 100, 0));
  design.StatusText->SetAlign(TvxAlign::Client);
  design.StatusText->SetHitTest(false);
  SetAccessibleRole(design.StatusText, QAccessible::StatusBar);
  design.StatusText->SetFill(TvxBrush::Linear(Argb(0xFFFCEA61), Argb(0xFFFE1111)));

  design.GUILayoutMain = Make<TdxGUILayout>(design.Root1, TvxAlign::Client);
  // Starts hidden, and its width of 268 is not part of kMinimumWidth, which counts the caption
  // panel alone.
  design.GUILayoutRight = Make<TdxGUILayout>(design.GUILayoutMain);
  design.GUILayoutRight->SetWidth(268);
  design.GUILayoutRight->SetVisible(false);
  design.GUILayoutRight->SetAlign(TvxAlign::Right);
  design.GUIObjectLayer1 = Make<TdxGUIObjectLayer>(design.GUILayoutRight, TvxAlign::Client);
  design.Root6 = MakeRoot(design.GUIObjectLayer1);
  design.ScrollBox1 = Make<TvxFramedScrollBox>(design.Root6, TvxAlign::Client);
  // Goes into the scroll box's content item, not the box itself, as LayoutPreview does further
  // down.
  design.Panel1 = Make<TvxHudPanel>(design.ScrollBox1->Content());
  design.Panel1->SetBounds(0, 0, 260, 40);
  // The three buttons share the panel's 260 evenly: each is 80 wide with gaps of 5, at 5 to 85, 90
  // to 170 and 175 to 255.
  design.Button1 = MakeCaptionButton(design.Panel1, QRectF(5, 9, 80, 22),
                                     QCoreApplication::translate("TFormMain", "新建收藏"));
  design.Button2 = MakeCaptionButton(design.Panel1, QRectF(90, 9, 80, 22),
                                     QCoreApplication::translate("TFormMain", "删除收藏"));
  design.Button3 = MakeCaptionButton(design.Panel1, QRectF(175, 9, 80, 22),
                                     QCoreApplication::translate("TFormMain", "关闭收藏夹"));

  design.GUILayoutImage = Make<TdxGUILayout>(design.GUILayoutMain, TvxAlign::Client);
  design.GUIObjectLayerImage = Make<TdxGUIObjectLayer>(design.GUILayoutImage, TvxAlign::Client);
  design.PreviewRoot = MakeRoot(design.GUIObjectLayerImage);
  // The scroll box and ImageViewer1 fill the same area of PreviewRoot and both start hidden; if
  // both were shown, one would cover the other.
  design.PreviewScrollBox = Make<TvxFramedScrollBox>(design.PreviewRoot);
  design.PreviewScrollBox->SetVisible(false);
  design.PreviewScrollBox->SetAlign(TvxAlign::Client);
  // Gets no size here: TFormMain::FormResize hands it to the preview's Arrange together with the
  // scroll box.
  design.LayoutPreview = Make<TvxLayout>(design.PreviewScrollBox->Content());
  design.ImageViewer1 = Make<TvxImageViewer>(design.PreviewRoot);
  design.ImageViewer1->SetVisible(false);
  design.ImageViewer1->SetAlign(TvxAlign::Client);
  design.ImageViewer1->setCursor(Qt::PointingHandCursor);
  // A child of the viewer, so it disappears whenever the viewer is hidden, whatever its own
  // visibility.
  design.PopMsgMenu = Make<TvxMessagePopup>(design.ImageViewer1);
  design.PopMsgMenu->SetSize(123, 79);
  design.BtnSaveAs = MakeCaptionButton(design.PopMsgMenu, QRectF(19, 6, 80, 22),
                                       QCoreApplication::translate("TFormMain", "另存为..."));
  design.BtnSetDesktop = MakeCaptionButton(design.PopMsgMenu, QRectF(19, 39, 80, 22),
                                           QCoreApplication::translate("TFormMain", "设为桌面"));
  // The viewer's layout stretches both arrows to its height.
  design.ScrollArrowLeft1 = Make<TvxScrollArrowLeft>(design.PreviewRoot);
  design.ScrollArrowLeft1->SetSize(40, 80);
  // Made after ImageViewer1 under the same parent, so both arrows are drawn over it; among
  // siblings of equal z value Qt puts later ones on top.
  design.ScrollArrowRight1 = Make<TvxScrollArrowRight>(design.PreviewRoot);
  design.ScrollArrowRight1->SetSize(40, 50);
  design.PanelText = Make<TvxHudPanel>(design.PreviewRoot);
  // The 45 is only a starting height; the panel is shown at kCaptionPanelHeight, the 90 that
  // kMinimumHeight reckons with.
  design.PanelText->SetSize(kCaptionPanelWidth, 45);
  design.PanelText->SetOpacity(0.5);
  design.PanelText->SetVisible(false);
  design.ImageText = Make<TvxText>(design.PanelText, TvxAlign::Client);
  design.ImageText->SetPadding(QMarginsF(5, 5, 5, 5));
  design.ImageText->SetFontSize(12);
  design.ImageText->SetColor(Argb(0xFFE7FA22));
  // Both keep their designed sizes, centred in whatever room the view has.
  design.AniIndicator1 = Make<TvxAniIndicator>(design.PreviewRoot);
  design.AniIndicator1->SetSize(896, 50);
  design.AniIndicator1->SetVisible(false);
  // Hidden and disabled are separate states, so code that shows the indicator has to enable it as
  // well.
  design.AniIndicator1->SetEnabled(false);
  design.AniIndicator1->SetAlign(TvxAlign::Center);
  design.LoaddingText = Make<TvxText>(design.PreviewRoot);
  design.LoaddingText->SetSize(920, 51);
  design.LoaddingText->SetVisible(false);
  design.LoaddingText->SetFontSize(19);
  design.LoaddingText->SetFill(TvxBrush::Linear(Argb(0xFFF82121), Argb(0xFFFFFFFF)));
  design.LoaddingText->SetText(QCoreApplication::translate("TFormMain", "请稍等..."));
  design.LoaddingText->SetAlign(TvxAlign::Center);
  design.LoaddingText->setZValue(1);  // stays over a movie that plays beneath it

  // Lies in GUILayoutImage, not Root1, so the guide row spans the image area and not the panel to
  // its right.
  design.GUIObjectGuide = Make<TdxGUIObjectLayer>(design.GUILayoutImage);
  design.GUIObjectGuide->SetHeight(kGuideRowHeight);
  design.GUIObjectGuide->SetAlign(TvxAlign::Top);
  design.Root4 = MakeRoot(design.GUIObjectGuide);
  // Docked left in this order, so the return button stands right after the
  // guide text, whose width follows what it shows.
  design.TextGuid = Make<TvxText>(design.Root4);
  design.TextGuid->SetSize(210, 26);
  // 26 of height plus 5 above and 5 below make up kGuideRowHeight, 36; BtnReturn and TextPosition
  // add up the same way.
  design.TextGuid->SetPadding(QMarginsF(15, 5, 5, 5));
  design.TextGuid->SetAlign(TvxAlign::Left);
  design.TextGuid->SetTextAlign(Qt::AlignLeft);
  design.TextGuid->SetColor(Argb(0xFFFA8E29));
  design.BtnReturn = Make<TvxSpeedButton>(design.Root4);
  design.BtnReturn->SetSize(60, 26);
  design.BtnReturn->SetPadding(QMarginsF(10, 5, 0, 5));
  design.BtnReturn->SetVisible(false);
  design.BtnReturn->SetText(QCoreApplication::translate("TFormMain", "返回"));
  design.BtnReturn->SetHint(QCoreApplication::translate("TFormMain", "返回"));
  design.BtnReturn->SetAlign(TvxAlign::Left);
  // Where the viewer stands in its strip, after the return button; its width
  // follows what it shows.
  design.TextPosition = Make<TvxText>(design.Root4);
  design.TextPosition->SetSize(60, 26);
  design.TextPosition->SetPadding(QMarginsF(10, 5, 0, 5));
  design.TextPosition->SetVisible(false);
  design.TextPosition->SetHitTest(false);
  design.TextPosition->SetTextAlign(Qt::AlignLeft);
  design.TextPosition->SetColor(Argb(0xFFD0D0D0));
  design.TextPosition->SetAlign(TvxAlign::Left);

  design.GUIObjectThumbnail = Make<TdxGUIObjectLayer>(design.GUILayoutImage);
  design.GUIObjectThumbnail->SetHeight(kStripHeight);
  design.GUIObjectThumbnail->SetVisible(false);
  design.GUIObjectThumbnail->SetAlign(TvxAlign::Bottom);
  design.Root5 = MakeRoot(design.GUIObjectThumbnail);
  design.HorzImageListBox1 = Make<TvxHorzImageListBox>(design.Root5, TvxAlign::Client);
  design.HorzImageListBox1->SetItemWidth(110);
  design.HorzImageListBox1->SetShowFileName(false);

  design.tmr1 = new QTimer(&form);  // owned by the window (Qt child)
  // Half a second between ticks. The timer is not started here, so tmr1Timer does not run until
  // something starts it.
  design.tmr1->setInterval(500);
  return design;
}

}  // namespace tessivar
