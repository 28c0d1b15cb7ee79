// The picture viewer and its thumbnail strip: pictures offered to the strip,
// the picture shown for the selected thumbnail, and the caption panel.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "app/Environment.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxText.h"
#include "ui/MainFormSystem.h"
#include "ui/NarrowText.h"
#include "ui/UnitMain.h"

namespace {

std::uint32_t Now() {
  return CurrentMainFormSystem().TickCount();
}

// Paths hold the file system's own bytes.
QString FileName(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

void TFormMain::AddStripPicture(const std::string& caption, const std::string& path) {
  if (AniIndicator1->Enabled()) AniIndicator1->SetEnabled(false);
  if (AniIndicator1->Visible()) AniIndicator1->SetVisible(false);
  if (HorzImageListBox1->Count() == 0) FFirstCaption = caption;
  if (!HorzImageListBox1->AddFile(FileName(path))) return;
  HorzImageListBox1->SetItemText(HorzImageListBox1->Count() - 1, Wide(caption));
  if (caption.empty()) return;
  // Measured in bytes of the code page, as the caption came.
  FCaptionHideTick = Now() + 100 * static_cast<std::uint32_t>(caption.size());
  if (!PanelText->Visible()) ShowCaptionPanel();
}

void TFormMain::HorzImageListBox1Change() {
  const int selected = HorzImageListBox1->ItemIndex();
  const QString file = HorzImageListBox1->ItemFileName(selected);
  if (file.isEmpty()) return;
  // The first picture keeps the caption it came with, whatever its item says.
  const QString caption =
      selected == 0 ? Wide(FFirstCaption) : HorzImageListBox1->ItemText(selected);
  if (caption.isEmpty()) {
    PanelText->SetVisible(false);
    ImageText->SetVisible(false);
    ImageText->SetText(QString());
  }
  if (!SlideInPicture(file)) return;
  ImageText->SetText(caption);
  if (PanelText->Visible() || ImageText->Text().isEmpty()) return;
  FCaptionHideTick = Now() + 500 * static_cast<std::uint32_t>(caption.size());
  ShowCaptionPanel();
}

void TFormMain::ViewerOrStripChanged() {
  const int selected = HorzImageListBox1->ItemIndex();
  const bool showing = ImageViewer1->isVisible() && selected >= 0;
  if (!showing) FSlideshow.Stop();
  // Asked at every added picture: only a real change touches the guide row's layout.
  if (TextPosition->Visible() != showing) TextPosition->SetVisible(showing);
  if (!showing) return;
  const QString position =
      QStringLiteral("%1 / %2").arg(selected + 1).arg(HorzImageListBox1->Count());
  if (TextPosition->Text() == position) return;
  TextPosition->SetText(position);
  TextPosition->SetWidth(TextPosition->TextWidth() + 10);
}

void TFormMain::ShowPicture(const std::string& path, const std::string& caption) {
  // Once a block has been opened its pictures have the viewer.
  if (!FSelectedT1.empty()) return;
  FFirstCaption = caption;
  const QString file = FileName(path);
  // A folder (the name the server left empty) is no picture either.
  if (!QFileInfo(file).isFile()) return;
  ShowViewer();
  GUIObjectThumbnail->SetVisible(false);
  // Growing and shrinking again makes the resize handling lay out the scene anew.
  resize(width(), height() + 1);
  if (SlideInPicture(file) && !FFirstCaption.empty()) {
    PanelText->SetVisible(true);
    ImageText->SetText(Wide(FFirstCaption));
    FFirstCaption.clear();
    FCaptionHideTick = Now() + 100000;
  }
  resize(width(), height() - 1);
}

bool TFormMain::SlideInPicture(const QString& path) {
  ImageViewer1->AnimateFloatWait(QStringLiteral("Position.X"), width(), SpeedFactor);
  if (!ImageViewer1->LoadFromFile(path)) return false;
  ImageViewer1->AnimateFloatWait(QStringLiteral("Position.X"), 0, SpeedFactor);
  return true;
}

void TFormMain::ShowCaptionPanel() {
  PanelText->SetVisible(true);
  ImageText->SetVisible(true);
  PanelText->AnimateFloatWait(QStringLiteral("Height"), kCaptionPanelHeight, SpeedFactor);
}

void TFormMain::ShowStatusOutOfTurn(const QString& text) {
  StatusText->SetText(text);
  // The rotating texts, if any, come back after one full period.
  FStatusRotation.Hold(Now());
}

void TFormMain::tmr1Timer() {
  FStatusRotation.Start(Now());
  // Ticks compared as plain unsigned numbers; a panel without text stays.
  if (PanelText->Visible() && !ImageText->Text().isEmpty() && Now() > FCaptionHideTick) {
    PanelText->AnimateFloatWait(QStringLiteral("Height"), 0, SpeedFactor);
    PanelText->SetVisible(false);
    ImageText->SetVisible(false);
    ImageViewer1->update();
  }
  if (FStatusTexts.empty()) return;
  // Read the clock again: the panel's animation may have let other ticks run.
  if (const auto position = FStatusRotation.Next(Now(), FStatusTexts.size())) {
    StatusText->SetText(Wide(FStatusTexts[*position]));
  }
}
