// Pictures outside the catalogue: a local folder in the strip, and saving.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "scene/TvxAniIndicator.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxMessagePopup.h"
#include "scene/TvxText.h"
#include "sync/CacheUse.h"
#include "ui/DialogFilter.h"
#include "ui/LocalPictureSelection.h"
#include "ui/MainFormSystem.h"
#include "ui/PictureSaving.h"
#include "ui/UiLog.h"
#include "ui/ViewerPage.h"
#include "ui/ViewerPageHost.h"

namespace tessivar {

namespace {

const QString kSaveSuffix = QStringLiteral("jpg");
// The shown picture's file changed or went since it was shown, or no longer reads.
constexpr char kPictureGoneText[] = QT_TRANSLATE_NOOP("ViewerPage", "图片文件已更改或无法读取");

// The message box's text for a save that failed for `why`.
QString SaveFailedText(const QString& why) {
  return QCoreApplication::translate("ViewerPage", "图片保存失败：%1").arg(why);
}

// Every type the strip takes, in the designed form: the description names
// the same patterns the dialog filters by.
QString OpenFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
  const QString joined = patterns.join(QLatin1Char(';'));
  return QCoreApplication::translate("ViewerPage", "All") + QStringLiteral(" (") + joined +
         QStringLiteral(")|") + joined;
}

// Where the save dialog opens before the user has saved anything: the
// desktop's pictures folder, as the user's folders name it.
QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

}  // namespace

void ViewerPage::BtnAddLocalPicClick() {
  const QString chosen = CurrentMainFormSystem().chooseOpenFile(ToolkitFileFilter(OpenFilter()));
  if (chosen.isEmpty()) return;
  BrowseLocalFolder(chosen);
}

void ViewerPage::BrowseLocalFolder(const QString& file) {
  BrowseLocalPictures(FolderOf(file));
}

void ViewerPage::BrowseLocalPictures(const LocalPictureSelection& pictures) {
  FHost.ShowViewer();
  // No category is selected any more: pictures still on their way for one
  // stay out of the strip, and nothing is loading for the folder.
  FHost.ClearSelection();
  AniIndicator1->SetEnabled(false);
  AniIndicator1->SetVisible(false);
  // Local pictures have no captions.
  FFirstCaption.clear();
  HorzImageListBox1->Clear();
  HorzImageListBox1->DecodeAhead({});
  CacheFilesInUse().ClearShown(CacheUse::View::Strip);
  FShowingLocalFolder = true;
  FHost.SetGuideText(pictures.name);
  for (const QString& path : pictures.files)
    HorzImageListBox1->AddFile(path, SharedThumbnails::Use);
  qCInfo(lcUi).noquote() << "local pictures in the strip:" << HorzImageListBox1->Count();
  if (HorzImageListBox1->Count() == 0) return;
  HorzImageListBox1->SetItemIndex(std::clamp(pictures.first, 0, HorzImageListBox1->Count() - 1));
}

void ViewerPage::BtnSaveAsClick() {
  PopMsgMenu->ClosePopup();
  if (!ImageViewer1->HasPicture()) return;
  MainFormSystem& system = CurrentMainFormSystem();
  const QString file = ImageViewer1->File();
  // Only a file still as it was shown is the picture shown.
  const bool fileIsPicture = ImageViewer1->FileUnchanged();
  if (!file.isEmpty() && !fileIsPicture) {
    system.showMessage(SaveFailedText(QCoreApplication::translate("ViewerPage", kPictureGoneText)));
    return;
  }
  const QString ownFormat = fileIsPicture ? PictureFormatOf(file) : QString();
  const QString ownSuffix = ownFormat.isEmpty() ? kSaveSuffix : SuffixOfFormat(ownFormat);
  if (FSaveFolder.isEmpty()) FSaveFolder = PicturesFolder();
  const QString suggested =
      QDir(FSaveFolder).filePath(SuggestedSaveName(ImageText->Text(), file, ownSuffix));
  const QString chosen =
      system.chooseSaveFile(ToolkitFileFilter(SaveFilterFor(ownSuffix)), ownSuffix, suggested);
  if (chosen.isEmpty()) return;
  const QString target = WithDefaultSuffix(chosen, ownSuffix);
  std::optional<QString> failure;
  if (SuffixIsFormat(QFileInfo(target).suffix(), ownFormat)) {
    // The same type: the file itself, not a second encoding of it.
    failure = SavePictureFile(file, target);
  } else {
    // Never the screen-sized decode in place of the picture itself.
    const QImage picture = ImageViewer1->OwnPixels();
    failure = picture.isNull() ? QCoreApplication::translate("ViewerPage", kPictureGoneText)
                               : SavePicture(picture, target);
  }
  if (failure) {
    system.showMessage(SaveFailedText(*failure));
    return;
  }
  FSaveFolder = QFileInfo(target).absolutePath();
}

}  // namespace tessivar
