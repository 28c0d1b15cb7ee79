#pragma once

class QTimer;
class QWidget;

namespace tessivar {

class TdxGUILayout;
class TdxGUIObjectLayer;
class TdxScene;
class TvxAniIndicator;
class TvxButton;
class TvxFramedScrollBox;
class TvxHorzImageListBox;
class TvxHudPanel;
class TvxImageViewer;
class TvxLayout;
class TvxMessagePopup;
class TvxPath;
class TvxScrollArrowLeft;
class TvxScrollArrowRight;
class TvxSizeGrip;
class TvxSpeedButton;
class TvxText;

// The designed controls of the main window, by their designed names. The
// scene and the timer are children of the window they were built in, every
// other control is owned by its parent in the scene.
struct MainFormDesign {
  TdxScene* dxSceneMain;
  TvxLayout* Root1;
  TdxGUIObjectLayer* GUIObjectLayerTop;
  TvxLayout* Root2;
  TvxHudPanel* TopToolPanel;
  TvxButton* BtnMaxMin;
  TvxPath* Path1;
  TvxButton* BtnExit;
  TvxPath* Path2;
  TvxButton* BtnMin;
  TvxPath* Path3;
  TvxButton* BtnAddLocalPic;
  TvxPath* Path4;
  TvxText* TextLogo;
  TvxButton* Button4;
  TvxMessagePopup* MessagePopup1;
  TdxGUIObjectLayer* GUIObjectLayerBottom;
  TvxLayout* Root3;
  TvxHudPanel* HudPanel1;
  TvxSizeGrip* SizeGrip1;
  TvxText* StatusText;
  TdxGUILayout* GUILayoutMain;
  TdxGUILayout* GUILayoutRight;
  TdxGUIObjectLayer* GUIObjectLayer1;
  TvxLayout* Root6;
  TvxFramedScrollBox* ScrollBox1;
  TvxHudPanel* Panel1;
  TvxButton* Button1;
  TvxButton* Button2;
  TvxButton* Button3;
  TdxGUILayout* GUILayoutImage;
  TdxGUIObjectLayer* GUIObjectLayerImage;
  TvxLayout* PreviewRoot;
  TvxFramedScrollBox* PreviewScrollBox;
  TvxLayout* LayoutPreview;
  TvxImageViewer* ImageViewer1;
  TvxMessagePopup* PopMsgMenu;
  TvxButton* BtnSaveAs;
  TvxButton* BtnSetDesktop;
  TvxScrollArrowLeft* ScrollArrowLeft1;
  TvxScrollArrowRight* ScrollArrowRight1;
  TvxHudPanel* PanelText;
  TvxText* ImageText;
  TvxAniIndicator* AniIndicator1;
  TvxText* LoaddingText;
  TdxGUIObjectLayer* GUIObjectGuide;
  TvxLayout* Root4;
  TvxSpeedButton* BtnReturn;
  TvxText* TextGuid;
  TdxGUIObjectLayer* GUIObjectThumbnail;
  TvxLayout* Root5;
  TvxHorzImageListBox* HorzImageListBox1;
  QTimer* tmr1;
  // Where the shown picture stands in the strip ("3 / 40"); hidden unless the
  // viewer shows a picture of the strip.
  TvxText* TextPosition;
};

// Builds the designed form in `form`: its frame, its designed and least
// sizes, the scene that fills it and every control in the scene.
MainFormDesign BuildMainFormDesign(QWidget& form);

// The caption panel's height when shown.
inline constexpr double kCaptionPanelHeight = 90;

}  // namespace tessivar
