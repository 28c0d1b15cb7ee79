// The designed form of the main window: its scene and every control in it,
// with the designed names, sizes, places, colours and texts.
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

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
#include "ui/TitleIcons.h"
#include "ui/UnitMain.h"

namespace tessivar {

namespace {

constexpr int kDesignedWidth = 1188;
constexpr int kDesignedHeight = 658;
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
constexpr int kMinimumHeight = kTopPanelHeight + kGuideRowHeight +
                               static_cast<int>(TFormMain::kCaptionPanelHeight) + kStripHeight +
                               kBottomPanelHeight;

QColor Argb(QRgb argb) {
  return QColor::fromRgba(argb);
}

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
  button->SetPadding(QMarginsF(0, 5, kDesignedWidth - designedX - 20, 0));
  button->SetAlign(TvxAlign::TopRight);
  button->SetHint(hint);
  return button;
}

TvxPath* MakeIcon(TvxButton* button, const QPainterPath& shape) {
  auto* icon = Make<TvxPath>(button);
  icon->SetPadding(QMarginsF(4, 4, 4, 4));
  icon->SetAlign(TvxAlign::Client);
  icon->SetPath(shape);
  return icon;
}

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

QPainterPath Bar() {
  QPainterPath path;
  path.addRect(QRectF(0, 0, 12, 2));
  return path;
}

TvxButton* MakeCaptionButton(QGraphicsItem* parent, const QRectF& bounds, const QString& text) {
  auto* button = Make<TvxButton>(parent);
  button->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  button->SetText(text);
  return button;
}

}  // namespace

