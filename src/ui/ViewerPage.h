#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/Slideshow.h"

class QEvent;
class QEventLoop;

namespace tessivar {

struct LocalPictureSelection;
struct MainFormDesign;
class TdxGUIObjectLayer;
class TdxScene;
class TvxAniIndicator;
class TvxButton;
class TvxHorzImageListBox;
class TvxHudPanel;
class TvxImageViewer;
class TvxMessagePopup;
class TvxScrollArrowLeft;
class TvxScrollArrowRight;
class TvxText;
class ViewerPageHost;
class ViewerPictureLoader;
struct ViewerDecode;

// The designed controls the viewer page works with, by their designed names.
struct ViewerPageControls {
  // Its keys, the pointer's place and the fill behind a full-screen picture.
  TdxScene* dxSceneMain;
  // The layer the viewer fills and the strip's layer below it.
  TdxGUIObjectLayer* GUIObjectLayerImage;
  TdxGUIObjectLayer* GUIObjectThumbnail;
  TvxImageViewer* ImageViewer1;
  TvxHorzImageListBox* HorzImageListBox1;
  TvxScrollArrowLeft* ScrollArrowLeft1;
  TvxScrollArrowRight* ScrollArrowRight1;
  // The caption panel and its text.
  TvxHudPanel* PanelText;
  TvxText* ImageText;
  // The spinner over the viewer.
  TvxAniIndicator* AniIndicator1;
  TvxText* TextPosition;
  // The pop-up menu over the viewer and its two items.
  TvxMessagePopup* PopMsgMenu;
  TvxButton* BtnSaveAs;
  TvxButton* BtnSetDesktop;
  // The top panel's button that browses a local folder.
  TvxButton* BtnAddLocalPic;
};

// The viewer's controls of a designed form.
ViewerPageControls ViewerControlsOf(const MainFormDesign& design);

// The picture viewer and its thumbnail strip: the pictures the schedule
// offers, the picture shown for the selected thumbnail with its caption, the
// arrows, the keys and the wheel, the slideshow, full screen, a local folder
// in the strip, saving the picture and making it the desktop's wallpaper.
class ViewerPage : public QObject, private ViewerPageControls {
  Q_OBJECT

 public:
  // Connects the controls' handlers and takes the keys of the scene.
  ViewerPage(const ViewerPageControls& controls, ViewerPageHost& host);
  ~ViewerPage() override;

  // ---- The picture schedule's steps, as the window hands them on.
  // Empties the strip and clears the viewer's picture.
  void ClearPictures();
  void AddStripPicture(const std::string& caption, const std::string& path, std::int32_t rowId);
  // Turns the spinner until the next picture arrives.
  void ShowLoading();
  // The spinner stops; with an empty strip the status bar says that the
  // pictures could not be fetched.
  void ShowDownloadsFailed();
  // Shows one picture with no strip while no block is selected (the start-up picture).
  void ShowPicture(const std::string& path, const std::string& caption);
  // The viewer for the category just chosen: every opening starts from an
  // empty strip, nothing loading and no caption. The thumbnails of its
  // cached pictures that will be in view (the catalogue at `catalogFile`
  // knows them) start decoding at once, while the schedule still pauses.
  void ShowCategoryStrip(const std::string& catalogFile, const std::string& t1,
                         const std::string& t2);

  // The parts around the viewer follow the size of the image layer.
  void ArrangeViewer();
  // Hides the caption panel once its time is up; the 500 ms timer asks.
  void HideCaptionWhenDue();

  // ---- The designed handlers.
  void HorzImageListBox1Change();
  void ImageViewer1Click();
  void ImageViewer1MouseDown(Qt::MouseButton button, QPointF position);
  void ImageViewer1MouseMove(QPointF position);
  // With Ctrl it zooms about the pointer, without it moves through the strip.
  void ImageViewer1WheelTurned(int angleDelta, QPointF position, Qt::KeyboardModifiers modifiers);
  void ScrollArrowLeft1Click();
  void ScrollArrowRight1Click();
  void ScrollArrowLeft1MouseEnter();
  void ScrollArrowLeft1MouseLeave();
  void ScrollArrowRight1MouseEnter();
  void ScrollArrowRight1MouseLeave();
  // The add button browses the folder of a chosen file; the pop-up menu saves
  // the shown picture or makes it the desktop's wallpaper.
  void BtnAddLocalPicClick();
  void BtnSaveAsClick();
  void BtnSetDesktopClick();

  // Shows the pictures of the folder of `file` (or of the folder itself) in
  // the strip, in place of any category's; a drop on the window does the same.
  void BrowseLocalFolder(const QString& file);
  // Shows `pictures` in the strip in place of any category's, from its first.
  void BrowseLocalPictures(const LocalPictureSelection& pictures);
  // Lets the slideshow take its step when it is due, as its timer does when
  // it wakes; a test that moved the clock on calls it itself.
  void TickSlideshow();

