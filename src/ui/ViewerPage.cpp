// The viewer page: its controls' handlers, the pictures offered to the strip,
// the picture shown for the selected thumbnail, and the caption panel.
#include "ui/ViewerPage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <utility>

#include "app/Environment.h"
#include "scene/SceneAccessibility.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "scene/ViewerPictureLoader.h"
#include "sync/CacheUse.h"
#include "ui/FirstCachedPictures.h"
#include "ui/MainFormDesign.h"
#include "ui/MainFormSystem.h"
#include "ui/NarrowText.h"
#include "ui/UiLog.h"
#include "ui/ViewerPageHost.h"

namespace tessivar {

namespace {

// Longer than any picture takes to decode; a file that hangs the read (a
// stalled network folder) leaves the viewer out after it, as a broken one.
constexpr std::chrono::seconds kLongestPictureWait(30);

std::uint32_t Now() {
  return CurrentMainFormSystem().tickCount();
}

// Paths hold the file system's own bytes.
QString FileName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

ViewerPageControls ViewerControlsOf(const MainFormDesign& design) {
  return {.dxSceneMain = design.dxSceneMain,
          .GUIObjectLayerImage = design.GUIObjectLayerImage,
          .GUIObjectThumbnail = design.GUIObjectThumbnail,
          .ImageViewer1 = design.ImageViewer1,
          .HorzImageListBox1 = design.HorzImageListBox1,
          .ScrollArrowLeft1 = design.ScrollArrowLeft1,
          .ScrollArrowRight1 = design.ScrollArrowRight1,
          .PanelText = design.PanelText,
          .ImageText = design.ImageText,
          .AniIndicator1 = design.AniIndicator1,
          .TextPosition = design.TextPosition,
          .PopMsgMenu = design.PopMsgMenu,
          .BtnSaveAs = design.BtnSaveAs,
          .BtnSetDesktop = design.BtnSetDesktop,
          .BtnAddLocalPic = design.BtnAddLocalPic};
}

ViewerPage::ViewerPage(const ViewerPageControls& controls, ViewerPageHost& host)
    : ViewerPageControls(controls),
      FHost(host),
      FSlideshow([] { return Now(); }, [this] { SlideshowStep(); },
                 [this] { ViewerOrStripChanged(); }) {
  ConnectHandlers();
}

ViewerPage::~ViewerPage() = default;

void ViewerPage::ConnectHandlers() {
  connect(HorzImageListBox1, &TvxHorzImageListBox::Changed, this,
          &ViewerPage::HorzImageListBox1Change);
  connect(ImageViewer1, &TvxControl::Clicked, this, &ViewerPage::ImageViewer1Click);
  connect(ImageViewer1, &TvxControl::MouseDown, this, &ViewerPage::ImageViewer1MouseDown);
  connect(ImageViewer1, &TvxControl::MouseMoved, this, &ViewerPage::ImageViewer1MouseMove);
  connect(ScrollArrowLeft1, &TvxControl::Clicked, this, &ViewerPage::ScrollArrowLeft1Click);
  connect(ScrollArrowRight1, &TvxControl::Clicked, this, &ViewerPage::ScrollArrowRight1Click);
  connect(ScrollArrowLeft1, &TvxControl::MouseEntered, this,
          &ViewerPage::ScrollArrowLeft1MouseEnter);
  connect(ScrollArrowLeft1, &TvxControl::MouseLeft, this, &ViewerPage::ScrollArrowLeft1MouseLeave);
  connect(ScrollArrowRight1, &TvxControl::MouseEntered, this,
          &ViewerPage::ScrollArrowRight1MouseEnter);
  connect(ScrollArrowRight1, &TvxControl::MouseLeft, this,
          &ViewerPage::ScrollArrowRight1MouseLeave);
  connect(ImageViewer1, &TvxControl::DoubleClicked, this, &ViewerPage::ToggleFullScreen);
  connect(ImageViewer1, &TvxImageViewer::WheelTurned, this, &ViewerPage::ImageViewer1WheelTurned);
  connect(ImageViewer1, &QGraphicsObject::visibleChanged, this, &ViewerPage::ViewerOrStripChanged);
  connect(HorzImageListBox1, &TvxHorzImageListBox::Changed, this,
          &ViewerPage::ViewerOrStripChanged);
  connect(HorzImageListBox1, &TvxHorzImageListBox::CountChanged, this,
          &ViewerPage::ViewerOrStripChanged);
  // The window's keys: see eventFilter.
  dxSceneMain->scene()->installEventFilter(this);
  connect(BtnAddLocalPic, &TvxControl::Clicked, this, &ViewerPage::BtnAddLocalPicClick);
  connect(BtnSaveAs, &TvxControl::Clicked, this, &ViewerPage::BtnSaveAsClick);
  connect(BtnSetDesktop, &TvxControl::Clicked, this, &ViewerPage::BtnSetDesktopClick);
}

void ViewerPage::ClearPictures() {
  HorzImageListBox1->Clear();
  CacheFilesInUse().ClearShown(CacheUse::View::Strip);
  ImageViewer1->SetBitmap(QImage());
  // The decodes go with the strip's pictures, and a picture still awaited
  // gives way instead of showing over the empty strip.
  ++FPicturesAsked;
  if (FPictureWait != nullptr) FPictureWait->quit();
  if (FViewerPictures != nullptr) FViewerPictures->KeepOnly({}, QString());
}

void ViewerPage::ShowLoading() {
  if (!AniIndicator1->Enabled()) AniIndicator1->SetEnabled(true);
  if (!AniIndicator1->Visible()) AniIndicator1->SetVisible(true);
}

void ViewerPage::ShowDownloadsFailed() {
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  // Pictures left from a category of the same name in another block are
  // still there to look at.
  if (HorzImageListBox1->Count() != 0) return;
  FHost.ReportDownloadsFailed();
}

void ViewerPage::ShowCategoryStrip(const std::string& catalogFile, const std::string& t1,
                                   const std::string& t2) {
  FShowingLocalFolder = false;
  // Every opening starts afresh: no picture of another category, of the same
  // name elsewhere or of this one's last opening stays in the strip.
  ClearPictures();
  FHost.ShowViewer();
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  PanelText->SetVisible(false);
  ImageText->SetVisible(false);
  ImageText->SetText(QString());
  ScrollArrowLeft1->SetOpacity(0);
  HorzImageListBox1->DecodeAhead(
      FirstCachedPictures(catalogFile, CacheFolder, t1, t2, HorzImageListBox1->ItemsInView()));
}

void ViewerPage::AddStripPicture(const std::string& caption, const std::string& path,
                                 std::int32_t rowId) {
  if (AniIndicator1->Enabled()) AniIndicator1->SetEnabled(false);
  if (AniIndicator1->Visible()) AniIndicator1->SetVisible(false);
  FHost.EndPassingStatus();
  const QString file = FileName(path);
  // Offered again (a category opened anew while its last opening was still
  // offering, or fetched twice): the strip shows each file once.
  if (HorzImageListBox1->IndexOfFile(file) >= 0) return;
  const bool wasEmpty = HorzImageListBox1->Count() == 0;
  if (wasEmpty) FFirstCaption = caption;
  CacheFilesInUse().AddShown(CacheUse::View::Strip, path);
  const int added = HorzImageListBox1->InsertFile(file, rowId);
  if (added < 0) return;
  HorzImageListBox1->SetItemText(added, Wide(caption));
  // The first item shows the caption that came with it.
  if (added == 0) FFirstCaption = caption;
  // Not from inside this step: showing it slides and waits, and the worker
  // offering the picture would wait all that time.
  if (wasEmpty) QTimer::singleShot(0, this, [this] { ShowFirstArrivedPicture(); });
  if (caption.empty()) return;
  // Measured in bytes of the code page, as the caption came.
  FCaptionHideTick = Now() + 100 * static_cast<std::uint32_t>(caption.size());
  if (!PanelText->Visible()) ShowCaptionPanel();
}

void ViewerPage::ShowFirstArrivedPicture() {
  // A picture the user chose already stays; so does the grid or a movie.
  if (HorzImageListBox1->ItemIndex() >= 0 || !ImageViewer1->isVisible()) return;
  HorzImageListBox1->SetItemIndex(0);
}

void ViewerPage::HorzImageListBox1Change() {
  const int selected = HorzImageListBox1->ItemIndex();
  const QString file = HorzImageListBox1->ItemFileName(selected);
  if (file.isEmpty()) return;
  // The first picture keeps the caption it came with, whatever its item says.
  const QString caption =
      selected == 0 ? Wide(FFirstCaption) : HorzImageListBox1->ItemText(selected);
  // A screen reader names the picture as the strip does when it has no caption of its own.
  SetAccessibleName(ImageViewer1,
                    !caption.isEmpty() ? caption : HorzImageListBox1->ItemText(selected));
  if (caption.isEmpty()) {
    PanelText->SetVisible(false);
    ImageText->SetVisible(false);
    ImageText->SetText(QString());
  }
  DecodeAroundSelection(selected);
  switch (SlideInPicture(file)) {
    case PictureSlide::GaveWay:
      return;
    case PictureSlide::Unreadable:
      SlideInUnreadable();
      return;
    case PictureSlide::Shown:
      break;
  }
  ImageText->SetText(caption);
  if (PanelText->Visible() || ImageText->Text().isEmpty()) return;
  FCaptionHideTick = Now() + 500 * static_cast<std::uint32_t>(caption.size());
  ShowCaptionPanel();
}

void ViewerPage::SlideInUnreadable() {
  // No caption of an earlier picture stays over it.
  PanelText->SetVisible(false);
  ImageText->SetVisible(false);
  ImageText->SetText(QString());
  ImageViewer1->ShowNotice(QCoreApplication::translate("ViewerPage", "无法读取图片"));
  ImageViewer1->AnimateFloatWait(QStringLiteral("Position.X"), 0, SpeedFactor);
}

void ViewerPage::ViewerOrStripChanged() {
  const int selected = HorzImageListBox1->ItemIndex();
  const bool showing = ImageViewer1->isVisible() && selected >= 0;
  if (!showing) FSlideshow.Stop();
  // Asked at every added picture: only a real change touches the guide row's layout.
  if (TextPosition->Visible() != showing) TextPosition->SetVisible(showing);
  if (!showing) return;
  QString position = QStringLiteral("%1 / %2").arg(selected + 1).arg(HorzImageListBox1->Count());
  // A folder's pictures are known by their names.
  if (FShowingLocalFolder)
    position +=
        QStringLiteral("  ") + QFileInfo(HorzImageListBox1->ItemFileName(selected)).fileName();
  if (FSlideshow.Running())
    position += QStringLiteral("  ") + QCoreApplication::translate("ViewerPage", "▶ 幻灯片");
  if (TextPosition->Text() == position) return;
  TextPosition->SetText(position);
  TextPosition->SetWidth(TextPosition->TextWidth() + 10);
}

void ViewerPage::ShowPicture(const std::string& path, const std::string& caption) {
  // Once a block has been opened its pictures have the viewer, and once
  // local pictures are browsed they keep it.
  if (FHost.BlockSelected() || FShowingLocalFolder) return;
  FFirstCaption = caption;
  const QString file = FileName(path);
  // A folder (the name the server left empty) is no picture either.
  if (!QFileInfo(file).isFile()) return;
  FHost.ShowViewer();
  GUIObjectThumbnail->SetVisible(false);
  // Laid out for the viewer without its strip before the picture is fitted to it.
  FHost.FormResize();
  SetAccessibleName(ImageViewer1, Wide(FFirstCaption));
  if (SlideInPicture(file) == PictureSlide::Shown && !FFirstCaption.empty()) {
    PanelText->SetVisible(true);
    ImageText->SetText(Wide(FFirstCaption));
    FFirstCaption.clear();
    FCaptionHideTick = Now() + 100000;
  }
}

ViewerPictureLoader& ViewerPage::ViewerPictures() {
  if (FViewerPictures == nullptr) {
    FViewerPictures = new ViewerPictureLoader(this);
    ImageViewer1->SetPictureSource(FViewerPictures);
  }
  return *FViewerPictures;
}

void ViewerPage::DecodeAroundSelection(int selected) {
  QStringList around;
  // The selected picture first, so it is the first to be decoded.
  for (const int index : {selected, selected + 1, selected - 1}) {
    const QString file = HorzImageListBox1->ItemFileName(index);
    if (!file.isEmpty()) around.append(file);
  }
  // A new selection starts at the best fit: no full-resolution decode is needed.
  ViewerPictures().KeepOnly(around, QString());
  const QSize box = ImageViewer1->DecodeBox();
  for (const QString& file : around) ViewerPictures().Want(file, box);
}

ViewerPage::PictureSlide ViewerPage::SlideInPicture(const QString& path) {
  const quint64 asked = ++FPicturesAsked;
  // An older picture still being waited for gives way.
  if (FPictureWait != nullptr) FPictureWait->quit();
  const QSize box = ImageViewer1->DecodeBox();
  // Decoding while the old picture slides out, past the window's right edge
  // (the scene fills the window).
  ViewerPictures().Want(path, box);
  ImageViewer1->AnimateFloatWait(QStringLiteral("Position.X"), dxSceneMain->width(), SpeedFactor);
  if (asked != FPicturesAsked) return PictureSlide::GaveWay;
  // Nothing: a newer picture came, the wait ran out, or the window went.
  const std::optional<ViewerDecode> decoded = AwaitPicture(path, box, asked);
  if (!decoded) return PictureSlide::GaveWay;
  if (decoded->picture.isNull()) return PictureSlide::Unreadable;
  ImageViewer1->ShowDecoded(path, *decoded);
  qCInfo(lcUi).noquote() << "viewer shows" << path;
  ImageViewer1->AnimateFloatWait(QStringLiteral("Position.X"), 0, SpeedFactor);
  return asked == FPicturesAsked ? PictureSlide::Shown : PictureSlide::GaveWay;
}

std::optional<ViewerDecode> ViewerPage::AwaitPicture(const QString& path, QSize box,
                                                     quint64 asked) {
  ViewerPictureLoader& pictures = ViewerPictures();
  // Asked again: the slide-out may have let other wants push it out.
  pictures.Want(path, box);
  std::optional<ViewerDecode> decoded = pictures.Fitted(path, box);
  if (decoded) return decoded;
  // Left as it was when something else has it turning (the strip still loading).
  const bool spinnerWasOn = AniIndicator1->Visible() && AniIndicator1->Enabled();
  TurnPictureSpinner(true);
  QEventLoop wait;
  QEventLoop* const outer = std::exchange(FPictureWait, &wait);
  connect(&pictures, &ViewerPictureLoader::Decoded, &wait, [&](const QString& file) {
    if (file != path) return;
    // The file may have changed while it was read: then it is decoded again.
    pictures.Want(path, box);
    decoded = pictures.Fitted(path, box);
    if (decoded) wait.quit();
  });
  connect(&pictures, &QObject::destroyed, &wait, &QEventLoop::quit);
  QTimer::singleShot(kLongestPictureWait, &wait, &QEventLoop::quit);
  const QPointer<ViewerPage> alive(this);
  wait.exec();
  if (alive.isNull()) return std::nullopt;
  FPictureWait = outer;
  if (!spinnerWasOn) TurnPictureSpinner(false);
  if (asked != FPicturesAsked) return std::nullopt;
  return decoded;
}

void ViewerPage::TurnPictureSpinner(bool on) {
  // Showing or hiding it lays the viewer out again, which would undo its slide.
  const QPointF slid = ImageViewer1->pos();
  AniIndicator1->SetVisible(on);
  AniIndicator1->SetEnabled(on);
  ImageViewer1->SetPosition(slid.x(), slid.y());
}

void ViewerPage::ShowCaptionPanel() {
  PanelText->SetVisible(true);
  ImageText->SetVisible(true);
  PanelText->AnimateFloatWait(QStringLiteral("Height"), kCaptionPanelHeight, SpeedFactor);
}

void ViewerPage::HideCaptionWhenDue() {
  // Ticks compared as plain unsigned numbers; a panel without text stays.
  if (PanelText->Visible() && !ImageText->Text().isEmpty() && Now() > FCaptionHideTick) {
    PanelText->AnimateFloatWait(QStringLiteral("Height"), 0, SpeedFactor);
    PanelText->SetVisible(false);
    ImageText->SetVisible(false);
    ImageViewer1->update();
  }
}

void ViewerPage::ArrangeViewer() {
  PanelText->SetBounds(2, GUIObjectLayerImage->Height() - kCaptionPanelHeight,
                       GUIObjectLayerImage->Width() - 10, kCaptionPanelHeight);
  ScrollArrowRight1->SetBounds(ImageViewer1->Width() - ScrollArrowRight1->Width(), 0,
                               ScrollArrowRight1->Width(), ImageViewer1->Height());
  ScrollArrowLeft1->SetBounds(0, 0, ScrollArrowLeft1->Width(), ImageViewer1->Height());
}

}  // namespace tessivar