void TFormMain::BuildDesignedForm() {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("FormMain"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kDesignedWidth, kDesignedHeight);

  dxSceneMain = new TdxScene(this);  // owned by the window (Qt child)
  dxSceneMain->SetFillColor(Argb(0xFF303030));
  dxSceneMain->SetAmbientColor(Argb(0xFF202020));
  auto* fill = new QVBoxLayout(this);  // owned by the window
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(dxSceneMain);
  Root1 = dxSceneMain->Root();

  GUIObjectLayerTop = Make<TdxGUIObjectLayer>(Root1);
  GUIObjectLayerTop->SetHeight(kTopPanelHeight);
  GUIObjectLayerTop->SetAlign(TvxAlign::MostTop);
  Root2 = MakeRoot(GUIObjectLayerTop);
  TopToolPanel = Make<TvxHudPanel>(Root2, TvxAlign::Client);
  BtnMaxMin = MakeTitleButton(TopToolPanel, 1145, QStringLiteral("最大化"));
  Path1 = MakeIcon(BtnMaxMin, MaximiseIcon());
  Path1->SetFillColor(Argb(0xFFF53809));
  BtnExit = MakeTitleButton(TopToolPanel, 1165, QStringLiteral("退出"));
  Path2 = MakeIcon(BtnExit, Cross(true));
  BtnMin = MakeTitleButton(TopToolPanel, 1124, QStringLiteral("最小化"));
  Path3 = MakeIcon(BtnMin, Bar());
  Path3->SetFillColor(Argb(0xFF8EB7FC));
  BtnAddLocalPic = MakeTitleButton(TopToolPanel, 1102, QStringLiteral("添加本地图片"));
  Path4 = MakeIcon(BtnAddLocalPic, Cross(false));
  Path4->SetFillColor(Argb(0xFFE9F84D));
  TextLogo = Make<TvxText>(TopToolPanel);
  TextLogo->SetBounds(4, 5, 79, 32);
  TextLogo->SetOpacity(0.8);
  TextLogo->SetBold(true);
  TextLogo->SetFontSize(21);
  TextLogo->SetFill(TvxBrush::Linear(Argb(0xFFF75959), Argb(0xFFFDF97F)));
  TextLogo->SetText(QStringLiteral("Tessivar"));
  TextLogo->SetShrinkToFit(true);
  Button4 = MakeCaptionButton(TopToolPanel, QRectF(83, 7, 33, 22), QStringLiteral("..."));
  MessagePopup1 = Make<TvxMessagePopup>(TopToolPanel);

  GUIObjectLayerBottom = Make<TdxGUIObjectLayer>(Root1);
  GUIObjectLayerBottom->SetHeight(kBottomPanelHeight);
  GUIObjectLayerBottom->SetAlign(TvxAlign::MostBottom);
  Root3 = MakeRoot(GUIObjectLayerBottom);
  HudPanel1 = Make<TvxHudPanel>(Root3, TvxAlign::Client);
  SizeGrip1 = Make<TvxSizeGrip>(HudPanel1);
  SizeGrip1->SetSize(35, 28);
  SizeGrip1->SetAlign(TvxAlign::BottomRight);
  StatusText = Make<TvxText>(HudPanel1);
  StatusText->SetPadding(QMarginsF(50, 0, 100, 0));
  StatusText->SetAlign(TvxAlign::Client);
  StatusText->SetHitTest(false);
  StatusText->SetFill(TvxBrush::Linear(Argb(0xFFFCEA61), Argb(0xFFFE1111)));

  GUILayoutMain = Make<TdxGUILayout>(Root1, TvxAlign::Client);
  GUILayoutRight = Make<TdxGUILayout>(GUILayoutMain);
  GUILayoutRight->SetWidth(268);
  GUILayoutRight->SetVisible(false);
  GUILayoutRight->SetAlign(TvxAlign::Right);
  GUIObjectLayer1 = Make<TdxGUIObjectLayer>(GUILayoutRight, TvxAlign::Client);
  Root6 = MakeRoot(GUIObjectLayer1);
  ScrollBox1 = Make<TvxFramedScrollBox>(Root6, TvxAlign::Client);
  Panel1 = Make<TvxHudPanel>(ScrollBox1->Content());
  Panel1->SetBounds(0, 0, 260, 40);
  Button1 = MakeCaptionButton(Panel1, QRectF(5, 9, 80, 22), QStringLiteral("新建收藏"));
  Button2 = MakeCaptionButton(Panel1, QRectF(90, 9, 80, 22), QStringLiteral("删除收藏"));
  Button3 = MakeCaptionButton(Panel1, QRectF(175, 9, 80, 22), QStringLiteral("关闭收藏夹"));

  GUILayoutImage = Make<TdxGUILayout>(GUILayoutMain, TvxAlign::Client);
  GUIObjectLayerImage = Make<TdxGUIObjectLayer>(GUILayoutImage, TvxAlign::Client);
  PreviewRoot = MakeRoot(GUIObjectLayerImage);
  PreviewScrollBox = Make<TvxFramedScrollBox>(PreviewRoot);
  PreviewScrollBox->SetVisible(false);
  PreviewScrollBox->SetAlign(TvxAlign::Client);
  LayoutPreview = Make<TvxLayout>(PreviewScrollBox->Content());
  ImageViewer1 = Make<TvxImageViewer>(PreviewRoot);
  ImageViewer1->SetVisible(false);
  ImageViewer1->SetAlign(TvxAlign::Client);
  ImageViewer1->setCursor(Qt::PointingHandCursor);
  PopMsgMenu = Make<TvxMessagePopup>(ImageViewer1);
  PopMsgMenu->SetSize(123, 79);
  BtnSaveAs = MakeCaptionButton(PopMsgMenu, QRectF(19, 6, 80, 22), QStringLiteral("另存为..."));
  BtnSetDesktop = MakeCaptionButton(PopMsgMenu, QRectF(19, 39, 80, 22), QStringLiteral("设为桌面"));
  // The viewer's layout stretches both arrows to its height.
  ScrollArrowLeft1 = Make<TvxScrollArrowLeft>(PreviewRoot);
  ScrollArrowLeft1->SetSize(40, 80);
  ScrollArrowRight1 = Make<TvxScrollArrowRight>(PreviewRoot);
  ScrollArrowRight1->SetSize(40, 50);
  PanelText = Make<TvxHudPanel>(PreviewRoot);
  PanelText->SetSize(kCaptionPanelWidth, 45);
  PanelText->SetOpacity(0.5);
  PanelText->SetVisible(false);
  ImageText = Make<TvxText>(PanelText, TvxAlign::Client);
  ImageText->SetPadding(QMarginsF(5, 5, 5, 5));
  ImageText->SetFontSize(12);
  ImageText->SetColor(Argb(0xFFE7FA22));
  // Both keep their designed sizes, centred in whatever room the view has.
  AniIndicator1 = Make<TvxAniIndicator>(PreviewRoot);
  AniIndicator1->SetSize(896, 50);
  AniIndicator1->SetVisible(false);
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetAlign(TvxAlign::Center);
  LoaddingText = Make<TvxText>(PreviewRoot);
  LoaddingText->SetSize(920, 51);
  LoaddingText->SetVisible(false);
  LoaddingText->SetFontSize(19);
  LoaddingText->SetFill(TvxBrush::Linear(Argb(0xFFF82121), Argb(0xFFFFFFFF)));
  LoaddingText->SetText(QStringLiteral("请稍等..."));
  LoaddingText->SetAlign(TvxAlign::Center);
  LoaddingText->setZValue(1);  // stays over a movie that plays beneath it

  GUIObjectGuide = Make<TdxGUIObjectLayer>(GUILayoutImage);
  GUIObjectGuide->SetHeight(kGuideRowHeight);
  GUIObjectGuide->SetAlign(TvxAlign::Top);
  Root4 = MakeRoot(GUIObjectGuide);
  // Docked left in this order, so the return button stands right after the
  // guide text, whose width follows what it shows.
  TextGuid = Make<TvxText>(Root4);
  TextGuid->SetSize(210, 26);
  TextGuid->SetPadding(QMarginsF(15, 5, 5, 5));
  TextGuid->SetAlign(TvxAlign::Left);
  TextGuid->SetTextAlign(Qt::AlignLeft);
  TextGuid->SetColor(Argb(0xFFFA8E29));
  BtnReturn = Make<TvxSpeedButton>(Root4);
  BtnReturn->SetSize(60, 26);
  BtnReturn->SetPadding(QMarginsF(10, 5, 0, 5));
  BtnReturn->SetVisible(false);
  BtnReturn->SetText(QStringLiteral("返回"));
  BtnReturn->SetHint(QStringLiteral("返回"));
  BtnReturn->SetAlign(TvxAlign::Left);
  // Where the viewer stands in its strip, after the return button; its width
  // follows what it shows.
  TextPosition = Make<TvxText>(Root4);
  TextPosition->SetSize(60, 26);
  TextPosition->SetPadding(QMarginsF(10, 5, 0, 5));
  TextPosition->SetVisible(false);
  TextPosition->SetHitTest(false);
  TextPosition->SetTextAlign(Qt::AlignLeft);
  TextPosition->SetColor(Argb(0xFFD0D0D0));
  TextPosition->SetAlign(TvxAlign::Left);

  GUIObjectThumbnail = Make<TdxGUIObjectLayer>(GUILayoutImage);
  GUIObjectThumbnail->SetHeight(kStripHeight);
  GUIObjectThumbnail->SetVisible(false);
  GUIObjectThumbnail->SetAlign(TvxAlign::Bottom);
  Root5 = MakeRoot(GUIObjectThumbnail);
  HorzImageListBox1 = Make<TvxHorzImageListBox>(Root5, TvxAlign::Client);
  HorzImageListBox1->SetItemWidth(110);
  HorzImageListBox1->SetShowFileName(false);

  tmr1 = new QTimer(this);  // owned by the window (Qt child)
  tmr1->setInterval(500);
}

}  // namespace tessivar