  // Decodes the viewer's pictures off the main thread and holds those around
  // the selection; made at its first use.
  ViewerPictureLoader& ViewerPictures();

  // ---- What tests read.
  const ViewerPageControls& Controls() const { return *this; }
  // The caption of the strip's first picture, as it came.
  const std::string& FirstCaption() const { return FFirstCaption; }
  // When the caption panel hides, in the window's ticks.
  std::uint32_t CaptionHideTick() const { return FCaptionHideTick; }
  bool SlideshowRunning() const { return FSlideshow.Running(); }

 protected:
  // The keys of the window, taken where the scene would hand them on to its
  // controls (an open popup watches the scene as well and is asked first).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectHandlers();
  // Slides the viewer out, loads the picture and slides it back in; with the
  // viewer left out when the file cannot be read. A picture not decoded yet
  // is waited for with the spinner on while the window goes on; a newer call
  // during the wait or the slides makes the older one give way.
  enum class PictureSlide { Shown, Unreadable, GaveWay };
  PictureSlide SlideInPicture(const QString& path);
  // Slides in the viewer's word that the picture cannot be read, in place of it.
  void SlideInUnreadable();
  // Selects the first picture of the strip when the user has chosen none yet.
  void ShowFirstArrivedPicture();
  // Runs the event loop until the decode of `path` fitted to `box` has ended
  // or a newer picture is asked for (nothing then), within a bound.
  std::optional<ViewerDecode> AwaitPicture(const QString& path, QSize box, quint64 asked);
  // Decodes the pictures beside the selected one ahead and lets go of those
  // further off.
  void DecodeAroundSelection(int selected);
  // Shows or hides the spinner over the viewer, leaving the viewer where it is.
  void TurnPictureSpinner(bool on);
  // Shows the caption panel and grows it to its full height, waiting.
  void ShowCaptionPanel();

  // Moves the strip's selection to `index`, held inside the strip (nothing
  // happens on an empty strip).
  void ShowStripPicture(int index);
  // Moves `steps` pictures on (back when negative) without wrapping; with
  // nothing selected any move forward shows the first.
  void StepStripPicture(int steps);
  // Full screen and back to the state before it, normal or maximised. From
  // the viewer, full screen shows the picture alone.
  void ToggleFullScreen();
  // Space: starts the slideshow (on the first picture when none is selected)
  // or stops it.
  void ToggleSlideshow();
  // One step of the slideshow: the next picture, the first after the last.
  void SlideshowStep();
  // Follows a change of the strip or of the viewer's visibility: the position
  // text, and the slideshow, which ends once there is nothing to show.
  void ViewerOrStripChanged();
  // In full screen, the pointer over the viewer at `position`: at the bottom
  // edge the strip and the bars come back; back over the picture they go.
  void FullScreenPointerMoved(QPointF position);
  // The bars, the guide row and the strip out of the way of a full-screen
  // picture, on black, and back as they were.
  void HideChrome();
  void ShowChrome();
  // Answers whether the key was one of the window's.
  bool WindowKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
  // Escape goes back one step: out of full screen (ending a slideshow in it),
  // out of a slideshow, out of the viewer to the grid. False when there was
  // no step to take.
  bool EscapePressed();
  // Backspace and Alt+Left go back to the grid as the return button does;
  // false when it is not on the screen.
  bool BackPressed();
  // The Menu key and Shift+F10 open the pop-up menu over the picture's centre.
  void OpenMenuAtPicture();
  // The pointer's place in the viewer when it is over it, else the viewer's centre.
  QPointF ZoomAnchor() const;

  ViewerPageHost& FHost;

  std::string FFirstCaption;
  std::uint32_t FCaptionHideTick = 0;
  ViewerPictureLoader* FViewerPictures = nullptr;  // owned by this page (Qt child)
  // Counts the pictures SlideInPicture was asked for, so an older one can
  // tell that a newer one came.
  quint64 FPicturesAsked = 0;
  // The wait for a picture being decoded, while there is one.
  QEventLoop* FPictureWait = nullptr;
  Slideshow FSlideshow;
  bool FMaximisedBeforeFullScreen = false;
  // The strip holds a local folder's pictures, not a category's.
  bool FShowingLocalFolder = false;
  // Where the save dialog opens: where the user saved last; "" before that.
  QString FSaveFolder;
  // Wheel turns short of a whole step, kept for the next turn.
  int FWheelRest = 0;
  bool FChromeHidden = false;
  bool FStripShownBeforeHiding = false;
  QColor FFillBeforeHiding;
};

}  // namespace tessivar
